/*
 * Keeps a value within a range and paints it as a strip in an attached picture box. The setters
 * store their input and then call Refresh, which draws nothing until SetCanvas has supplied a
 * canvas. DrawBar turns the value into a pixel column, and lastX_ carries that column to the next
 * drawing, so a value that lands on the same pixel costs nothing.
 */
#include "shared/progress_bar.h"

#include <algorithm>
#include <cmath>

#include "shared/companion/companion.h"
#include "ui/controls.h"

namespace zarvik {

CProgressBar::CProgressBar()
    : foreColor_(ui::ResolveColor(ui::kSysHighlight)), backColor_(ui::ResolveColor(ui::kSysButtonFace)) {
    companion::DeRGB(foreColor_, red_, green_, blue_);
}

void CProgressBar::SetCanvas(ui::Control* canvas) {
    auto* picture = dynamic_cast<ui::PictureBox*>(canvas);
    if (picture == nullptr)
        throw ProgressBarError(kErrCanvasNotPictureBox, "CProgressBar.Canvas",
                               "Canvas property must be of type PictureBox.");
    canvas_ = picture;
    canvas_->SetForeColor(foreColor_);
    canvas_->SetBackColor(backColor_);
    canvas_->SetScaleMode(ui::ScaleMode::Pixels);
    ResizeEx();
}

void CProgressBar::SetValue(int32_t v) {
    // std::clamp needs min_ <= max_; SetMin and SetMax keep them strictly apart.
    value_ = std::clamp(v, min_, max_);
    Refresh();
}

void CProgressBar::SetMin(int32_t v) {
    if (v >= max_) throw ProgressBarError(kErrMinNotBelowMax, "CProgressBar.Min", "Min property must be less than Max.");
    min_ = v;
    Refresh();
}

void CProgressBar::SetMax(int32_t v) {
    if (v <= min_)
        throw ProgressBarError(kErrMaxNotAboveMin, "CProgressBar.Max", "Max property must be greater than Min.");
    max_ = v;
    Refresh();
}

void CProgressBar::SetForeColor(ui::Color c) {
    foreColor_ = c;
    if (canvas_ == nullptr) return;
    canvas_->SetForeColor(c);
    Refresh();
}

void CProgressBar::SetBackColor(ui::Color c) {
    backColor_ = c;
    if (canvas_ == nullptr) return;
    canvas_->SetBackColor(c);
    Refresh();
}

void CProgressBar::Refresh(bool clearFirst) {
    if (canvas_ == nullptr) return;
    if (clearFirst) {
        canvas_->Draw.Cls();
        // No value inside the range maps to column -1, so the next DrawBar cannot stop at its
        // unchanged-column test.
        lastX_ = -1;
    }
    DrawBar();
}

void CProgressBar::DrawBar() {
    const double w = canvas_->ScaleWidth();
    const double h = canvas_->ScaleHeight();
    // Value may lie outside a range that was narrowed after it was set. The ends may lie
    // further apart than 32 bits hold: the range is reckoned in 64.
    const int64_t value = value_;
    // The divisor is at least 1 because Min stays below Max. Value 30 in 0..100 on a width of 200
    // gives 0.3 and column 60.
    const double share = static_cast<double>(value - min_) / static_cast<double>(int64_t{max_} - min_);
    const auto x = static_cast<int32_t>(std::nearbyint(share * w));
    if (x == lastX_) return;
    const int32_t from = std::max(lastX_, 0);
    const auto shade = [&](int32_t base) {
        // The value itself shifts the colour, not its share of the range: at 50 the base stays, at
        // 80 a base of 100 becomes 130.
        return static_cast<int32_t>(std::clamp<int64_t>(base + (value - 50), 0, 255));
    };
    const ui::Color bar = ui::RGB(shade(red_), shade(green_), shade(blue_));
    canvas_->SetForeColor(bar);
    canvas_->Draw.Line(from, 1, x, h - 2, bar, true, true);
    // Only a drawing that starts at the left edge paints the remainder in the back colour.
    if (from <= 1 && x < w) canvas_->Draw.Line(x, 1, w, h - 2, backColor_, true, true);
    lastX_ = x;
}

}  // namespace zarvik
