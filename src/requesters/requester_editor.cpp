/*
 * Runs the requester editor: a live preview in design mode with a panel of fields beside it. Typed
 * element values go through the app's DesignElement, and those of the whole requester through
 * RequesterGlobals, into the preview, which writes the file; picking or dragging an element comes
 * back through EditorNotify and refills the fields. The preview is built on the first activation,
 * so much of the code checks for it first. Arranging, FillingLists and ChoosingElement keep
 * changes made by the editor itself from being handled as the user's. Unsaved work is found by
 * comparing the fields and the composed requester with copies kept from earlier.
 */
#include "requesters/requester_editor.h"

#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "requesters/requester_numbers.h"
#include "requesters/requester_writer.h"
#include "shared/common_dialogs.h"
#include "shared/paths.h"
#include "shared/strings.h"
#include "ui/text_util.h"
#include "ui/window_system.h"

namespace zarvik::requesters {

namespace {

// Design sizes of the window's controls, twips.
constexpr double kPreviewWidth = 2775, kPreviewHeight = 1935;
constexpr double kPropertyTop = 315, kPropertyHeight = 285;
constexpr double kPropertyLabelWidth = 1095, kPropertyLabelHeight = 255;
constexpr double kPropertyFieldWidth = 3000;
constexpr double kWideButtonWidth = 1455, kNarrowButtonWidth = 615, kButtonHeight = 300;
constexpr double kListWidth = 1455, kListHeight = 315;
constexpr double kSizeFieldWidth = 615;
constexpr double kCheckWidth = 3000, kCheckHeight = 225;
constexpr double kFieldLabelWidth = 735;
constexpr double kFieldWidth = 2175;

// The values index Command and kCommandCaptions. ArrangeEditor hides and shows kSaveRequester to
// kSet as one run, so a button meant for both panels must stay outside it.
enum CommandIndex { kUpdateControl = 0, kSaveRequester = 1, kAdd = 2, kDel = 3, kSet = 4, kSwitchPanel = 5 };
// The order is shared by kPropertyCaptions, PropertyTexts and the field controls; a new entry has
// to go into the same place in each.
enum PropertyField {
    kCaption = 0,
    kFunction = 1,
    kDefault = 2,
    kLeft = 3,
    kTop = 4,
    kWidth = 5,
    kHeight = 6,
    kType = 7,
    kID = 8,
    kToolTip = 9,
    kPicture = 10,
    kMin = 11,
    kMax = 12,
    kShortcut = 13,
    kForeColor = 14,
    kBackColor = 15,
    kUseBackColor = 16,
};
enum RequesterField { kTitle = 0, kFile = 1, kRequesterPicture = 2, kBackCol = 3, kForeCol = 4 };
// The check boxes of the requester panel, in the order of their captions.
enum RequesterCheck { kCenter = 0, kNoResize = 1, kTypePosMix = 2, kStretch = 3 };

// A caption too many does not compile, but one too few leaves a null pointer at the end.
// "Max/F.col" edits Max, which for a new geometry element holds the drawing colour.
constexpr std::array<const char*, kPropertyFields> kPropertyCaptions = {
    "Caption", "Function", "Default", "Left", "Top", "Width", "Height", "Type", "ID",
    "ToolTip", "Exclude/Pic", "Min", "Max/F.col", "Shortcut", "Foreground", "Backgr.", "UseBackgr."};
constexpr std::array<const char*, 6> kCommandCaptions = {"Update Control", "Save Requester", "Add", "Del", "Set",
                                                         " <- - - - - ->"};
constexpr std::array<const char*, 4> kCheckCaptions = {"Center under mouse", "No resize", "Controltype Pos-Mix",
                                                       "Stretch Background Picture"};
constexpr std::array<const char*, kRequesterFields> kFieldCaptions = {"Title", "File", "Picture", "B.col", "F.col"};

// Numbers typed into the fields: the leading number, rounded, pulled into the member's range.
int16_t FieldInt16(const std::string& text) {
    const double v = std::nearbyint(NumberValue(text));
    // Clamped before the cast, because converting a double outside the target's range is
    // undefined: "70000" gives 32767.
    return static_cast<int16_t>(std::clamp(v, -32768.0, 32767.0));
}
int32_t FieldInt32(const std::string& text) {
    const double v = std::nearbyint(NumberValue(text));
    // A double holds each 32-bit integer exactly, so the limits lose nothing: "4294967295" gives
    // 2147483647.
    return static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
}

int16_t CheckFlag(const ui::CheckBox& c) { return c.Value() == 1 ? kTrue : kFalse; }

}  // namespace

// Turns a path inside the program directory into one that still holds when the program is moved.
// If that directory is C:\Prog, "c:\prog\req\a.txt" becomes "Zarvik:\req\a.txt"; a path elsewhere
// comes back unchanged.
std::string ProgramRelativePath(App& app, std::string_view path) {
    std::string head = ResolvePath(app, "ZARVIK:\\");
    // Without the closing separator C:\Prog would also match C:\Prog2\a.txt.
    if (!head.ends_with('\\')) head += '\\';
    if (!StartsWithNoCase(path, head)) return std::string(path);
    return "Zarvik:\\" + std::string(path.substr(head.size()));
}

RequesterDesign::RequesterDesign(App& app, ui::WindowSystem& ws, ui::Form& requesterWindow, std::string path)
    : Form(ws, "RequesterDesign"), app_(app), requesterWindow_(requesterWindow), path_(std::move(path)) {
    SetCaption("Requester Design");
    SetBorderStyle(ui::BorderStyle::Sizable);
    SetMinButton(false);
    SetMaxButton(false);
    Move(0, 0, 9000, 6000);

    for (int i = 0; i < 6; ++i) {
        const double width = i == kUpdateControl || i == kSaveRequester || i == kSwitchPanel ? kWideButtonWidth
                                                                                             : kNarrowButtonWidth;
        Command[i].SetCaption(kCommandCaptions[static_cast<size_t>(i)]);
        Command[i].Move(120, 0, width, i == kSwitchPanel ? kPropertyHeight : kButtonHeight);
    }
    Command.Click = [this](int i) { CommandClick(i); };
    // Only element 0 is set up here. FirstActivation loads the others and gives them captions but
    // no sizes of their own.
    LabelProperties[0].SetCaption(kPropertyCaptions[0]);
    LabelProperties[0].Move(0, 0, kPropertyLabelWidth, kPropertyLabelHeight);
    TextProperties[0].Move(0, kPropertyTop, kPropertyFieldWidth, kPropertyHeight);
    TextProperties.DblClick = [this](int i) {
        switch (i) {
            case kFunction: PickFile(TextProperties[i], true); break;
            case kPicture: PickFile(TextProperties[i], false); break;
            case kForeColor:
            case kBackColor: PickColour(TextProperties[i]); break;
            default: break;
        }
    };
    for (ui::ComboBox* list : {&ComboTypes, &ComboControls}) {
        list->SetStyle(2);
        list->Move(0, 0, kListWidth, kListHeight);
    }
    ComboTypes.Click = [this] { ChooseType(); };
    ComboControls.Click = [this] { ChooseElement(); };
    for (int i = 0; i < 2; ++i) TextSize[i].Move(0, 0, kSizeFieldWidth, kPropertyHeight);
    for (int i = 0; i < 4; ++i) {
        Check[i].SetCaption(kCheckCaptions[static_cast<size_t>(i)]);
        Check[i].Move(0, 0, kCheckWidth, kCheckHeight);
    }
    for (int k = 0; k < kRequesterFields; ++k) {
        Label[k].SetCaption(kFieldCaptions[static_cast<size_t>(k)]);
        Label[k].Move(0, 0, kFieldLabelWidth, kPropertyLabelHeight);
        Text[k].Move(0, 0, kFieldWidth, kPropertyHeight);
    }
    Text.DblClick = [this](int k) {
        switch (k) {
            case kFile:
            case kRequesterPicture: PickFile(Text[k], false); break;
            case kBackCol:
            case kForeCol: PickColour(Text[k]); break;
            default: break;
        }
    };
    // Gives the later comparisons a starting point. Property fields that are not loaded yet count
    // as empty text.
    shownProperties_ = PropertyFieldTexts();
    shownRequester_ = RequesterFieldTexts();

    Activate = [this] {
        // EditorReady is cleared on unload, so the preview is built once for each loading of the
        // form, however often it is activated.
        if (!IsSet(EditorReady)) FirstActivation();
        EditorReady = kTrue;
        FillingLists = kFalse;
        ChoosingElement = kFalse;
    };
    Resize = [this] { ResizeStep(); };
    QueryUnload = [this](int& cancel, ui::UnloadMode mode) { QueryClose(cancel, mode); };
    Unload = [this] { EditorReady = kFalse; };
    // Escape leaves the editor as its close box does, asking first when something is unsaved.
    SetKeyPreview(true);
    KeyDown = [this](int& key, int shift) {
        if (key != ui::vk::Escape || shift != 0) return;
        // The key is used up here, so it does not also act on the field that has the focus.
        key = 0;
        // The mode matters: QueryClose asks about unsaved changes only for this one.
        UnloadForm(ui::UnloadMode::FormControlMenu);
    };
}

RequesterDesign::~RequesterDesign() {
    // The preview's controls stand on this form: they go first.
    preview_.reset();
}

void RequesterDesign::FirstActivation() {
    SetCaption("Requester Design - " + ui::ControlPictures(path_) + " - Work only on copies !");
    ShowElementPanel = kTrue;
    Arranging = kFalse;
    preview_ = std::make_unique<ControlRequester>(app_, *this, &requesterWindow_);
    preview_->EditorNotify = [this] { UpdateProperties(); };
    // The fields are loaded before the requester is read, since reading may already notify the
    // editor, and UpdateProperties skips fields that do not exist.
    for (int i = 1; i < kPropertyFields; ++i) {
        LabelProperties.Load(i);
        TextProperties.Load(i);
    }
    ui::PictureBox& surface = preview_->Surface();
    // The surface gets its size before the file is read, as a requester read without a size has no
    // scale to grow from.
    surface.Move(0, 0, kPreviewWidth, kPreviewHeight);
    surface.SetVisible(true);
    // The preview takes the requester's title from this window's caption, so one left from an
    // earlier show must not get into the edited file.
    requesterWindow_.SetCaption("");
    preview_->MyInitialize(path_, kDesignHost);
    for (int i = 1; i < kPropertyFields; ++i) LabelProperties[i].SetCaption(kPropertyCaptions[static_cast<size_t>(i)]);
    ComboTypes.Clear();
    for (int t = 1; t <= kElementTypeCount; ++t) ComboTypes.AddItem(ElementTypeName(t));
    ComboControls.Clear();
    ArrangeEditor();
    // Keeps the requester as loaded for comparison, so that merely opening it does not count as a
    // change.
    NoteWrites();
}

// ---- layout

void RequesterDesign::ArrangeEditor() {
    // Setting the window's size below can raise Resize, which ResizeStep would take for a border
    // drag. The old value is put back at the end because ResizeStep calls this with the flag
    // already set.
    const int16_t arranging = Arranging;
    Arranging = kTrue;
    const double px = System().TwipsPerPixelX();
    const double py = System().TwipsPerPixelY();
    const ui::PictureBox& surface = preview_->Surface();
    const double w = surface.Width();
    const double h = surface.Height();

    // The requester panel is refilled from the preview at each arrangement. CommandClick therefore
    // hands typed values to the preview before anything that arranges.
    const RequesterGlobals g = preview_->GetGlobalValues();
    Check[kStretch].SetValue(IsSet(g.Stretch) ? 1 : 0);
    Check[kCenter].SetValue(IsSet(g.Center) ? 1 : 0);
    Check[kNoResize].SetValue(IsSet(g.NoResize) ? 1 : 0);
    Check[kTypePosMix].SetValue(IsSet(g.TypePosMix) ? 1 : 0);
    Text[kTitle].SetText(g.Title);
    Text[kFile].SetText(g.File);
    Text[kRequesterPicture].SetText(g.Picture);
    Text[kBackCol].SetText(std::to_string(g.BackColor));
    Text[kForeCol].SetText(std::to_string(g.ForeColor));

    const bool elementPanel = IsSet(ShowElementPanel);
    // The two panels share the space beside the preview, so one is hidden while the other shows.
    // Update Control and the switch button belong to both.
    for (int i = 0; i < kPropertyFields; ++i) {
        LabelProperties[i].SetVisible(elementPanel);
        TextProperties[i].SetVisible(elementPanel);
    }
    for (int i = kSaveRequester; i <= kSet; ++i) Command[i].SetVisible(!elementPanel);
    for (ui::Control* c : std::initializer_list<ui::Control*>{&ComboTypes, &ComboControls, &TextSize[0], &TextSize[1]})
        c->SetVisible(!elementPanel);
    for (int i = 0; i < 4; ++i) Check[i].SetVisible(!elementPanel);
    for (int k = 0; k < kRequesterFields; ++k) {
        Label[k].SetVisible(!elementPanel);
        Text[k].SetVisible(!elementPanel);
    }

    ui::LineControl& below = LineDivider[0];
    below.SetX1(0);
    below.SetX2(w + 5 * px);
    below.SetY1(h + 1 * py);
    below.SetY2(h + 1 * py);
    ui::LineControl& beside = LineDivider[1];
    beside.SetX1(w + 1 * px);
    beside.SetX2(w + 1 * px);
    beside.SetY1(0);
    beside.SetY2(h + 5 * py);
    Command[kUpdateControl].SetTop(h + 21 * py);
    for (int i = 0; i < kPropertyFields; ++i) {
        // At 15 twips a pixel the field of row 2 stands at 315 + 570 + 30 = 915 and its label at
        // 945, two pixels lower, to line up with the text.
        LabelProperties[i].Move(w + 6 * px, kPropertyTop + i * kPropertyHeight + (i + 2) * py);
        TextProperties[i].Move(w + 1 * px + LabelProperties[i].Width() + 10 * px, kPropertyTop + i * kPropertyHeight + i * py);
    }
    // Valid only after the loop above has placed the fields; the whole requester panel hangs on
    // this left edge.
    const double column = TextProperties[0].Left();
    auto rightOf = [](const ui::Control& c) { return c.Left() + c.Width(); };
    Command[kSwitchPanel].SetLeft(column);
    Command[kSaveRequester].Move(column, 41 * py);
    Command[kAdd].Move(column, 62 * py);
    ComboTypes.Move(rightOf(Command[kAdd]) + 7 * px, 60 * py);
    Command[kDel].Move(column, 83 * py);
    ComboControls.Move(rightOf(Command[kDel]) + 7 * px, 81 * py);
    Command[kSet].Move(column, 104 * py);
    TextSize[0].Move(rightOf(Command[kSet]) + 7 * px, 104 * py);
    TextSize[1].Move(rightOf(Command[kSet]) + TextSize[0].Width() + 12 * px, 104 * py);
    // The boxes stand at 130, 145, 160 and 175 pixels, above the first text field at 195.
    for (int i = 0; i < 4; ++i) Check[i].Move(column, (130 + 15 * i) * py);
    for (int k = 0; k < kRequesterFields; ++k) {
        Label[k].Move(column, (196 + 20 * k) * py);
        Text[k].Move(column + Label[k].Width() + 5 * px, (195 + 20 * k) * py);
    }

    // The window holds the preview and the panel beside it; a small requester would leave the
    // panel's lower fields outside, so the lowest of them counts too.
    const ui::FrameMetrics frame = System().FrameOf(*this);
    // The fields' positions count from inside the window, while its height includes the frame, so
    // the frame is added to the lowest field.
    const double chrome = (frame.Top + frame.Bottom) * py;
    const ui::Control& lowest = elementPanel ? static_cast<const ui::Control&>(TextProperties[kPropertyFields - 1])
                                             : static_cast<const ui::Control&>(Text[kRequesterFields - 1]);
    // With a preview 1935 twips high at the top and 15 twips a pixel, the preview asks for 2985,
    // but the last property field ends at 5400 and asks for 5520 plus the frame, so the panel
    // decides.
    const double height = std::max({surface.Top() + h + 70 * py, Command[kUpdateControl].Top() + 35 * py,
                                    lowest.Top() + lowest.Height() + 8 * py + chrome});
    const double width = std::max(surface.Left() + w + 5 * px, rightOf(TextProperties[kPropertyFields - 1]) + 12 * px);
    SetWidth(width);
    SetHeight(height);
    TextSize[0].SetText(std::to_string(static_cast<int64_t>(std::floor(w / px))));
    TextSize[1].SetText(std::to_string(static_cast<int64_t>(std::floor(h / py))));
    // Read back instead of using the computed values, since the window may not have taken them
    // exactly. ResizeStep measures the next drag from here.
    ArrangedWidth = static_cast<float>(Width());
    ArrangedHeight = static_cast<float>(Height());
    Arranging = arranging;
    shownRequester_ = RequesterFieldTexts();
}

// Dragging the window's border grows or shrinks the preview by as much; the panels follow.
void RequesterDesign::ResizeStep() {
    // Leaves out a minimized or maximized window, events before the first activation, and changes
    // of size that the editor makes itself.
    if (WindowState() != ui::WindowState::Normal || !IsSet(EditorReady) || IsSet(Arranging) || !preview_) return;
    Arranging = kTrue;
    const double px = System().TwipsPerPixelX();
    const double py = System().TwipsPerPixelY();
    ui::PictureBox& surface = preview_->Surface();
    const double w = std::max(surface.Width() + (Width() - static_cast<double>(ArrangedWidth)), 2 * px);
    // The preview grows and shrinks with the window. Below a short preview the field panel
    // keeps the window taller than the preview needs: shrinking first takes that room, and
    // the window keeps a height the user gave it, so that a border drag neither runs away
    // from the pointer nor fights it.
    const double arranged = ArrangedHeight;
    const double wanted = Height();
    // The height the panel needs beyond the preview. With an arranged height of 5600, a preview of
    // 1935 at the top and 15 twips a pixel, it is 5600 - 2985 = 2615.
    const double room = std::max(0.0, arranged - (surface.Top() + surface.Height() + 70 * py));
    double h = surface.Height();
    if (wanted > arranged) {
        h += wanted - arranged;
    } else if (wanted < arranged) {
        // Continuing that example, shrinking the window to 5000 leaves the preview alone, while
        // 2500 takes 3100 - 2615 = 485 off it.
        h -= std::max(0.0, arranged - wanted - room);
    }
    // Two pixels are the least, so a hard shrink cannot give the preview a zero or negative size.
    h = std::max(h, 2 * py);
    surface.Move(surface.Left(), surface.Top(), w, h);
    // The elements are scaled to the new surface before the panels are laid out around it.
    preview_->MyResize(0);
    ArrangeEditor();
    // ArrangeEditor sets the height it needs, which can be less than the user dragged to. The
    // user's height goes back, and ArrangedHeight with it, or the next step would count the
    // difference as another drag.
    if (wanted != arranged && Height() < wanted) {
        SetHeight(wanted);
        ArrangedHeight = static_cast<float>(Height());
    }
    Arranging = kFalse;
}

// ---- the lists

int RequesterDesign::ChosenType() const { return ComboTypes.ListIndex() < 0 ? 0 : ComboTypes.ListIndex() + 1; }

// Takes the number behind the last underscore, so "Combo_3" gives 3. Without a selected entry
// there is no index.
std::optional<int> RequesterDesign::ChosenIndex() const {
    const std::string& entry = ComboControls.Text();
    const size_t bar = entry.rfind('_');
    if (entry.empty() || bar == std::string::npos) return std::nullopt;
    return static_cast<int>(NumberValue(std::string_view(entry).substr(bar + 1)));
}

void RequesterDesign::FillElementList(int type) {
    ComboControls.Clear();
    const std::string name(ElementTypeName(type));
    if (name.empty() || !preview_) return;
    // The highest number is the count less one, so a type without elements gives -1 and the list
    // stays empty.
    for (int n = 0; n <= preview_->GetMaxNumber(type); ++n) ComboControls.AddItem(name + "_" + std::to_string(n));
}

void RequesterDesign::ChooseType() { FillElementList(ChosenType()); }

void RequesterDesign::ChooseElement() {
    // UpdateProperties selects an entry in code with FillingLists set; going on from there would
    // fetch the properties again and call back into it.
    if (IsSet(FillingLists) || ComboControls.Text().empty() || ChosenType() == 0 || !preview_) return;
    const auto index = ChosenIndex();
    if (!index) return;
    // GetProperties_ notifies the editor, and without this flag UpdateProperties would clear the
    // very list the user is choosing from.
    ChoosingElement = kTrue;
    // Set first, because GetProperties_ reads the element at the preview's current index.
    preview_->SetControlIndex(*index);
    preview_->GetProperties_(ChosenType());
    UpdateProperties();
    ChoosingElement = kFalse;
}

// ---- the fields

std::array<std::string, kPropertyFields> RequesterDesign::PropertyTexts(const RequesterElement& e) const {
    // Places and sizes are kept in twips but shown in pixels; ApplyProperties converts them back.
    const double px = System().TwipsPerPixelX();
    const double py = System().TwipsPerPixelY();
    return {e.Caption,
            e.Function,
            e.Default,
            PixelText(e.Left, px),
            PixelText(e.Top, py),
            PixelText(e.Width, px),
            PixelText(e.Height, py),
            e.Type,
            std::to_string(e.ID),
            e.ToolTip,
            e.Picture,
            std::to_string(e.Min),
            std::to_string(e.Max),
            e.Shortcut,
            std::to_string(e.ForeColor),
            std::to_string(e.BackColor),
            std::to_string(e.UseBackColor)};
}

std::vector<std::string> RequesterDesign::PropertyFieldTexts() const {
    std::vector<std::string> texts;
    // A field not yet loaded still takes its place as "", so two snapshots always have the same
    // length.
    for (int i = 0; i < kPropertyFields; ++i) texts.push_back(TextProperties.Exists(i) ? TextProperties[i].Text() : "");
    return texts;
}

std::vector<std::string> RequesterDesign::RequesterFieldTexts() const {
    std::vector<std::string> texts;
    for (int k = 0; k < kRequesterFields; ++k) texts.push_back(Text[k].Text());
    for (int i = 0; i < 4; ++i) texts.push_back(std::to_string(Check[i].Value()));
    return texts;
}

// Fills the fields from the shared DesignElement. The preview calls this through EditorNotify when
// a drag starts or ends and when an element's properties are fetched.
void RequesterDesign::UpdateProperties() {
    if (!preview_) return;
    const auto texts = PropertyTexts(app_.DesignElement);
    for (int i = 0; i < kPropertyFields; ++i) {
        if (TextProperties.Exists(i)) TextProperties[i].SetText(texts[static_cast<size_t>(i)]);
    }
    int32_t type = 0;
    int32_t index = -1;
    preview_->GetControlIndexAndType(type, index);
    if (!IsSet(ChoosingElement)) {
        FillingLists = kTrue;
        // The list counts from 0 and the types from 1, so type 3 selects entry 2; a type out of
        // range selects nothing.
        ComboTypes.SetListIndex(type >= 1 && type <= kElementTypeCount ? type - 1 : -1);
        FillElementList(type);
        // After a deletion the index is -1 and no element is selected.
        if (index >= 0 && index < ComboControls.ListCount()) ComboControls.SetListIndex(index);
        FillingLists = kFalse;
    }
    // Taken from the fields themselves after filling, so that only later typing differs from it.
    shownProperties_ = PropertyFieldTexts();
}

// Changes the preview only; nothing reaches the file until one of its save operations runs.
void RequesterDesign::ApplyRequesterFields() {
    RequesterGlobals g;
    g.Center = CheckFlag(Check[kCenter]);
    g.NoResize = CheckFlag(Check[kNoResize]);
    g.TypePosMix = CheckFlag(Check[kTypePosMix]);
    g.Stretch = CheckFlag(Check[kStretch]);
    g.Title = Text[kTitle].Text();
    g.File = Text[kFile].Text();
    g.Picture = Text[kRequesterPicture].Text();
    g.BackColor = FieldInt32(Text[kBackCol].Text());
    g.ForeColor = FieldInt32(Text[kForeCol].Text());
    preview_->SetGlobalValues(g);
}

void RequesterDesign::ApplyProperties() {
    const double px = System().TwipsPerPixelX();
    const double py = System().TwipsPerPixelY();
    auto field = [this](int i) { return TextProperties[i].Text(); };
    // A reference to the app's shared element, so members without a field, such as Deleted, keep
    // the values it came with.
    RequesterElement& d = app_.DesignElement;
    d.Caption = field(kCaption);
    d.Function = field(kFunction);
    d.Default = field(kDefault);
    // "20" at 15 twips a pixel becomes 300 twips.
    d.Left = NumberValue(field(kLeft)) * px;
    d.Top = NumberValue(field(kTop)) * py;
    d.Width = NumberValue(field(kWidth)) * px;
    d.Height = NumberValue(field(kHeight)) * py;
    d.Type = field(kType);
    d.ID = FieldInt16(field(kID));
    d.ToolTip = field(kToolTip);
    d.Picture = field(kPicture);
    d.Min = FieldInt32(field(kMin));
    d.Max = FieldInt32(field(kMax));
    d.Shortcut = field(kShortcut);
    d.ForeColor = FieldInt32(field(kForeColor));
    d.BackColor = FieldInt32(field(kBackColor));
    d.UseBackColor = FieldInt16(field(kUseBackColor));
    // Copies the shared element over the one at the preview's current type and index, then writes
    // the file and reads it back. With an index of -1 no element is changed, but the file is still
    // written.
    preview_->SaveProperties_();
}

// ---- the command buttons

void RequesterDesign::CommandClick(int index) {
    if (!preview_) return;
    // The counter rises only after a successful write, so comparing it later tells whether this
    // click saved anything.
    const int writesBefore = preview_->Writes();
    // Done for each button, so that a save includes the requester fields and a new arrangement
    // does not refill them with old values.
    ApplyRequesterFields();
    switch (index) {
        case kUpdateControl:
            ApplyProperties();
            // The save has read the file back, so the chosen combo is fetched again from the new
            // model.
            if (ComboTypes.Text() == "Combo") ChooseElement();
            break;
        case kSaveRequester: preview_->SaveRequester(); break;
        case kAdd:
            if (ChosenType() != 0) {
                preview_->AddControl(ChosenType());
                // Fills the list again so that it includes the new element.
                ChooseType();
            }
            break;
        case kDel:
            if (ChosenType() != 0) {
                if (const auto element = ChosenIndex()) {
                    // DeleteControl takes its element from the preview's current index, which may
                    // still name another one than the list shows. It leaves the index at -1.
                    preview_->SetControlIndex(*element);
                    preview_->DeleteControl(ChosenType());
                    ChooseType();
                }
            }
            break;
        case kSet: {
            const double px = System().TwipsPerPixelX();
            const double py = System().TwipsPerPixelY();
            // Sizes below 2 count as 2 pixels, the same least size as in ResizeStep.
            const double w = std::max(NumberValue(TextSize[0].Text()), 2.0) * px;
            const double h = std::max(NumberValue(TextSize[1].Text()), 2.0) * py;
            ui::PictureBox& surface = preview_->Surface();
            surface.Move(surface.Left(), surface.Top(), w, h);
            preview_->MyResize(0);
            // The window itself has not changed, so this step keeps the size just set and fits the
            // window and panels around it.
            ResizeStep();
            break;
        }
        case kSwitchPanel:
            ShowElementPanel = IsSet(ShowElementPanel) ? kFalse : kTrue;
            ResizeStep();
            break;
        default: break;
    }
    if (preview_->Writes() != writesBefore) {
        // The fields just written are saved; only what is typed from now on is not.
        shownRequester_ = RequesterFieldTexts();
        // Only Update Control writes the element's fields. After other saves, text typed there
        // still counts as unsaved.
        if (index == kUpdateControl) shownProperties_ = PropertyFieldTexts();
    }
    NoteWrites();
}

// ---- dialogs on a double-click

void RequesterDesign::PickFile(ui::TextBox& field, bool append) {
    // Keeps ResizeStep out while the dialog is open.
    Arranging = kTrue;
    int32_t flags = 4096;  // only an existing file
    int16_t save = 0;
    const std::string& directory = app_.Sides[static_cast<size_t>(app_.ActiveSide)].CurrentPath;
    const std::string chosen = ShowFileDialog(app_, this, "Select file", directory, ResolvePath(app_, field.Text()),
                                              "All Files (*.*)|*.*", "", flags, save);
    Arranging = kFalse;
    // Cancelling the dialog leaves the field as it was.
    if (chosen.empty()) return;
    const std::string path = ProgramRelativePath(app_, chosen);
    // Appending lets a file become an argument to what is already typed: "copy" becomes "copy
    // Zarvik:\a.txt".
    field.SetText(append ? field.Text() + " " + path : path);
}

void RequesterDesign::PickColour(ui::TextBox& field) {
    int32_t colour = FieldInt32(field.Text());
    Arranging = kTrue;
    // The colour goes in as the dialog's starting value and comes back as the choice; the field
    // changes only when one was made.
    const bool chosen = IsSet(ShowColorDialog(app_, this, colour));
    Arranging = kFalse;
    if (chosen) field.SetText(std::to_string(colour));
}

// ---- closing

void RequesterDesign::NoteWrites() {
    if (!preview_) return;
    // Composing again without a write would take unsaved changes into the comparison text, and
    // HasUnsavedEdits would miss them. The empty text marks the first call, which must fill it.
    if (preview_->Writes() == writes_ && !writtenForm_.empty()) return;
    writes_ = preview_->Writes();
    writtenForm_ = preview_->ComposeRequester();
}

bool RequesterDesign::HasUnsavedEdits() const {
    if (!preview_) return false;
    // The first two comparisons find text typed but not yet handed over. The third finds what has
    // reached the preview but not the file, such as an element that was dragged.
    return PropertyFieldTexts() != shownProperties_ || RequesterFieldTexts() != shownRequester_ ||
           preview_->ComposeRequester() != writtenForm_;
}

// The requester fields and, when they were edited, the element's fields are written.
bool RequesterDesign::SaveBeforeClosing() {
    // Asked before anything is saved, as writing can refill the fields and their snapshot.
    const bool elementEdited = PropertyFieldTexts() != shownProperties_;
    const int before = preview_->Writes();
    ApplyRequesterFields();
    if (elementEdited) {
        // This saves the whole requester, including the fields applied just above, so no second
        // save is needed.
        ApplyProperties();
    } else {
        preview_->SaveRequester();
    }
    // ApplyProperties returns nothing, so the write counter has to tell whether the file was
    // written.
    return preview_->Writes() != before;
}

void RequesterDesign::QueryClose(int& cancel, ui::UnloadMode mode) {
    if (mode != ui::UnloadMode::FormControlMenu || !HasUnsavedEdits()) return;
    const int answer = System().MsgBox(path_ + "\rThe requester has changes that are not saved.\rSave them ?",
                                       ui::mb::YesNoCancel | ui::mb::Question);
    // The form closes and the changes are dropped, as the user chose.
    if (answer == ui::mb::No) return;
    // Kept open when the changes could not be written, so that nothing is lost unasked.
    if (answer != ui::mb::Yes || !SaveBeforeClosing()) cancel = 1;
}

}  // namespace zarvik::requesters
