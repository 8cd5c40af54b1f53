#pragma once
// A horizontal progress bar drawn into a picture box. Each new value fills only the strip
// between the last drawn position and the new one, in a colour that brightens as the value
// grows; the window system paints what the picture box's display list holds.
#include <cstdint>
#include <stdexcept>
#include <string>

#include "ui/types.h"

namespace zarvik {

namespace ui {
class Control;
class PictureBox;
}  // namespace ui

// An error the bar raises to its caller: a number, where it was raised, and what is wrong.
class ProgressBarError : public std::runtime_error {
public:
    ProgressBarError(uint32_t number, std::string source, const std::string& description)
        : std::runtime_error(description), Number(number), Source(std::move(source)) {}
    uint32_t Number;
    std::string Source;
};

inline constexpr uint32_t kErrCanvasNotPictureBox = 0x80040001;
inline constexpr uint32_t kErrMinNotBelowMax = 0x80040002;
inline constexpr uint32_t kErrMaxNotAboveMin = 0x80040003;

class CProgressBar {
public:
    CProgressBar();

    // Anything but a picture box (also none) raises kErrCanvasNotPictureBox and changes nothing.
    void SetCanvas(ui::Control* canvas);
    ui::PictureBox* Canvas() const { return canvas_; }
    // Clamped to Min..Max.
    void SetValue(int32_t v);
    int32_t Value() const { return value_; }
    // Raise kErrMinNotBelowMax / kErrMaxNotAboveMin and keep the old ends; Value stays as it is.
    void SetMin(int32_t v);
    int32_t Min() const { return min_; }
    void SetMax(int32_t v);
    int32_t Max() const { return max_; }
    // The next drawing redraws the whole bar.
    void FullRedraw() { lastX_ = -1; }
    void SetForeColor(ui::Color c);
    ui::Color ForeColor() const { return foreColor_; }
    void SetBackColor(ui::Color c);
    ui::Color BackColor() const { return backColor_; }
    void Refresh(bool clearFirst = false);
    void Resize() { Refresh(true); }
    void ResizeEx() { Refresh(true); }

private:
    void DrawBar();

    ui::PictureBox* canvas_ = nullptr;
    int32_t value_ = 0, min_ = 0, max_ = 100;
    ui::Color foreColor_, backColor_;
    int32_t lastX_ = 0;
    // The bar's own colour is derived from the start fore colour, not from later ones.
    int32_t red_ = 0, green_ = 0, blue_ = 0;
};

}  // namespace zarvik
