// The Pop-Up page of the options window: the user's pop-up menu built from the internal
// commands and the named button layers. Every change goes into the entries at once; the
// pop-up menu window follows them when the options window is left.
#include <algorithm>
#include <string>

#include "app/app.h"
#include "configedit/form_options.h"
#include "configedit/popup_entries.h"
#include "shared/language.h"
#include "shared/option_changes.h"
#include "shared/settings_file.h"

namespace zarvik {

namespace {

constexpr int kTipPopupMenu = 510;
constexpr int kTipCommands = 511;
constexpr int kTipButtons = 512;
constexpr int kCaptionCommands = 513;
constexpr int kTipUp = 506;
constexpr int kTipDown = 507;
constexpr int kTipDummy = 508;
constexpr int kTipDelete = 509;


// A list filling its frame below the caption.
void ListInFrame(ui::Frame& frame, ui::Control& page, double left, double top, double width, double height,
                 ui::ListBox& list) {
    // The frame goes into the page and the list into the frame, so the list's place counts from
    // the frame's corner. A frame of 3015 by 2775 leaves a list of 2775 by 2415.
    PutInto(frame, page, left, top, width, height);
    PutInto(list, frame, 120, 240, width - 240, height - 360);
}

bool EndsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

}  // namespace

void FormOptions::PlacePopUpPage() {
    ui::PictureBox& page = PicOptions[kPopUp];
    ListInFrame(FramePopUpMenu, page, 480, 120, 3015, 2775, List1);
    FramePopUpMenu.SetCaption("Pop up Menu");
    ListInFrame(FrameCommands, page, 3600, 120, 3015, 1575, List2);
    FrameCommands.SetCaption("Internal commands");
    // Sorting separates a row's position from its command number, so the number travels in the
    // row's text and is looked up there.
    List2.SetSorted(true);
    ListInFrame(FrameButtonLayers, page, 3600, 1800, 3015, 1575, List3);
    FrameButtonLayers.SetCaption("Buttons");
    PutInto(Text1, page, 600, 3000, 2775, 285);
    PutInto(CommandPopUp, page, 120, 240, 255, 375);
    CommandPopUp.SetCaption("^");
    PutInto(CommandPopDown, page, 120, 840, 255, 495);
    CommandPopDown.SetCaption("V");
    PutInto(CommandPopDummy, page, 120, 1560, 255, 495);
    CommandPopDummy.SetCaption("---");
    PutInto(CommandPopDelete, page, 120, 2280, 255, 495);
    CommandPopDelete.SetCaption("X");
}

void FormOptions::SetPopUpCaptions() {
    const LanguageTable& l = app_.Language;
    // Of the captions set in PlacePopUpPage only this one is replaced by the language table; the
    // others get tool tips at most.
    FrameCommands.SetCaption(l.Text(kCaptionCommands));
    List1.SetToolTipText(l.Text(kTipPopupMenu));
    List2.SetToolTipText(l.Text(kTipCommands));
    List3.SetToolTipText(l.Text(kTipButtons));
    CommandPopUp.SetToolTipText(l.Text(kTipUp));
    CommandPopDown.SetToolTipText(l.Text(kTipDown));
    CommandPopDummy.SetToolTipText(l.Text(kTipDummy));
    CommandPopDelete.SetToolTipText(l.Text(kTipDelete));
}

void FormOptions::ConnectPopUpHandlers() {
    // Clicks may come with no row chosen, and ShowPopupEntry turns the index into an unsigned one,
    // so a negative index is stopped here.
    List1.Click = [this] {
        if (List1.ListIndex() >= 0) ShowPopupEntry(List1.ListIndex());
    };
    // The suffix completes the row to an entry string: a row ending in ";12" becomes "...;12;0"
    // for command 12, while the button list adds ";1" as the type.
    List2.DblClick = [this] { AddPopupRow(List2, ";0"); };
    List3.DblClick = [this] { AddPopupRow(List3, ";1"); };
    CommandPopDummy.Click = [this] {
        AddPopupEntry(app_.Opt, kPopupSeparator);
        ListPopupEntries();
    };
    Text1.KeyPress = [this](int& key) {
        if (key != ui::kEnterKey) return;
        // The key is cleared before the row is looked at, so Enter is taken even when no row is
        // chosen.
        key = 0;
        const int r = List1.ListIndex();
        if (r < 0) return;
        // List row and entry share one index, so both are renamed in place. The list is not
        // refilled, which would mean choosing the row again.
        List1.SetList(r, Text1.Text());
        RenamePopupEntry(app_.Opt, r, Text1.Text());
    };
    CommandPopUp.Click = [this] { MovePopupEntry(-1); };
    CommandPopDown.Click = [this] { MovePopupEntry(1); };
    CommandPopDelete.Click = [this] {
        const int r = List1.ListIndex();
        if (r < 0) return;
        DeletePopupEntry(app_.Opt, r);
        ListPopupEntries();
    };
}

void FormOptions::FillPopUpPage() {
    List1.Clear();
    List2.Clear();
    List3.Clear();
    const LanguageTable& l = app_.Language;
    // Command numbers start at 1 and stay below CommandCount; the number goes into the row text
    // along with the description.
    for (int i = 1; i < l.CommandCount; ++i) List2.AddItem(PopupCommandRow(l.Description(i), i));
    const Options& o = app_.Opt;
    // ButtonCount is the last button's index, hence the <=, while the second test keeps the index
    // inside the vector.
    for (int b = 0; b <= o.ButtonCount && static_cast<size_t>(b) < o.Buttons.size(); ++b)
        for (int layer = 0; layer < 2; ++layer) {
            const std::string& caption = o.Buttons[static_cast<size_t>(b)][static_cast<size_t>(layer)].Caption;
            // A layer without a caption is not offered, so the row's position says nothing about
            // button or layer; the row's end does.
            if (!caption.empty()) List3.AddItem(PopupButtonRow(caption, b, layer));
        }
    // The rows the pop-up menu window shows: one blank row while there are no entries.
    for (const PopupLabel& label : PopupMenuLabels(o)) List1.AddItem(label.Caption);
}

// Rows are added in entry order without gaps, because renaming, moving and deleting use the row
// number as the entry's index. Refilling drops the chosen row, which MovePopupEntry sets again.
void FormOptions::ListPopupEntries() {
    List1.Clear();
    const Options& o = app_.Opt;
    for (int i = 0; i < o.PopupCount && static_cast<size_t>(i) < o.PopupEntries.size(); ++i)
        List1.AddItem(o.PopupEntries[static_cast<size_t>(i)].Caption);
}

void FormOptions::ShowPopupEntry(int r) {
    const Options& o = app_.Opt;
    static const PopupEntry kEmpty;
    // A row past the end of PopupEntries is shown as an empty entry instead of being read out of
    // bounds.
    const PopupEntry& e = static_cast<size_t>(r) < o.PopupEntries.size() ? o.PopupEntries[static_cast<size_t>(r)] : kEmpty;
    Text1.SetText(e.Caption);
    // Both source lists lose their choice first, so that an entry whose row is not found leaves
    // none marked.
    List2.SetListIndex(-1);
    List3.SetListIndex(-1);
    // The row the entry came from shows where it came from.
    ui::ListBox& source = IsSet(e.IsButton) ? List3 : List2;
    // The key starts with ";", which keeps numbers apart: ";2" ends the row of command 2 but not
    // that of command 12, whose row ends in ";12".
    const std::string key = PopupRowKey(e);
    const std::vector<std::string>& rows = source.Items();
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const std::string& t) { return EndsWith(t, key); });
    // The first matching row wins. The caption plays no part in the search, so a renamed entry
    // still finds its source.
    if (row != rows.end()) source.SetListIndex(static_cast<int>(row - rows.begin()));
}

// Shared by the two source lists; `type` is the last field of the entry string, and without a
// chosen row nothing is added.
void FormOptions::AddPopupRow(const ui::ListBox& list, std::string_view type) {
    if (list.ListIndex() < 0) return;
    AddPopupEntry(app_.Opt, list.List(list.ListIndex()) + std::string(type));
    ListPopupEntries();
}

void FormOptions::MovePopupEntry(int step) {
    const int r = List1.ListIndex();
    const int to = r + step;
    // Both ends are checked before the swap: row 0 moved up gives -1 and stops here. With no row
    // chosen, a step down would give 0, so r is tested as well.
    if (r < 0 || to < 0 || to >= List1.ListCount()) return;
    SwapPopupEntries(app_.Opt, r, to);
    ListPopupEntries();
    // The refill cleared the list, so the moved entry is chosen again and repeated clicks carry
    // the same entry further.
    List1.SetListIndex(to);
}

}  // namespace zarvik
