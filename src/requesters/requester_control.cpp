/*
 * Builds a requester's controls on a picture surface and keeps them in step with the model.
 * MyInitialize clears the last load, then hands the model and this object to the line reader,
 * which calls back into the hooks here to size, colour, draw and build while it reads. The
 * builders take an element from the model and put it on the control of the same index, which
 * Ensure makes on demand and keeps for later loads. Index and type therefore tie model and
 * controls together, and the element must be in the model before its builder runs. Model flags are
 * 0 or -1.
 */
#include "requesters/requester_control.h"

#include <cmath>

#include "app/app.h"
#include "platform/environment.h"
#include "requesters/requester_numbers.h"
#include "shared/debuglog.h"
#include "shared/form_placement.h"
#include "shared/mouse.h"
#include "shared/paths.h"
#include "shared/strings.h"
#include "ui/window_system.h"

namespace zarvik::requesters {

namespace {

// ApplySize raises both window dimensions to at least this, so a zero or negative size still gives
// a window.
constexpr double kMinWindowTwips = 100;
constexpr double kComboHeight = 315;  // twips

// Only the low 24 bits count: a stored -1 becomes FFFFFF, and whatever stands in the top byte is
// dropped.
ui::Color ToColor(int32_t colour) { return static_cast<ui::Color>(colour) & 0xFFFFFFu; }

// The values go to the control unconverted, so the element must already hold them in the surface's
// own units.
void Place(ui::Control& c, const RequesterElement& e) { c.Move(e.Left, e.Top, e.Width, e.Height); }

// Text is the fallback for a type not tested here. Ensure asks only in its branch for controls
// other than combo boxes, so a combo box never ends up as Text.
template <class T>
constexpr ElementType DraggedType() {
    if constexpr (std::is_same_v<T, ui::CommandButton>) return ElementType::Button;
    if constexpr (std::is_same_v<T, ui::CheckBox>) return ElementType::Check;
    if constexpr (std::is_same_v<T, ui::Label>) return ElementType::Label;
    return ElementType::Text;
}

}  // namespace

// The surface has to exist before the first Ensure, which uses it as the container of each
// control. It stays hidden until a load has ended in success or failure.
ControlRequester::ControlRequester(App& app, ui::Form& host, ui::Form* window, ui::Control* container)
    : app_(app), host_(host), window_(window) {
    surface_ = std::make_unique<ui::PictureBox>(host_, "ControlRequester");
    surface_->SetContainer(container);
    surface_->SetBorderStyle(0);
    surface_->SetAutoRedraw(true);
    surface_->SetVisible(false);
    // The surface is measured in the host's units, so twips are divided first: at 15 twips per
    // unit this is 209 by 105.
    surface_->Move(0, 0, 3135 / surface_->TwipsPerUnitX(), 1575 / surface_->TwipsPerUnitY());
    Announce(*surface_);
    Model.ScaleX = static_cast<float>(app_.Windows->TwipsPerPixelX());
    Model.ScaleY = static_cast<float>(app_.Windows->TwipsPerPixelY());
    // Item 0 of the button and combo arrays is shown from the start, the others are not.
    ui::CommandButton& cancel = Ensure(command_, 0);
    cancel.SetCaption("&Cancel");
    cancel.Move(600, 1200, 1455, 375);
    cancel.SetVisible(true);
    Ensure(label_, 0).SetTransparent(true);
    Ensure(text_, 0);
    Ensure(check_, 0);
    ui::ComboBox& combo = Ensure(combo_, 0);
    combo.SetText("Combo1");
    combo.SetVisible(true);
}

ControlRequester::~ControlRequester() {
    // The controls go before the surface that holds them.
    command_.clear();
    label_.clear();
    text_.clear();
    check_.clear();
    combo_.clear();
}

// A host without a peer is passed over without an error.
void ControlRequester::Announce(ui::Control& c) {
    if (ui::FormPeer* peer = host_.Peer()) peer->ControlCreated(c);
}

// Returns item i and creates it if its slot is empty. Growing the array leaves the slots in
// between null, so asking for item 4 of an empty array makes five slots and one control. Growth
// moves only the pointers, so references to controls stay good. The handlers capture i and are
// attached just once, at creation, so a control must never move to another index. A negative i is
// not allowed.
template <class T>
T& ControlRequester::Ensure(std::vector<std::unique_ptr<T>>& items, int i) {
    if (i >= static_cast<int>(items.size())) items.resize(static_cast<size_t>(i) + 1);
    auto& slot = items[static_cast<size_t>(i)];
    if (!slot) {
        slot = std::make_unique<T>(host_, "ControlRequester");
        slot->SetContainer(surface_.get());
        slot->SetVisible(false);
        Announce(*slot);
        if constexpr (std::is_same_v<T, ui::CommandButton>) {
            slot->Click = [this, i] { CommandClick(i); };
        }
        if constexpr (std::is_same_v<T, ui::CheckBox>) slot->Click = [this, i] { CheckClick(i); };
        if constexpr (std::is_same_v<T, ui::TextBox>) {
            // Stays -1 until ReleaseRequesterFocus sets it back to 0.
            slot->GotFocus = [this] { app_.RequesterHasFocus = -1; };
            slot->KeyDown = [this, i](int& key, int shift) { TextKeyDown(i, key, shift); };
            slot->DblClick = [this, i] { TextDblClick(i); };
            slot->LostFocus = [this, i] { ClampText(i); };
        }
        if constexpr (std::is_same_v<T, ui::ComboBox>) {
            // A combo box has the height its font gives it; the requester never sets one.
            slot->SetHeight(kComboHeight);
            slot->GotFocus = [this] { app_.RequesterHasFocus = -1; };
        } else {
            // Every other kind can be dragged in design mode.
            constexpr ElementType type = DraggedType<T>();
            // Only the press passes the item's index; the move and the release pass the type
            // alone, so they rely on what the press recorded.
            slot->MouseDown = [this, i](int button, int shift, double x, double y) {
                DesignMouseDown(type, i, button, shift, x, y);
            };
            slot->MouseMove = [this](int, int, double x, double y) { DesignMouseMove(type, x, y); };
            slot->MouseUp = [this](int, int, double x, double y) { DesignMouseUp(type, x, y); };
        }
    }
    return *slot;
}

// Item gives null for an index out of range and also for a slot that Ensure left empty, so both
// count as absent.
bool ControlRequester::Has(ElementType type, int i) const {
    switch (type) {
        case ElementType::Button: return Item(command_, i) != nullptr;
        case ElementType::Label: return Item(label_, i) != nullptr;
        case ElementType::Text: return Item(text_, i) != nullptr;
        case ElementType::Check: return Item(check_, i) != nullptr;
        case ElementType::Combo: return Item(combo_, i) != nullptr;
        case ElementType::Geometry:
        case ElementType::Variable: break;
    }
    return false;
}

double ControlRequester::SurfaceWidthTwips() const { return surface_->Width() * surface_->TwipsPerUnitX(); }
double ControlRequester::SurfaceHeightTwips() const { return surface_->Height() * surface_->TwipsPerUnitY(); }

// Loads the file at path, with index choosing the kind of host. A path equal to LoadedPath returns
// at once, whatever the index and even if that load failed, because LoadedPath is set before
// anything is read. To read the same file again, LoadedPath has to be changed first.
void ControlRequester::MyInitialize(const std::string& path, int16_t index) {
    RequesterModel& m = Model;
    if (path == m.LoadedPath) return;
    m.FormHosted = 0;
    m.StretchBGPic = 0;
    m.DesignMode = 0;
    ResizeDrag = 0;
    m.NoResize = 0;
    // The modal window and the editor both count as form-hosted, and the editor is in design mode
    // as well. A bank cell gets neither flag and is treated as embedded.
    if (index == kModalHost || index == kDesignHost) m.FormHosted = -1;
    if (index == kDesignHost) m.DesignMode = -1;
    m.ClearComboLists = -1;
    // The real index is stored only at the end of a successful load, so a failed one leaves this
    // value.
    m.HostIndex = -99;
    m.LoadedPath = path;
    m.NoTypePosMix = -1;
    m.LastTop = m.LastLeft = m.LastWidth = m.LastHeight = 0;
    if (app_.Opt.TestMode == 1) {
        DebugLog(app_, "Requester called:" + path, 0);
        DebugLog(app_, "", 3);
    }
    // LoadedPath is already set here, so the editor can still save to a path that has no file yet.
    if (!IsSet(FileExists(app_, path))) {
        m.Valid = 0;
        // The editor on a file still to be made shows no element it does not have.
        if (IsSet(m.DesignMode)) HideElementControls();
        return;
    }
    // Must come before the reading: the hooks draw and build during it, and clearing afterwards
    // would wipe their work.
    PrepareForLoad();
    readInPart_ = false;
    const auto lines = ReadRequesterFileLines(ResolvePath(app_, path));
    if (!lines) {
        Failed();
        return;
    }
    const RequesterReadResult result = ReadRequesterLines(m, *lines, *this, StandardRequesterPaths(app_));
    // Only a refused header is reported with a message here. Any other bad status sets
    // readInPart_, since the model then holds just the part before the error.
    if (result.Status == RequesterReadStatus::HeaderRefused) {
        app_.Windows->MsgBox(HeaderErrorMessage(path, 0, result.Line), ui::mb::OKOnly);
        Failed();
        return;
    }
    if (result.Status != RequesterReadStatus::Ok) {
        readInPart_ = true;
        Failed();
        return;
    }
    // Placed only after reading, because the file decides both the window's size and
    // CenterUnderMouse. Without the mouse, the point is the middle of the main window, or of the
    // screen if there is none: left 3000 and width 9000 give x = 7500.
    if (IsSet(m.FormHosted) && window_ != nullptr) {
        int32_t x = 0;
        int32_t y = 0;
        if (IsSet(m.CenterUnderMouse)) {
            CursorPosTwips(*app_.Windows, x, y);
        } else if (app_.MainForm != nullptr) {
            const ui::Form& main = *app_.MainForm;
            x = static_cast<int32_t>(std::lround(main.Left() + main.Width() / 2));
            y = static_cast<int32_t>(std::lround(main.Top() + main.Height() / 2));
        } else {
            x = static_cast<int32_t>(std::lround(app_.Windows->ScreenWidth() / 2));
            y = static_cast<int32_t>(std::lround(app_.Windows->ScreenHeight() / 2));
        }
        PlaceForm(app_, *window_, x, y);
    }
    // The order matters: with no buttons in the file RemoveSurplus hides item 0, and
    // PlaceCancelButton then shows it again for a modal window. The saved state comes after that,
    // when the controls it fills are built and trimmed.
    RemoveSurplus();
    m.Loading = 0;
    PlaceCancelButton();
    LoadSaveState(true);
    m.Valid = -1;
    m.HostIndex = index;
    surface_->SetVisible(true);
    surface_->Refresh();
}

void ControlRequester::PrepareForLoad() {
    RequesterModel& m = Model;
    if (window_ != nullptr && IsSet(m.FormHosted)) window_->Draw.Cls();
    surface_->Draw.Cls();
    surface_->SetPicture("");
    surface_->SetStretchPicture(false);
    m.ResetForLoad();
    // MyResize divides by these, so a file that gives no size still has a base to scale from.
    m.PrevWidth = static_cast<int32_t>(std::lround(SurfaceWidthTwips()));
    m.PrevHeight = static_cast<int32_t>(std::lround(SurfaceHeightTwips()));
    m.StampPath = m.LoadedPath;
    m.BGPicturePath.clear();
    m.CenterUnderMouse = 0;
    m.Loading = -1;
}

// Items left from a larger earlier load of the same control, and the combo box of a
// COMBOBOX block that was never closed, go; an array without elements is hidden whole.
void ControlRequester::RemoveSurplus() {
    // After a load with five labels, a file with three destroys items 3 and 4, while a file with
    // none hides all five and keeps them. Keeping them matters for the buttons, where
    // PlaceCancelButton still needs item 0.
    auto trim = [](auto& items, int16_t count) {
        if (count == 0) {
            for (auto& item : items)
                if (item) item->SetVisible(false);
        } else if (items.size() > static_cast<size_t>(count)) {
            items.resize(static_cast<size_t>(count));
        }
    };
    trim(command_, Model.NumButtons);
    trim(label_, Model.NumLabels);
    trim(check_, Model.NumChecks);
    trim(text_, Model.NumTexts);
    trim(combo_, Model.NumCombos);
}

// Hidden controls stay in their arrays, so the next load reuses them through Ensure.
void ControlRequester::HideElementControls() {
    auto hide = [](auto& items) {
        for (auto& item : items)
            if (item) item->SetVisible(false);
    };
    hide(command_);
    hide(label_);
    hide(check_);
    hide(text_);
    hide(combo_);
}

// A refused or broken file leaves a control that shows none of its elements and counts as
// not loaded; the modal window keeps its Cancel button, so that it can still be left.
void ControlRequester::Failed() {
    Model.Loading = 0;
    Model.Valid = 0;
    HideElementControls();
    if (IsSet(Model.FormHosted) && !IsSet(Model.DesignMode)) {
        ui::CommandButton& cancel = Ensure(command_, 0);
        // Item 0 may already carry the caption of the broken file's first button, so it is set
        // again.
        cancel.SetCaption("&Cancel");
        cancel.SetVisible(true);
        PlaceCancelButton();
    }
    surface_->SetVisible(true);
}

void ControlRequester::PlaceCancelButton() {
    ui::CommandButton* cancel = Item(command_, 0);
    if (cancel == nullptr) return;
    if (!IsSet(Model.FormHosted)) {
        // An embedded requester never shows its first button.
        cancel->SetVisible(false);
        return;
    }
    // A modal requester without a button of its own would leave no way out of the window.
    if (Model.NumButtons == 0 && !IsSet(Model.DesignMode)) cancel->SetVisible(true);
    // The editor's preview is the requester's whole area; the modal window is not shown then.
    if (window_ == nullptr && !IsSet(Model.DesignMode)) return;
    const bool design = IsSet(Model.DesignMode);
    const double innerWidth = design ? SurfaceWidthTwips() : window_->ScaleWidth();
    const double innerHeight = design ? SurfaceHeightTwips() : window_->ScaleHeight();
    // Pulls the button back inside when it sticks out below or to the right: top 1200 and height
    // 375 in an area 1400 high give a top of 1025.
    if (cancel->Top() + cancel->Height() > innerHeight) cancel->SetTop(innerHeight - cancel->Height());
    if (cancel->Left() + cancel->Width() > innerWidth) cancel->SetLeft(innerWidth - cancel->Width());
}

// ---- statements of the file

void ControlRequester::MyResize(int level) {
    RequesterModel& m = Model;
    // Without an earlier size there is no ratio to form, so nothing is cleared or scaled.
    if (m.PrevWidth == 0 || m.PrevHeight == 0) return;
    surface_->Draw.Cls();
    const double width = SurfaceWidthTwips();
    const double height = SurfaceHeightTwips();
    // Going from 3000 to 4500 twips gives 1.5, which takes a Left of 600 to 900. With NoResize
    // both ratios are 1 and the lines are merely drawn again.
    const double rx = IsSet(m.NoResize) ? 1.0 : width / m.PrevWidth;
    const double ry = IsSet(m.NoResize) ? 1.0 : height / m.PrevHeight;
    // Stored even under NoResize, so a later call scales only by the change since this one.
    m.PrevWidth = static_cast<int32_t>(std::lround(width));
    m.PrevHeight = static_cast<int32_t>(std::lround(height));
    if (level <= 0) {
        auto scale = [&](auto& items, bool keepHeight) {
            for (auto& item : items) {
                if (!item) continue;
                item->SetTop(item->Top() * ry);
                item->SetWidth(item->Width() * rx);
                if (!keepHeight) item->SetHeight(item->Height() * ry);
                item->SetLeft(item->Left() * rx);
            }
        };
        scale(command_, false);
        scale(label_, false);
        scale(check_, false);
        scale(text_, false);
        scale(combo_, true);
        // The elements follow their controls, so that the requester is written as it shows.
        for (const ElementType type : {ElementType::Button, ElementType::Label, ElementType::Check,
                                       ElementType::Text, ElementType::Combo}) {
            auto& elements = m.Elements(type);
            for (int i = 0; i < m.Count(type) && static_cast<size_t>(i) < elements.size(); ++i) {
                RequesterElement& e = elements[static_cast<size_t>(i)];
                e.Top *= ry;
                e.Width *= rx;
                if (type != ElementType::Combo) e.Height *= ry;
                e.Left *= rx;
            }
        }
    }
    // Runs at every level, because the Cls above has erased the lines.
    for (int i = 0; i < m.NumGeometry && static_cast<size_t>(i) < m.GeometryElements.size(); ++i) {
        RequesterElement& e = m.GeometryElements[static_cast<size_t>(i)];
        e.Left *= rx;
        e.Width *= rx;
        e.Top *= ry;
        e.Height *= ry;
        DrawGeometry(e);
    }
}

void ControlRequester::SetTitle(const std::string& title) {
    if (window_ != nullptr) window_->SetCaption(title);
}

// Turns the file's pixel size into twips and sets the scale. A form-hosted requester resizes
// window and surface to fit the file. An embedded one keeps its surface and fits the scale to it:
// 3000 twips for a width of 200 gives 15, for a width of 400 gives 7.5.
void ControlRequester::ApplySize(RequesterModel& m, int16_t width, int16_t height) {
    const double tppX = app_.Windows->TwipsPerPixelX();
    const double tppY = app_.Windows->TwipsPerPixelY();
    if (IsSet(m.FormHosted)) {
        double w = width;
        double h = height;
        if (!IsSet(m.DesignMode)) {
            // The caption is looked at now, so a title set later does not change the size. At 15
            // twips per pixel, 200 by 100 with a caption becomes 207 by 125 pixels, or 3105 by
            // 1875 twips; in design mode it stays 3000 by 1500.
            const bool titled = window_ != nullptr && !window_->Caption().empty();
            w += titled ? 7 : 3;
            h += titled ? 25 : 3;
        }
        w = std::max(w * tppX, kMinWindowTwips);
        h = std::max(h * tppY, kMinWindowTwips);
        if (window_ != nullptr) {
            window_->SetWidth(w);
            window_->SetHeight(h);
        }
        surface_->Move(0, 0, w / surface_->TwipsPerUnitX(), h / surface_->TwipsPerUnitY());
        m.ScaleX = static_cast<float>(tppX);
        m.ScaleY = static_cast<float>(tppY);
    } else if (IsSet(m.NoResize)) {
        m.ScaleX = static_cast<float>(tppX);
        m.ScaleY = static_cast<float>(tppY);
    } else if (width != 0 && height != 0) {
        // A zero size gives no scale: the requester keeps the one it had.
        m.ScaleX = static_cast<float>(SurfaceWidthTwips() / width);
        m.ScaleY = static_cast<float>(SurfaceHeightTwips() / height);
    }
    // Taken after any move of the surface, so that MyResize does not count the file's own sizing
    // as a change.
    m.PrevWidth = static_cast<int32_t>(std::lround(SurfaceWidthTwips()));
    m.PrevHeight = static_cast<int32_t>(std::lround(SurfaceHeightTwips()));
}

void ControlRequester::SetBackColor(int32_t colour) { surface_->SetBackColor(ToColor(colour)); }

void ControlRequester::SetForeColor(int32_t colour) { surface_->SetForeColor(ToColor(colour)); }

// A geometry element carries its colour in Max and its kind in Min; any kind other than
// kGeometryRectangle is drawn as a line.
void ControlRequester::DrawGeometry(const RequesterElement& e) {
    surface_->Draw.Line(e.Left, e.Top, e.Width, e.Height, ToColor(e.Max), e.Min == kGeometryRectangle);
}

std::string ControlRequester::FindPicture(const std::string& name) {
    if (IsSet(FileExists(app_, name))) return name;
    const std::string inProgram = JoinPath(platform::ProgramDirectory(), name);
    return IsSet(FileExists(app_, inProgram)) ? inProgram : std::string();
}

// A picture found in neither place leaves the surface and BGPicturePath as they are. BGPicturePath
// keeps the name as found, and only the surface gets the resolved path.
void ControlRequester::ShowBackgroundPicture(RequesterModel& m, const std::string& name) {
    const std::string found = FindPicture(name);
    if (found.empty()) return;
    m.BGPicturePath = found;
    if (IsSet(m.StretchBGPic)) surface_->Draw.Cls();  // the stretched picture covers what was drawn
    surface_->SetStretchPicture(IsSet(m.StretchBGPic));
    surface_->SetPicture(ResolvePath(app_, found));
}

// Creates the combo box ahead of its element, so items can be added before BuildCombo runs.
void ControlRequester::PrepareCombo(int16_t index, bool clearList) {
    ui::ComboBox& combo = Ensure(combo_, index);
    if (clearList) combo.Clear();
}

void ControlRequester::AddComboItem(int16_t index, const std::string& item) { Ensure(combo_, index).AddItem(item); }

void ControlRequester::BuildElement(ElementType type, int16_t index) {
    switch (type) {
        case ElementType::Button: BuildButton(index); break;
        case ElementType::Label: BuildLabel(index); break;
        case ElementType::Text: BuildText(index); break;
        case ElementType::Check: BuildCheck(index); break;
        case ElementType::Combo: BuildCombo(index); break;
        // Neither has a control; geometry reaches the surface through DrawGeometry.
        case ElementType::Geometry:
        case ElementType::Variable: break;
    }
}

// ---- building routines

void ControlRequester::BuildButton(int i) {
    // The index is not checked, here or in the other builders: the element must already be in the
    // model.
    const RequesterElement& e = Model.ButtonElements[static_cast<size_t>(i)];
    ui::CommandButton& b = Ensure(command_, i);
    Place(b, e);
    b.SetCaption(UpperCase(e.Type) == "CYCLE" ? CycleItemText(e.Caption, e.Default, true) : e.Caption);
    b.SetBackColor(ToColor(e.BackColor));
    b.SetVisible(true);
    b.SetToolTipText(e.ToolTip);
    if (e.Picture.empty()) {
        // The control may be left from an earlier load, so an element without a picture has to
        // clear the old one.
        b.SetPicture("");
    } else if (const std::string found = FindPicture(e.Picture); !found.empty()) {
        b.SetPicture(ResolvePath(app_, found));
    }
}

void ControlRequester::BuildLabel(int i) {
    const RequesterElement& e = Model.LabelElements[static_cast<size_t>(i)];
    ui::Label& l = Ensure(label_, i);
    Place(l, e);
    l.SetCaption(e.Caption);
    l.SetToolTipText(e.ToolTip);
    // Only exactly 1 makes the label opaque; a -1 would leave it transparent.
    l.SetTransparent(e.UseBackColor != 1);
    if (e.UseBackColor == 1) l.SetBackColor(ToColor(e.BackColor));
    l.SetForeColor(ToColor(e.ForeColor));
    l.SetVisible(true);
}

void ControlRequester::BuildText(int i) {
    const RequesterElement& e = Model.TextElements[static_cast<size_t>(i)];
    ui::TextBox& t = Ensure(text_, i);
    Place(t, e);
    t.SetText(e.Caption);
    t.SetToolTipText(e.ToolTip);
    t.SetVisible(true);
}

void ControlRequester::BuildCheck(int i) {
    const RequesterElement& e = Model.CheckElements[static_cast<size_t>(i)];
    ui::CheckBox& c = Ensure(check_, i);
    Place(c, e);
    c.SetCaption(e.Caption);
    // Anything but unticked, ticked or greyed is read as unticked.
    const auto value = RoundToInt16(NumberValue(e.Default));
    // A default of "2" gives 2, while "7", or a number that RoundToInt16 has no value for, gives
    // 0.
    c.SetValue(value && *value >= 0 && *value <= 2 ? *value : 0);
    c.SetToolTipText(e.ToolTip);
    c.SetBackColor(ToColor(e.BackColor));
    c.SetForeColor(ToColor(e.ForeColor));
    c.SetVisible(true);
}

void ControlRequester::BuildCombo(int i) {
    const RequesterElement& e = Model.ComboElements[static_cast<size_t>(i)];
    ui::ComboBox& c = Ensure(combo_, i);
    // Only the position is passed, as the height belongs to the font. The list is left as
    // AddComboItem filled it.
    c.Move(e.Left, e.Top);
    c.SetWidth(e.Width);
    c.SetText(e.Default);
    c.SetBackColor(ToColor(e.BackColor));
    c.SetForeColor(ToColor(e.ForeColor));
    c.SetToolTipText(e.ToolTip);
    c.SetVisible(true);
}

void ReleaseRequesterFocus(App& app) { app.RequesterHasFocus = 0; }

}  // namespace zarvik::requesters
