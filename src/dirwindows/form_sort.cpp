/*
 * Lets the user step the sort order and key of the active side and re-sorts the listing from its
 * entries in memory. The steps write straight into the side's state, so Cancel has to put back the
 * values kept at activation, while Ok leaves them. The dialog answers through the request text;
 * the function that shows it compares the values before and after, and on a real change refills
 * the read buffer and has the listing built again from it.
 */
#include "dirwindows/form_sort.h"

#include <algorithm>

#include "app/app.h"
#include "dirwindows/read_directory.h"
#include "shared/form_placement.h"
#include "shared/mouse.h"
#include "shared/requester_api.h"

namespace zarvik {

namespace {

constexpr int kTextTitle = 307;       // followed by 308 left or 309 right window
constexpr int kTextFirstOrder = 294;  // mixed, directories first, files first
constexpr int kTextFirstKey = 300;    // name, size, date, extension, none
constexpr int kTextOk = 292;
constexpr int kTextCancel = 293;
constexpr int16_t kOrderCount = 3;
constexpr int16_t kKeyCount = 5;

}  // namespace

FormSort::FormSort(App& app, ui::WindowSystem& ws) : Form(ws, "FormSort"), app_(app) {
    SetBorderStyle(ui::BorderStyle::FixedSingle);
    SetControlBox(false);
    SetMinButton(false);
    SetMaxButton(false);
    SetShowInTaskbar(false);
    Move(0, 0, 3705, 1875);
    ui::Font font;
    font.Size = 9.75;
    for (ui::Control* c : Controls()) c->SetFont(font);
    SOLabel1.Move(120, 120, 3495, 255);
    SOLabel1.SetAlignment(ui::Alignment::Center);
    CommandSODirOrder.Move(120, 480, 3495, 375);
    CommandSOSortOrder.Move(120, 960, 3495, 375);
    CommandSOOk.Move(120, 1440, 1695, 348);
    CommandSOCancel.Move(1920, 1440, 1695, 348);
    CommandSOCancel.SetCancel(true);

    Activate = [this] { Activated(); };
    CommandSODirOrder.Click = [this] { StepDirOrder(); };
    CommandSOSortOrder.Click = [this] { StepSortKey(); };
    CommandSOOk.Click = [this] {
        SetRequestText(app_, "Ok");
        Hide();
    };
    CommandSOCancel.Click = [this] {
        SetRequestText(app_, "Cancel");
        Active(app_).SortOrder = keptOrder_;
        Active(app_).SortKey = keptKey_;
        Hide();
    };
}

void FormSort::Activated() {
    const LanguageTable& text = app_.Language;
    SOLabel1.SetCaption(text.Text(kTextTitle) + text.Text(kTextTitle + 1 + app_.ActiveSide));
    CommandSOOk.SetCaption(text.Text(kTextOk));
    CommandSOCancel.SetCaption(text.Text(kTextCancel));
    SideState& s = Active(app_);
    // Kept before the step back below, which changes both values.
    keptOrder_ = s.SortOrder;
    keptKey_ = s.SortKey;
    // Each button steps on from the value before, so that it shows the current one; a value
    // of 0 stepped back is taken as the last, so that stepping on comes back to 0.
    s.SortOrder = static_cast<int16_t>((s.SortOrder + kOrderCount - 1) % kOrderCount);
    StepDirOrder();
    // Key 0 goes back to (0 + 4) % 5 = 4, and the step then gives 5 % 5 = 0 again.
    s.SortKey = static_cast<int16_t>((s.SortKey + kKeyCount - 1) % kKeyCount);
    StepSortKey();
}

void FormSort::StepDirOrder() {
    SideState& s = Active(app_);
    // The last order, 2, steps to 3 and wraps to 0; the clamp brings a stray value into range
    // first, so that the text index stays valid.
    s.SortOrder = static_cast<int16_t>(std::clamp<int>(s.SortOrder + 1, 0, kOrderCount) % kOrderCount);
    CommandSODirOrder.SetCaption(app_.Language.Text(kTextFirstOrder + s.SortOrder));
}

void FormSort::StepSortKey() {
    SideState& s = Active(app_);
    s.SortKey = static_cast<int16_t>(std::clamp<int>(s.SortKey + 1, 0, kKeyCount) % kKeyCount);
    CommandSOSortOrder.SetCaption(app_.Language.Text(kTextFirstKey + s.SortKey));
}

void ShowSortDialog(App& app, FormSort& dialog) {
    SideState& s = Active(app);
    // Copies, because the dialog changes the values behind s.
    const int16_t order = s.SortOrder;
    const int16_t key = s.SortKey;
    app.DisplayFilterActive = kFalse;
    app.Main->ShowActualSide();
    int32_t cx = 0;
    int32_t cy = 0;
    CursorPosTwips(*app.Windows, cx, cy);
    if (app.MainForm != nullptr) {
        const ui::Form& main = *app.MainForm;
        // The centre of the side's half: with Left 0 and Width 8000 this is 2000 for side 0 and
        // 6000 for side 1. The height stays that of the mouse.
        cx = static_cast<int32_t>(main.Left() + main.Width() / 4 + main.Width() / 2 * app.ActiveSide);
    }
    PlaceForm(app, dialog, cx, cy);
    ShowFormAt(app, dialog, 1, kPlaceNone);
    if (app.RequestText != "Ok" || IsSet(s.SideEmpty) || (s.SortKey == key && s.SortOrder == order)) return;

    // Sorted again from memory, selection flags and all.
    const int32_t last = std::min<int32_t>(s.LastEntry, static_cast<int32_t>(s.DirEntries.size()) - 1);
    StartReadBuffer(app, last + 5);
    EnsureReadBufferIndex(app, last + 1);
    // The buffer is filled from index 1: with last = 2, entries 0 to 2 go to slots 1 to 3 and the
    // call below gets 4.
    for (int32_t i = 0; i <= last; ++i) app.ReadBuffer[static_cast<size_t>(i) + 1] = s.DirEntries[static_cast<size_t>(i)];
    ShowNewDirectory(app, last + 2, -1, -1);
}

}  // namespace zarvik
