/*
 * Shows one layer of the button bank as a grid of cells and edits the chosen button in the fields
 * below it. SelectedLabel, ButtonOffset and EditBank together decide which button that is.
 * OpenButton fills the fields from the bank and StoreFields writes them back, while the operations
 * on command lines store their result at once. While code fills the controls, loading_ is set so
 * that their event handlers do not act on half-filled fields. FormLoad has to run before
 * FormActivate, which rebuilds whatever depends on the options or the language.
 */
#include "configedit/form_buttons.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

#include "app/app.h"
#include "configedit/button_file.h"
#include "fileops/conflicts.h"
#include "platform/filesystem.h"
#include "shared/common_dialogs.h"
#include "shared/language.h"
#include "shared/option_changes.h"
#include "shared/paths.h"
#include "shared/strings.h"
#include "shared/window_options.h"
#include "shared/window_services.h"
#include "ui/window_system.h"
#include "ui/text_util.h"

namespace zarvik {

namespace {

// Positions and sizes are in twips. The grid ends at 120 + 6495 = 6615, short of the scroll bar at
// 6720.
constexpr double kGridLeft = 120;
constexpr double kGridTop = 120;
constexpr double kGridWidth = 6495;
constexpr double kGridHeight = 1455;
// Place and largest size of the preview, shared by the text label and the picture, which lie on
// top of each other.
constexpr double kPreviewLeft = 4920;
constexpr double kPreviewTop = 2760;
constexpr double kPreviewMaxWidth = 2775;
constexpr double kPreviewMaxHeight = 1200;
// Language text number for each flag box; 0 means that the caption comes from the fixed table
// below, at the same index. Both tables have to keep the order of the flag bits, since box i
// stands for bit i.
constexpr int kFlagCaptions[kFlagBoxes] = {142, 143, 144, 145, 146, 147, 148, 149, 150, 151, 0, 497, 0, 0};
constexpr std::string_view kFixedFlagCaptions[kFlagBoxes] = {
    "", "", "", "", "", "", "", "", "", "", "Start directly", "", "Always ask {a}", "Delay extract"};
constexpr std::string_view kFontNames[] = {"Arial", "Courier New", "MS Sans Serif", "Times New Roman", "Verdana"};
constexpr std::string_view kCommandFileFilter =
    "Executables (*.exe)|*.exe|Commands (*.com)|*.com|Batchfiles (*.bat)|*.bat|Buttons (*.but)|*.but|All Files (*.*)|*.*";
constexpr std::string_view kPictureFilter =
    "All Files (*.*)|*.*|BMP (*.bmp)|*.bmp|JPG (*.jpg)|*.jpg|PCX (*.pcx)|*.pcx|GIF (*.gif)|*.gif";
constexpr const char* kListFull = "The command list is full: the last line would be lost.\rDelete a line first.";

int32_t AsStored(ui::Color c) { return static_cast<int32_t>(c); }

}  // namespace

// Lays out the controls and connects their events. The lists are filled in FormLoad and FillLists,
// and the texts in the user's language are set in SetCaptions, so neither is available yet here.
FormButtons::FormButtons(App& app, ui::WindowSystem& ws) : Form(ws, "FormButtons"), app_(app) {
    SetBorderStyle(ui::BorderStyle::FixedSingle);
    SetControlBox(false);
    SetMinButton(false);
    SetMaxButton(false);
    SetShowInTaskbar(false);
    SetCaption("Configure Buttons");
    // Wider than the design so that the row buttons and the flag captions fit their texts.
    Move(0, 0, 8100, 6405);

    // Cell 0 stays for the life of the window: LoadEditorLabels keeps at least one cell, and
    // PlaceGrid takes the left edge of the grid from this one.
    ui::Label& first = LabelButton[0];
    first.Move(kGridLeft, kGridTop, 1000, 280);
    first.SetAlignment(ui::Alignment::Center);
    first.SetWordWrap(true);
    first.SetBorderStyle(1);
    first.SetFont({.Name = "Arial", .Size = 8});
    VScroll1.Move(6720, kGridTop, 375, kGridHeight);
    CommandAddLine.Move(7200, 120, 780, 495);
    CommandRemLine.Move(7200, 660, 780, 495);
    CommandLeftRightButton.Move(7200, 1200, 780, 375);
    Line1.SetX1(120); Line1.SetX2(7980); Line1.SetY1(1680); Line1.SetY2(1680);

    TextConfigButtons.Move(120, 1800, 2400, 315);
    ComboButtons.Move(2640, 1800, 2800, 315);
    ComboButtons.SetStyle(2);
    // Sorting means that a list position is not a command code; CodeFromDescription and
    // ListIndexFromCode translate between the two by the description text.
    ComboButtons.SetSorted(true);
    LabelCBShortCut.Move(5520, 1830, 700, 255);
    TextCBShortcut.Move(6240, 1800, 960, 315);
    CheckShortcut.Move(7260, 1800, 720, 315);

    CommandCBUpdate.Move(120, 2220, 1200, 330);
    CommandCBDelete.Move(1440, 2220, 1200, 330);
    CheckAffectBoth.Move(2800, 2250, 255, 255);
    CommandCBDrag.Move(3180, 2235, 1950, 300);
    CommandButtonsExit.Move(6240, 2220, 1575, 330);
    CommandButtonsExit.SetCancel(true);
    Line5.SetX1(120); Line5.SetX2(7980); Line5.SetY1(2640); Line5.SetY2(2640);

    LabelFont.Move(120, 2790, 600, 255);
    LabelFont.SetCaption("Font");
    TextFont.Move(720, 2760, 2000, 315);
    TextFont.SetSorted(true);
    ComboSize.Move(2760, 2760, 700, 315);
    // The entries sort as text, which is why the sizes below 10 are added with a leading zero:
    // "08" comes before "10", but "8" would come after it.
    ComboSize.SetSorted(true);
    CheckItalic.Move(120, 3120, 1100, 255);
    CheckBold.Move(1300, 3120, 1100, 255);
    CommandCBGetFore.Move(120, 3480, 375, 330);
    CommandCBGetFore.SetCaption("F");
    CommandCBGetBack.Move(540, 3480, 375, 330);
    LabelCBColor.Move(960, 3480, 600, 330);
    LabelCBColor.SetBorderStyle(1);
    CommandCBFore.Move(1620, 3480, 800, 330);
    CommandCBBack.Move(2460, 3480, 800, 330);
    LabelPicture.Move(3520, 3150, 1300, 255);
    TextPicture.Move(3520, 3480, 1300, 315);
    // Same rectangle as LabelFontEx below; ShowPreview makes that label transparent when a picture
    // is to show through it.
    ImageLabel.Move(kPreviewLeft, kPreviewTop, kPreviewMaxWidth, kPreviewMaxHeight);
    ImageLabel.SetStretch(true);
    ImageLabel.SetVisible(false);
    LabelFontEx.Move(kPreviewLeft, kPreviewTop, kPreviewMaxWidth, kPreviewMaxHeight);
    LabelFontEx.SetAlignment(ui::Alignment::Center);
    LabelFontEx.SetBorderStyle(1);
    Line2.SetX1(120); Line2.SetX2(7980); Line2.SetY1(4080); Line2.SetY2(4080);

    ListButtonsExternal.Move(120, 4160, 5400, 960);
    TextButtonsExternal.Move(120, 5180, 5000, 315);
    CommandCBFile.Move(5160, 5180, 360, 315);
    CommandCBFile.SetCaption("...");
    CommandCBLineUp.Move(5640, 4160, 1000, 240);
    CommandCBLineDown.Move(5640, 4410, 1000, 240);
    CommandCBLineDelete.Move(5640, 4660, 1000, 240);
    CommandCBLineInsert.Move(5640, 4910, 1000, 240);
    CommandCBKlammer.Move(6720, 4160, 900, 240);
    CommandCBKlammer.SetCaption("{...}");
    CommandCBInternal.Move(6720, 4410, 900, 240);
    CommandCBInternal.SetCaption("*!...");
    ComboBrackets.Move(5640, 5180, 2280, 315);
    ComboBrackets.SetStyle(2);
    ComboBrackets.SetSorted(true);
    ComboBrackets.SetVisible(false);
    ComboInternal.Move(5640, 5180, 2280, 315);
    ComboInternal.SetStyle(2);
    ComboInternal.SetSorted(true);
    ComboInternal.SetVisible(false);
    for (int i = 0; i < kFlagBoxes; ++i) {
        // Five boxes to a row: box 7 stands in column 2 of row 1, at 120 + 3120 = 3240 and 5560 +
        // 260 = 5820.
        CheckButtons[i].Move(120 + (i % 5) * 1560, 5560 + (i / 5) * 260, 1540, 255);
        if (kFlagCaptions[i] == 0) CheckButtons[i].SetCaption(kFixedFlagCaptions[i]);
    }

    Load = [this] { FormLoad(); };
    Activate = [this] { FormActivate(); };
    Deactivate = [this] { FormDeactivate(); };
    // A drag is a MouseDown that records its cell and a MouseUp that LabelDropped checks against
    // the record.
    LabelButton.MouseDown = [this](int k, int, int, double, double) { dragSource_ = k; };
    LabelButton.MouseUp = [this](int k, int, int, double x, double y) { LabelDropped(k, x, y); };
    LabelButton.DblClick = [this](int k) { OpenButton(k); };
    VScroll1.Change = [this] {
        // The scroll bar counts rows and ButtonOffset counts buttons: value 2 with 10 columns
        // gives 20, and the first cell then shows button 21.
        ButtonOffset = static_cast<int16_t>(VScroll1.Value() * std::max<int>(1, app_.Opt.ButtonColumns));
        DrawEditorGrid();
    };
    VScroll1.Scroll = VScroll1.Change;
    CommandLeftRightButton.Click = [this] { SwitchLayer(); };
    CommandAddLine.Click = [this] { ChangeRows(true); };
    CommandRemLine.Click = [this] { ChangeRows(false); };
    CommandCBDrag.Click = [this] {
        // Steps through copy, move, swap and replace and back to copy; language texts 152 to 155
        // name them in that order.
        DropAction = static_cast<int16_t>((DropAction + 1) % 4);
        CommandCBDrag.SetCaption(app_.Language.Text(152 + DropAction));
    };
    CommandButtonsExit.Click = [this] {
        SetHeight(FullHeight);
        // The form is hidden and not destroyed, so the selected cell, the layer and the drop
        // action are still set at the next activation.
        Hide();
    };
    ComboButtons.Click = [this] {
        if (!loading_) ChooseCommand();
    };
    CommandCBUpdate.Click = [this] { StoreFields(EditedButton()); };
    CommandCBDelete.Click = [this] {
        // Empties the button in the shown layer only. The fields keep their values, so an Update
        // afterwards writes them into the bank again.
        StoreEdited(EmptyButton());
        DrawEditorGrid();
    };
    ListButtonsExternal.Click = [this] {
        const int i = ListButtonsExternal.ListIndex();
        if (loading_ || i < 0) return;
        TextButtonsExternal.SetText(ListButtonsExternal.List(i));
        TextButtonsExternal.SetSelStart(static_cast<int>(TextButtonsExternal.Text().size()));
        if (TextButtonsExternal.CanFocus()) TextButtonsExternal.SetFocus();
    };
    TextButtonsExternal.KeyPress = [this](int& key) {
        if (key != ui::kEnterKey) return;
        // A zero key marks the key as used, so Enter commits the line and does not reach the text
        // box itself.
        key = 0;
        CommitLine(EditedButton());
    };
    CommandCBLineUp.Click = [this] { MoveLine(-1); };
    CommandCBLineDown.Click = [this] { MoveLine(1); };
    CommandCBLineInsert.Click = [this] { InsertSelectedLine(); };
    CommandCBLineDelete.Click = [this] { DeleteSelectedLine(); };
    CommandCBKlammer.Click = [this] { ComboBrackets.SetVisible(!ComboBrackets.Visible()); };
    CommandCBInternal.Click = [this] { ComboInternal.SetVisible(!ComboInternal.Visible()); };
    ComboBrackets.Click = [this] {
        if (loading_ || ComboBrackets.ListIndex() < 0) return;
        const std::string entry = ComboBrackets.List(ComboBrackets.ListIndex());
        // An entry is the placeholder, a colon and its explanation; what stands before the first
        // colon goes into the line. An entry without a colon, or with nothing before it, inserts
        // nothing.
        const size_t colon = entry.find(':');
        if (colon != std::string::npos && colon > 0) InsertAtCaret(entry.substr(0, colon));
        ComboBrackets.SetVisible(false);
        ComboBrackets.SetListIndex(-1);  // the same entry can be chosen again
    };
    ComboInternal.Click = [this] {
        if (loading_ || ComboInternal.ListIndex() < 0) return;
        InsertAtCaret(ComboInternal.List(ComboInternal.ListIndex()));
        ComboInternal.SetVisible(false);
        ComboInternal.SetListIndex(-1);
    };
    TextCBShortcut.KeyDown = [this](int& key, int shift) { ShortcutKeyDown(key, shift); };
    TextCBShortcut.KeyPress = [this](int& key) {
        // In capture mode KeyDown has already written the key's name; without this the typed
        // character would be added to it.
        if (CheckShortcut.Value() == 1) key = 0;
    };
    TextCBShortcut.DblClick = [this] { TextCBShortcut.SetText(""); };
    CheckShortcut.Click = [this] {
        if (!loading_ && TextCBShortcut.CanFocus()) TextCBShortcut.SetFocus();
    };
    // LabelCBColor holds a colour between the two steps of a change: the Get buttons copy it from
    // the caption box, a click picks a new one, and the other two buttons put it back. StoreFields
    // later takes the colours from the caption box.
    LabelCBColor.Click = [this] { PickColor(); };
    CommandCBGetFore.Click = [this] { LabelCBColor.SetBackColor(TextConfigButtons.ForeColor()); };
    CommandCBGetBack.Click = [this] { LabelCBColor.SetBackColor(TextConfigButtons.BackColor()); };
    CommandCBFore.Click = [this] { TextConfigButtons.SetForeColor(LabelCBColor.BackColor()); };
    CommandCBBack.Click = [this] { TextConfigButtons.SetBackColor(LabelCBColor.BackColor()); };
    // Shared by the font controls. Code that sets several of them does so under loading_ and then
    // calls ShowPreview once.
    const auto preview = [this] {
        if (!loading_) ShowPreview();
    };
    TextFont.Click = preview;
    TextFont.Change = preview;
    ComboSize.Click = preview;
    ComboSize.Change = preview;
    CheckItalic.Click = preview;
    CheckBold.Click = preview;
    LabelFont.DblClick = [this] { OpenFontDialog(); };
    TextPicture.KeyDown = [this](int& key, int) {
        if (key != ui::kEnterKey) return;
        // The preview takes a typed path on Enter; StoreFields reads the box itself, so a path
        // without Enter is stored as well.
        PicturePath = TextPicture.Text();
        ShowPreview();
    };
    TextPicture.DblClick = [this] { OpenPictureDialog(); };
    LabelFontEx.DblClick = [this] { OpenPictureDialog(); };
    // MouseUp is used because it tells which mouse button was pressed: left chooses a file, right
    // saves a button file.
    CommandCBFile.MouseUp = [this](int button, int, double, double) { FileButtonUp(button); };
}

// Edited indexes the bank without a check of its own, so MakeRoomForButton has to run before the
// index is handed out.
size_t FormButtons::EditedIndex() {
    const auto b = static_cast<size_t>(EditedButton());
    MakeRoomForButton(app_.Opt, b);
    return b;
}

// The reference points into the bank. Methods that change the button copy it, alter the copy and
// pass it to StoreEdited.
const ButtonDef& FormButtons::Edited() { return app_.Opt.Buttons[EditedIndex()][static_cast<size_t>(EditBank)]; }

void FormButtons::StoreEdited(ButtonDef button) {
    SetButton(app_.Opt, EditedIndex(), static_cast<size_t>(EditBank), std::move(button));
}

void FormButtons::StoreEditedLines(const ButtonLines& lines) {
    ButtonDef d = Edited();
    d.Lines = lines;
    StoreEdited(std::move(d));
}

void FormButtons::FormLoad() {
    // Both heights are measured from Line2, which separates the common fields from the command
    // list: with the line at 4080 they come to 4520 and 6780.
    CompactHeight = Line2.Top() + 440;
    FullHeight = Line2.Top() + 2700;
    SelectedLabel = 0;
    DropAction = kDropCopy;
    ButtonOffset = 0;
    loading_ = true;
    for (std::string_view name : kFontNames) TextFont.AddItem(name);
    for (int size = 4; size <= 20; ++size) ComboSize.AddItem(SizeBoxText(static_cast<int16_t>(size)));
    for (int size : {24, 28, 32, 36, 40, 48, 60, 72, 84, 96}) ComboSize.AddItem(std::to_string(size));
    for (const CommandRow& row : app_.CommandRows.Rows()) {
        // Code 0 and the last code, CommandCount, are left out. The last is the external command,
        // whose own lines this list is there to help fill.
        if (row.Code >= 1 && row.Code < app_.Language.CommandCount && !row.Name.empty()) ComboInternal.AddItem(row.Name);
    }
    loading_ = false;
}

// Called at each activation, so a language changed in the meantime shows up. Boxes whose number in
// kFlagCaptions is 0 keep the text given in the constructor.
void FormButtons::SetCaptions() {
    const LanguageTable& l = app_.Language;
    SetCaption(l.Text(128));
    CommandAddLine.SetCaption(l.Text(129));
    CommandAddLine.SetToolTipText(l.Text(325));
    CommandRemLine.SetCaption(l.Text(130));
    CommandRemLine.SetToolTipText(l.Text(326));
    CommandLeftRightButton.SetToolTipText(l.Text(327));
    CommandCBDrag.SetToolTipText(l.Text(337));
    CheckAffectBoth.SetToolTipText(l.Text(541));
    CommandButtonsExit.SetCaption(l.Text(138));
    CommandButtonsExit.SetToolTipText(l.Text(341));
    TextConfigButtons.SetToolTipText(l.Text(328));
    ComboButtons.SetToolTipText(l.Text(329));
    LabelCBShortCut.SetCaption(l.Text(136));
    TextCBShortcut.SetToolTipText(l.Text(339));
    CheckShortcut.SetCaption(l.Text(137));
    CheckShortcut.SetToolTipText(l.Text(340));
    CommandCBUpdate.SetCaption(l.Text(134));
    CommandCBUpdate.SetToolTipText(l.Text(335));
    CommandCBDelete.SetCaption(l.Text(135));
    CommandCBDelete.SetToolTipText(l.Text(336));
    LabelFont.SetToolTipText(l.Text(457));
    TextFont.SetToolTipText(l.Text(456));
    ComboSize.SetToolTipText(l.Text(338));
    CheckItalic.SetCaption(l.Text(454));
    CheckBold.SetCaption(l.Text(455));
    CommandCBGetFore.SetToolTipText(l.Text(330));
    CommandCBGetBack.SetCaption(l.Text(131));
    CommandCBGetBack.SetToolTipText(l.Text(331));
    LabelCBColor.SetToolTipText(l.Text(332));
    CommandCBFore.SetCaption(l.Text(132));
    CommandCBFore.SetToolTipText(l.Text(333));
    CommandCBBack.SetCaption(l.Text(133));
    CommandCBBack.SetToolTipText(l.Text(334));
    LabelPicture.SetCaption(l.Text(505));
    TextPicture.SetToolTipText(l.Text(504));
    ListButtonsExternal.SetToolTipText(l.Text(348));
    CommandCBLineUp.SetCaption(l.Text(139));
    CommandCBLineUp.SetToolTipText(l.Text(342));
    CommandCBLineDown.SetCaption(l.Text(140));
    CommandCBLineDown.SetToolTipText(l.Text(343));
    CommandCBLineDelete.SetCaption(l.Text(141));
    CommandCBLineDelete.SetToolTipText(l.Text(344));
    CommandCBLineInsert.SetCaption(l.Text(467));
    CommandCBKlammer.SetToolTipText(l.Text(346));
    ComboBrackets.SetToolTipText(l.Text(345));
    CommandCBFile.SetToolTipText(l.Text(347));
    for (int i = 0; i < kFlagBoxes; ++i) {
        if (kFlagCaptions[i] != 0) CheckButtons[i].SetCaption(l.Text(kFlagCaptions[i]));
    }
}

// The order matters: the cells must exist before PlaceGrid moves them, the offset is reset before
// the grid is drawn, and FillLists must run before OpenButton, which looks up the button's command
// in the list. Passing true to OpenButton keeps a chosen Replace from storing the fields just
// because the window became active.
void FormButtons::FormActivate() {
    LoadEditorLabels();
    SetCaptions();
    PlaceGrid();
    SetEditorScrollBar();
    DrawEditorGrid();
    if (Edited().Command != kExternalCommandCode) SetHeight(CompactHeight);
    FillLists();
    CommandLeftRightButton.SetCaption(EditBank == 0 ? "L" : "R");
    LabelPicture.SetVisible(EditBank == 0);
    TextPicture.SetVisible(EditBank == 0);
    CommandCBDrag.SetCaption(app_.Language.Text(152 + DropAction));
    OpenButton(SelectedLabel, true);
}

void FormButtons::FormDeactivate() {
    // The capture tick goes into the options here, when the window loses activation, and FillLists
    // reads it back at the next one.
    SetShortcutCapture(app_.Opt, static_cast<int16_t>(CheckShortcut.Value() == 1 ? 1 : 0));
    AnnounceOption(app_, AppliedOption::BankSliders);
}

void FormButtons::FillLists() {
    const LanguageTable& l = app_.Language;
    loading_ = true;
    CheckShortcut.SetValue(app_.Opt.ShortcutCapture == 1 ? 1 : 0);
    ComboBrackets.Clear();
    for (int i = 0; i <= l.PlaceholderCount; ++i) ComboBrackets.AddItem(l.Help(i));
    ComboButtons.Clear();
    // The loop includes CommandCount itself, because that last description is the external
    // command.
    for (int i = 0; i <= l.CommandCount; ++i) ComboButtons.AddItem(l.Description(i));
    loading_ = false;
}

// Brings the number of cells to columns x rows, at least 1: 10 columns and 3 rows need cells 0 to
// 29. When the number changes, the selection goes back to cell 0, since the old one may be gone;
// otherwise it is kept.
void FormButtons::LoadEditorLabels() {
    const int n = std::max(1, app_.Opt.ButtonColumns * app_.Opt.ButtonRows);
    const int last = LabelButton.UBound();
    if (last == n - 1) return;
    for (int i = last + 1; i < n; ++i) {
        LabelButton.Load(i);
        LabelButton[i].SetBorderStyle(1);
        // New cells wait below the window's lower edge until PlaceGrid gives them their place.
        LabelButton[i].SetTop(Height() + 10.0 * i);
    }
    for (int i = last; i >= n; --i) LabelButton.Unload(i);
    SelectedLabel = 0;
}

void FormButtons::PlaceGrid() {
    const double tx = app_.TwipsPerPixelX;
    const double ty = app_.TwipsPerPixelY;
    const int columns = std::max<int>(1, app_.Opt.ButtonColumns);
    const int rows = std::max<int>(1, app_.Opt.ButtonRows);
    // Leaves one pixel between rows and none after the last: with 3 rows and 15 twips to a pixel,
    // (1455 + 15) / 3 - 15 = 475, and three cells with two gaps fill 1455 exactly.
    const double h = (kGridHeight + ty) / rows - ty;
    const double w = kGridWidth / columns - tx;
    const double left = LabelButton[0].Left();
    for (int k = 0; k <= LabelButton.UBound(); ++k) {
        ui::Label& label = LabelButton[k];
        label.Move(left + (k % columns) * (w + tx), kGridTop + (k / columns) * (h + ty), w, h);
        label.SetVisible(true);
        label.SetFontSize(8);
    }
}

void FormButtons::DrawEditorGrid() {
    const Options& o = app_.Opt;
    for (int k = 0; k <= LabelButton.UBound(); ++k) {
        ui::Label& label = LabelButton[k];
        // Cell k shows bank index ButtonOffset + k + 1, so index 0 does not appear in the grid. An
        // index past the end of the bank is drawn as a default ButtonDef and is not added to the
        // bank.
        const auto b = static_cast<size_t>(ButtonOffset + k + 1);
        const ButtonDef shown = b < o.Buttons.size() ? o.Buttons[b][static_cast<size_t>(EditBank)] : ButtonDef{};
        label.SetCaption(shown.Caption);
        label.SetForeColor(ui::AsColor(shown.ForeColor));
        label.SetBackColor(ui::AsColor(shown.BackColor));
        label.SetFontBold(false);
        label.SetFontItalic(false);
        label.SetBorderStyle(1);
    }
    if (!LabelButton.Exists(SelectedLabel)) return;
    ui::Label& selected = LabelButton[SelectedLabel];
    // The selected cell is drawn black on white without a border, whatever its own colours are;
    // those can be seen in the caption box and the preview.
    selected.SetBackColor(ui::RGB(255, 255, 255));
    selected.SetForeColor(0);
    selected.SetBorderStyle(0);
}

void FormButtons::SetEditorScrollBar() {
    VScroll1.SetLargeChange(std::max<int>(1, app_.Opt.ButtonRows));
    // The value goes to 0 before the maximum changes, so that it cannot lie above a smaller new
    // maximum. ButtonOffset is reset below as well and does not depend on a Change event.
    VScroll1.SetValue(0);
    VScroll1.SetMax(EditorScrollMax(app_.Opt));
    ButtonOffset = 0;
}

// Pictures belong to layer 0, so their fields are hidden in layer 1. The grid is redrawn but the
// fields are not reloaded: they keep the button last opened, and an Update stores them in the
// layer now shown.
void FormButtons::SwitchLayer() {
    EditBank = static_cast<int16_t>(1 - EditBank);
    CommandLeftRightButton.SetCaption(EditBank == 0 ? "L" : "R");
    LabelPicture.SetVisible(EditBank == 0);
    TextPicture.SetVisible(EditBank == 0);
    DrawEditorGrid();
}

void FormButtons::ChangeRows(bool add) {
    if (add) AddButtonRow(app_.Opt);
    else RemoveButtonRow(app_.Opt);
    // The scroll range depends on the number of buttons, so it is computed again; the grid returns
    // to the first row with it.
    SetEditorScrollBar();
    DrawEditorGrid();
}

void FormButtons::LabelDropped(int dragged, double x, double y) {
    // The release must belong to the recorded press; the record is then cleared so that one press
    // cannot cause two drops.
    if (dragged != dragSource_ || !LabelButton.Exists(dragged)) return;
    dragSource_ = -1;
    // The mouse position is relative to the dragged cell. With that cell's left edge at 120, x =
    // 700 is 820 in the window, which is the second cell if it spans 769.5 to 1404. A release in a
    // gap or outside the grid finds no target, and one on the same cell is just a click.
    const double px = LabelButton[dragged].Left() + x;
    const double py = LabelButton[dragged].Top() + y;
    int target = -1;
    for (int k = 0; k <= LabelButton.UBound(); ++k) {
        const ui::Label& l = LabelButton[k];
        if (px >= l.Left() && px < l.Left() + l.Width() && py >= l.Top() && py < l.Top() + l.Height()) target = k;
    }
    if (target < 0 || target == dragged) return;
    DropButton(app_.Opt, DropAction, ButtonOffset + dragged + 1, ButtonOffset + target + 1, EditBank,
               CheckAffectBoth.Value() == 1);
    DrawEditorGrid();
}

// Finds the code by its description, from the last code down, so of two equal descriptions the
// higher code wins. A text that matches none gives 0.
int16_t FormButtons::CodeFromDescription(const std::string& text) const {
    for (int i = app_.Language.CommandCount; i >= 0; --i)
        if (app_.Language.Description(i) == text) return static_cast<int16_t>(i);
    return 0;
}

// Needed because the list is sorted. A description that is not in the list gives position 0.
int FormButtons::ListIndexFromCode(int code) const {
    const std::string& description = app_.Language.Description(code);
    for (int i = ComboButtons.ListCount() - 1; i >= 0; --i)
        if (ComboButtons.List(i) == description) return i;
    return 0;
}

bool FormButtons::ExternalChosen() const {
    return ComboButtons.ListIndex() >= 0 && ComboButtons.Text() == app_.Language.Description(app_.Language.CommandCount);
}

// Fills the fields from the button in cell k and makes that cell the selected one. While Replace
// is chosen, the current fields are first stored in that button, and the drop action then falls
// back to copy; the button opened afterwards is the one just written.
void FormButtons::OpenButton(int k, bool activating) {
    if (!LabelButton.Exists(k)) return;
    const int n = ButtonOffset + k + 1;
    SetCaption(app_.Language.Text(128) + "  - Button  " + std::to_string(n) + (EditBank == 1 ? ".5" : ""));
    if (!activating && DropAction == kDropReplace) {
        StoreFields(n);
        DropAction = kDropCopy;
        CommandCBDrag.SetCaption(app_.Language.Text(152));
    }
    const int16_t previous = SelectedLabel;
    SelectedLabel = static_cast<int16_t>(k);
    // A copy, so that the steps below work on one state of the button.
    const ButtonDef b = Edited();
    loading_ = true;
    TextConfigButtons.SetForeColor(ui::AsColor(b.ForeColor));
    TextConfigButtons.SetBackColor(ui::AsColor(b.BackColor));
    // For such a button just the colours, the caption, an empty shortcut and the first command
    // entry are set; the other fields keep what they showed.
    if (b.Command == kReducedOpenCode) {
        TextConfigButtons.SetText(b.Caption);
        TextCBShortcut.SetText("");
        ComboButtons.SetListIndex(0);
    } else {
        TextConfigButtons.SetText(CaptionBoxText(b));
        PicturePath = b.Picture;
        TextPicture.SetText(PicturePath);
        TextFont.SetText(b.FontName.empty() ? "Arial" : b.FontName);
        CheckItalic.SetValue(b.Italic != 0 ? 1 : 0);
        CheckBold.SetValue(b.Bold != 0 ? 1 : 0);
        TextCBShortcut.SetText(b.Shortcut);
        TextButtonsExternal.SetText("");
        ComboSize.SetText(SizeBoxText(b.FontSize));
        SetFlagBoxes(n);
        if (b.Command == kExternalCommandCode) {
            ComboButtons.SetListIndex(ListIndexFromCode(app_.Language.CommandCount));
            // The list is filled from the bank and not from the fields; ListIndexFromCode has
            // already put the command box on the external command.
            FillLineList(n);
            SetHeight(FullHeight);
        } else {
            ListButtonsExternal.Clear();
            ComboButtons.SetListIndex(ListIndexFromCode(b.Command));
            SetHeight(CompactHeight);
        }
    }
    loading_ = false;
    if (b.Command == kExternalCommandCode) SelectLine(0);
    if (TextConfigButtons.CanFocus()) TextConfigButtons.SetFocus();
    SelectedLabel = previous;
    DrawEditorGrid();  // the previous cell gets its own look back
    SelectedLabel = static_cast<int16_t>(k);
    DrawEditorGrid();
    ShowPreview();
}

// Writes the fields into button b of the shown layer, which need not be the button they were
// loaded from. The bank is enlarged when b lies beyond it, and nothing is stored if it still does
// afterwards. The first stage stores caption, command, font and picture; the second adds the
// shortcut, lines, flags and colours.
void FormButtons::StoreFields(int b) {
    Options& o = app_.Opt;
    if (b < 0) return;
    if (static_cast<size_t>(b) >= o.Buttons.size()) ResizeBank(o);
    if (static_cast<size_t>(b) >= o.Buttons.size()) return;
    const auto index = static_cast<size_t>(b);
    const auto layer = static_cast<size_t>(EditBank);
    {
        ButtonDef d = o.Buttons[index][layer];
        d.Caption = TextConfigButtons.Text();
        d.Command = CodeFromDescription(ComboButtons.Text());
        d.FontName = TextFont.Text();
        d.Picture = TextPicture.Text();
        PicturePath = d.Picture;
        d.Bold = CheckBold.Value() == 1 ? kTrue : kFalse;
        d.Italic = CheckItalic.Value() == 1 ? kTrue : kFalse;
        d.FontSize = StoredFontSize(ComboSize.Text());
        SetButton(o, index, layer, std::move(d));
    }
    // Runs on the bank and skips b in both layers. The message comes once for each button that
    // lost its shortcut.
    const int cleared = ClearShortcutClashes(o, b, TextCBShortcut.Text());
    for (int i = 0; i < cleared; ++i) MessageBox(app_, app_.Language.Text(40));
    // Read again from the bank, because the first copy was moved away when it was stored.
    ButtonDef d = o.Buttons[index][layer];
    d.Shortcut = TextCBShortcut.Text();
    if (ExternalChosen()) {
        d.Command = kExternalCommandCode;
        // With a line selected, the text still in the line box is committed first, so it is not
        // lost when Enter was not pressed. CommitLine also stores the ticked flag boxes, which is
        // why the button is read again afterwards.
        if (ListButtonsExternal.ListIndex() >= 0) {
            // CommitLine changes the button as the bank holds it: the bank gets what is made so far.
            SetButton(o, index, layer, std::move(d));
            CommitLine(b);
            d = o.Buttons[index][layer];
        }
        // A list that has been cleared does not have one entry per line; the button's stored lines
        // are then left alone.
        if (ListButtonsExternal.ListCount() == kButtonLines)
            for (int i = 0; i < kButtonLines; ++i) d.Lines[static_cast<size_t>(i)] = ListButtonsExternal.List(i);
    } else {
        d.Lines = {};
        d.Flags = 0;
        SplitCaptionArgument(d);
    }
    d.BackColor = AsStored(TextConfigButtons.BackColor());
    d.ForeColor = AsStored(TextConfigButtons.ForeColor());
    SetButton(o, index, layer, std::move(d));
    DrawEditorGrid();
    ShowPreview();
}

// Font and size come from the fields, so they follow each edit; caption and colours come from the
// bank and change when the button is stored.
void FormButtons::ShowPreview() {
    const double tx = app_.TwipsPerPixelX;
    const double ty = app_.TwipsPerPixelY;
    const ButtonDef& b = Edited();
    ui::Font font;
    font.Name = TextFont.Text().empty() ? "Arial" : TextFont.Text();
    font.Italic = CheckItalic.Value() == 1;
    font.Bold = CheckBold.Value() == 1;
    const double size = std::nearbyint(NumberValue(ComboSize.Text()));
    // Sizes below 4 show as 8, as StoredFontSize stores them.
    font.Size = size < 4 ? 8 : size;
    LabelFontEx.SetFont(font);
    LabelFontEx.SetCaption(b.Caption);
    LabelFontEx.SetForeColor(ui::AsColor(b.ForeColor));
    LabelFontEx.SetBackColor(ui::AsColor(b.BackColor));
    const ButtonCell& cell = app_.ButtonCells[0];
    // The preview has the size of a real button, given in pixels: a cell height of 40 at 15 twips
    // to a pixel gives 43 x 15 = 645, while 100 would give 1545 and is limited to 1200. A cell
    // without a size yet uses the limit.
    const double height = cell.Height > 0 ? std::min((cell.Height + 3) * ty, kPreviewMaxHeight) : kPreviewMaxHeight;
    const double width = cell.Width > 0 ? std::min((cell.Width + 3) * tx, kPreviewMaxWidth) : kPreviewMaxWidth;
    LabelFontEx.Move(kPreviewLeft, kPreviewTop, width, height);
    ImageLabel.Move(kPreviewLeft, kPreviewTop, width, height);
    if (app_.Opt.AllowPictures == 1 && EditBank == 0) {
        if (PicturePath.empty()) {
            ImageLabel.SetPicture("");
        } else {
            const std::string resolved = ResolvePath(app_, PicturePath);
            if (IsSet(FileExists(app_, resolved))) ImageLabel.SetPicture(resolved);
        }
        ImageLabel.SetVisible(true);
        LabelFontEx.SetTransparent(!PicturePath.empty());
    } else {
        LabelFontEx.SetTransparent(false);
        ImageLabel.SetVisible(false);
    }
}

// Adapts the window to the chosen command and stores nothing. The bank keeps its lines until an
// Update, so going back to the external command brings them up again.
void FormButtons::ChooseCommand() {
    if (CodeFromDescription(ComboButtons.Text()) == app_.Language.CommandCount) {
        FillLineList(EditedButton());
        SetFlagBoxes(EditedButton());
        SelectLine(0);
        SetHeight(FullHeight);
        return;
    }
    ListButtonsExternal.Clear();
    SetHeight(CompactHeight);
}

void FormButtons::FillLineList(int button) {
    // OpenButton calls this with loading_ already set; restoring the earlier value, and not false,
    // keeps its remaining steps quiet.
    const bool wasLoading = loading_;
    loading_ = true;
    ListButtonsExternal.Clear();
    const auto b = static_cast<size_t>(button);
    const ButtonDef shown = b < app_.Opt.Buttons.size() ? app_.Opt.Buttons[b][static_cast<size_t>(EditBank)] : ButtonDef{};
    // Empty lines are added too, so that a position in the list is also the line's index in the
    // button.
    for (const std::string& line : shown.Lines) ListButtonsExternal.AddItem(line);
    loading_ = wasLoading;
}

void FormButtons::StoreLineList() {
    // The list is empty for commands other than the external one; storing it then would wipe the
    // button's lines.
    if (ListButtonsExternal.ListCount() != kButtonLines) return;
    ButtonLines lines;
    for (int i = 0; i < kButtonLines; ++i) lines[static_cast<size_t>(i)] = ListButtonsExternal.List(i);
    StoreEditedLines(lines);
}

void FormButtons::SetFlagBoxes(int button) {
    const auto b = static_cast<size_t>(button);
    const int32_t word = b < app_.Opt.Buttons.size() ? app_.Opt.Buttons[b][static_cast<size_t>(EditBank)].Flags : 0;
    // Box i shows bit i: a word of 9 ticks boxes 0 and 3.
    for (int i = 0; i < kFlagBoxes; ++i) CheckButtons[i].SetValue((word >> i) & 1);
}

// Builds the word from the boxes alone, so bits without a box, from bit 14 up, are 0 in the
// result.
int32_t FormButtons::FlagBoxesWord() const {
    std::array<bool, kFlagBoxes> ticked{};
    for (int i = 0; i < kFlagBoxes; ++i) ticked[static_cast<size_t>(i)] = CheckButtons[i].Value() == 1;
    return FlagWordOf(ticked);
}

// Keeps the list selection and the line box in step, with the caret behind the text. FileButtonUp
// relies on this when it compares the two to see whether the line was edited.
void FormButtons::SelectLine(int i) {
    if (i < 0 || i >= ListButtonsExternal.ListCount()) return;
    ListButtonsExternal.SetListIndex(i);
    TextButtonsExternal.SetText(ListButtonsExternal.List(i));
    TextButtonsExternal.SetSelStart(static_cast<int>(TextButtonsExternal.Text().size()));
    if (TextButtonsExternal.CanFocus()) TextButtonsExternal.SetFocus();
}

void FormButtons::CommitLine(int button) {
    const int i = ListButtonsExternal.ListIndex();
    const auto b = static_cast<size_t>(button);
    const auto layer = static_cast<size_t>(EditBank);
    if (b >= app_.Opt.Buttons.size()) return;
    // Either the stored command or the one chosen in the box is enough, so lines can be entered
    // before the new command has been stored.
    const bool external = Edited().Command == kExternalCommandCode || ExternalChosen();
    if (!external || i < 0 || ListButtonsExternal.ListCount() != kButtonLines) {
        TextButtonsExternal.SetText("");
        return;
    }
    ListButtonsExternal.SetList(i, TextButtonsExternal.Text());
    ButtonDef d = app_.Opt.Buttons[b][layer];
    for (int j = 0; j < kButtonLines; ++j) d.Lines[static_cast<size_t>(j)] = ListButtonsExternal.List(j);
    SetButton(app_.Opt, b, layer, std::move(d));
    FillLineList(button);
    TextButtonsExternal.SetText("");
    SelectLine(std::min(i + 1, kLastLine));
    // Read again so that the lines stored above are kept when the flag word is added.
    ButtonDef flagged = app_.Opt.Buttons[b][layer];
    flagged.Flags = FlagBoxesWord();
    SetButton(app_.Opt, b, layer, std::move(flagged));
}

void FormButtons::MoveLine(int delta) {
    const int i = ListButtonsExternal.ListIndex();
    const int j = i + delta;
    if (Edited().Command != kExternalCommandCode || i < 0 || j < 0 || j > kLastLine ||
        ListButtonsExternal.ListCount() != kButtonLines)
        return;
    // What the list shows is stored first, so that the swap works on the same lines the user sees.
    // Text typed in the line box without Enter is replaced when line j is selected.
    StoreLineList();
    ButtonLines lines = Edited().Lines;
    std::swap(lines[static_cast<size_t>(i)], lines[static_cast<size_t>(j)]);
    StoreEditedLines(lines);
    FillLineList(EditedButton());
    SelectLine(j);
}

void FormButtons::InsertSelectedLine() {
    const int i = ListButtonsExternal.ListIndex();
    if (i < 0 || ListButtonsExternal.ListCount() != kButtonLines) return;
    ButtonLines lines;
    for (int j = 0; j < kButtonLines; ++j) lines[static_cast<size_t>(j)] = ListButtonsExternal.List(j);
    // The insertion is tried on a copy taken from the list; when it is refused, neither the bank
    // nor the list has changed.
    if (!InsertLine(lines, i)) {
        MessageBox(app_, kListFull);
        return;
    }
    StoreEditedLines(lines);
    FillLineList(EditedButton());
    SelectLine(i);
}

void FormButtons::DeleteSelectedLine() {
    const int i = ListButtonsExternal.ListIndex();
    if (i < 0 || ListButtonsExternal.ListCount() != kButtonLines) return;
    ButtonLines lines;
    for (int j = 0; j < kButtonLines; ++j) lines[static_cast<size_t>(j)] = ListButtonsExternal.List(j);
    DeleteLine(lines, i);
    StoreEditedLines(lines);
    FillLineList(EditedButton());
    // The same position stays selected and now holds the line that moved up, so repeated clicks
    // delete consecutive lines.
    SelectLine(i);
}

void FormButtons::InsertAtCaret(const std::string& text) {
    const std::string& old = TextButtonsExternal.Text();
    // Limits the caret to the text. In "ab" with the caret at 1, "{x}" gives "a{x} b" and the
    // caret goes to 1 + 3 + 1 = 5, behind the added blank.
    const size_t caret = std::min(old.size(), static_cast<size_t>(std::max(0, TextButtonsExternal.SelStart())));
    TextButtonsExternal.SetText(old.substr(0, caret) + text + " " + old.substr(caret));
    TextButtonsExternal.SetSelStart(static_cast<int>(caret + text.size() + 1));
}

void FormButtons::ShortcutKeyDown(int& key, int shift) {
    // Without capture mode the key goes through unchanged and the shortcut is typed as text.
    if (CheckShortcut.Value() != 1 || key == 0) return;
    TextCBShortcut.SetText(KeyName(static_cast<int16_t>(key), static_cast<int16_t>(shift)));
    key = 0;
}

void FormButtons::PickColor() {
    if (auto c = System().ColorDialog(this, LabelCBColor.BackColor())) LabelCBColor.SetBackColor(*c);
}

void FormButtons::OpenFontDialog() {
    ui::Font initial;
    initial.Name = TextFont.Text();
    initial.Size = NumberValue(ComboSize.Text());
    initial.Italic = CheckItalic.Value() == 1;
    initial.Bold = CheckBold.Value() == 1;
    const auto chosen = System().FontDialog(this, initial);
    if (!chosen) return;
    // Holds back the preview until name, size and both styles are set, so it is drawn once with
    // the complete font.
    loading_ = true;
    TextFont.SetText(chosen->Name);
    ComboSize.SetText(std::to_string(static_cast<int>(std::nearbyint(chosen->Size))));
    CheckItalic.SetValue(chosen->Italic ? 1 : 0);
    CheckBold.SetValue(chosen->Bold ? 1 : 0);
    loading_ = false;
    ShowPreview();
}

void FormButtons::OpenPictureDialog() {
    ui::FileDialogRequest request;
    request.Title = "Select Picture";
    request.Filter = kPictureFilter;
    request.Flags = kFileMustExist;
    const auto path = System().FileDialog(this, request);
    if (!path || path->empty()) return;
    PicturePath = *path;
    if (IsSet(FileExists(app_, PicturePath))) ImageLabel.SetPicture(PicturePath);
    else PicturePath.clear();
    TextPicture.SetText(PicturePath);
    if (!PicturePath.empty()) AllowButtonPictures(app_.Opt);
}

void FormButtons::FileButtonUp(int button) {
    if (button == ui::kRightButton) {
        SaveButtonFile();
        return;
    }
    if (button != ui::kLeftButton) return;
    ui::FileDialogRequest request;
    request.Title = app_.Language.Text(68);
    request.Filter = kCommandFileFilter;
    request.Flags = kFileMustExist;
    const auto path = System().FileDialog(this, request);
    if (!path || path->empty()) return;
    const int i = ListButtonsExternal.ListIndex();
    const bool buttonFile = path->size() >= 3 && UpperCase(path->substr(path->size() - 3)) == "BUT";
    // A button file is loaded only if the line box still shows the selected line unchanged.
    // Otherwise the user is in the middle of editing, and the path is inserted as text like that
    // of another file.
    if (buttonFile && i >= 0 && TextButtonsExternal.Text() == ListButtonsExternal.List(i)) {
        LoadButtonFile(*path);
        return;
    }
    InsertAtCaret(*path);
}

// Reading, parsing and placing the lines come before the first store, so a file that is refused at
// one of these steps leaves the button untouched.
void FormButtons::LoadButtonFile(const std::string& path) {
    const auto bytes = platform::ReadWholeFile(ResolvePath(app_, path));
    const auto file = bytes ? ParseButtonFile(*bytes) : std::nullopt;
    if (!file) {
        MessageBox(app_, ui::ControlPictures(path) + "\rThis is not a button file; nothing was loaded.");
        return;
    }
    ButtonLines lines;
    for (int j = 0; j < kButtonLines; ++j) lines[static_cast<size_t>(j)] = ListButtonsExternal.List(j);
    const auto placed = PlaceFileLines(lines, ListButtonsExternal.ListIndex(), file->Lines);
    if (!placed) {
        MessageBox(app_, kListFull);
        return;
    }
    // The file's flags go to the bank and the boxes first, because the word stored with the lines
    // below is read from the boxes. A file with lines but no readable flag number therefore stores
    // the boxes as they are ticked.
    if (file->Flags) {
        ButtonDef flagged = Edited();
        flagged.Flags = *file->Flags;
        StoreEdited(std::move(flagged));
        SetFlagBoxes(EditedButton());
    }
    ButtonDef d = Edited();
    d.Lines = placed->Lines;
    if (!file->Lines.empty()) d.Flags = FlagBoxesWord();
    StoreEdited(std::move(d));
    FillLineList(EditedButton());
    SelectLine(placed->Selected);
}

void FormButtons::SaveButtonFile() {
    ForgetOverwriteAll(app_);
    ui::FileDialogRequest request;
    request.Title = app_.Language.Text(525);
    request.FileName = RemoveSpaces(TextConfigButtons.Text());
    request.Filter = "Buttons (*.but)|*.but|All Files (*.*)|*.*";
    request.Save = true;
    const auto path = System().FileDialog(this, request);
    if (!path || path->empty()) return;
    // An answer other than 0 ends the save before the file is touched.
    if (app_.FileOps->CheckOverwrite(*path) != 0) return;
    ButtonLines lines;
    // Saves what the window shows, not what the bank holds. If the list is shorter than a button's
    // lines, the rest stay empty and are not written.
    for (int j = 0; j < ListButtonsExternal.ListCount() && j < kButtonLines; ++j)
        lines[static_cast<size_t>(j)] = ListButtonsExternal.List(j);
    if (!platform::WriteWholeFile(ResolvePath(app_, *path), ButtonFileText(FlagBoxesWord(), lines)))
        MessageBox(app_, ui::ControlPictures(*path) + "\rThe button file could not be written.");
}

}  // namespace zarvik
