// Design mode: the requester control as the requester editor's preview. Elements are dragged
// with Shift held, and the editor reads and changes them through the design operations; every
// change is written to the file at once and read back, so that file and preview agree.
#include "app/app.h"
#include "platform/filesystem.h"
#include "requesters/requester_control.h"
#include "requesters/requester_writer.h"
#include "shared/paths.h"
#include "shared/strings.h"
#include "ui/window_system.h"

namespace zarvik::requesters {

namespace {

std::optional<ElementType> TypeOf(int32_t type) {
    if (type < 1 || type > kElementTypeCount) return std::nullopt;
    return static_cast<ElementType>(type);
}

bool IsVisible(ElementType type) { return type != ElementType::Geometry && type != ElementType::Variable; }

int32_t ColourValue(ui::Color c) { return static_cast<int32_t>(c); }
int32_t Rgb24(ui::Color c) { return static_cast<int32_t>(ui::ResolveColor(c) & 0xFFFFFFu); }

// Whether the file may be replaced without asking: it does not exist yet, or it is a
// requester file.
bool HoldsRequester(std::string_view target) {
    if (!platform::PathExists(target)) return true;
    const auto lines = ReadRequesterFileLines(target);
    return lines && !lines->empty() && EqualsNoCase(lines->front(), kRequesterHeader);
}

}  // namespace

std::string ControlRequester::ComposeRequester() const {
    RequesterWriterInput in;
    in.Title = window_ != nullptr ? window_->Caption() : std::string();
    in.WidthTwips = SurfaceWidthTwips();
    in.HeightTwips = SurfaceHeightTwips();
    in.TwipsPerPixelX = app_.Windows->TwipsPerPixelX();
    in.TwipsPerPixelY = app_.Windows->TwipsPerPixelY();
    in.BackColor = ColourValue(surface_->BackColor());
    in.ForeColor = ColourValue(surface_->ForeColor());
    in.TempDir = app_.Opt.TempDir;
    in.ResolvePath = [this](std::string_view path) { return ResolvePath(app_, path); };
    in.ComboItems = [this](int i) {
        const ui::ComboBox* c = Item(combo_, i);
        return c == nullptr ? std::vector<std::string>() : c->Items();
    };
    in.CheckValue = [this](int i) {
        const ui::CheckBox* c = Item(check_, i);
        return c == nullptr ? -1 : c->Value();
    };
    return requesters::ComposeRequester(Model, in);
}

// The file is replaced through a temporary file, so a failed write leaves the old one whole;
// a file that is not a requester (a user's text opened by mistake), or one that could not be
// read to its end (the editor holds only its first part), is replaced only when the user
// says so.
bool ControlRequester::SaveRequester() {
    const std::string path = Model.LoadedPath;
    if (path.empty()) return false;
    const std::string target = ResolvePath(app_, path);
    std::string doubt;
    if (!HoldsRequester(target)) {
        doubt = "This file is not a requester file.";
    } else if (readInPart_) {
        doubt = "This requester could not be read to its end: what follows the error would be lost.";
    }
    if (!doubt.empty()) {
        const int answer =
            app_.Windows->MsgBox(path + "\r" + doubt + "\rReplace it with the requester being edited ?",
                                 ui::mb::YesNo | ui::mb::Exclamation | ui::mb::DefaultButton2);
        if (answer != ui::mb::Yes) return false;
    }
    if (!platform::WriteWholeFile(target, ComposeRequester())) {
        app_.Windows->MsgBox(path + "\rError writing requester !", ui::mb::OKOnly | ui::mb::Critical);
        return false;
    }
    ++writes_;
    readInPart_ = false;
    return true;
}

bool ControlRequester::SaveAndReload() {
    if (!SaveRequester()) return false;
    const std::string path = Model.LoadedPath;
    Model.LoadedPath.clear();
    MyInitialize(path, kDesignHost);
    return true;
}

void ControlRequester::PrepareArrays() {
    if (Model.ButtonElements.empty()) Model.ResetForLoad();
}

void ControlRequester::DrawAllGeometry() {
    surface_->Draw.Cls();
    for (int i = 0; i < Model.NumGeometry; ++i) {
        const RequesterElement& e = Model.GeometryElements[static_cast<size_t>(i)];
        if (e.Deleted == 0) DrawGeometry(e);
    }
}

// The preview shows an element as it now stands, also when the file is not written.
void ControlRequester::Rebuild(ElementType type, int i) {
    if (type == ElementType::Geometry) {
        DrawAllGeometry();
    } else if (IsVisible(type)) {
        BuildElement(type, static_cast<int16_t>(i));
    }
}

void ControlRequester::SaveProperties_() {
    PrepareArrays();
    if (const auto type = TypeOf(Model.CurrentType)) {
        const int i = Model.CurrentIndex;
        if (i >= 0 && i < Model.Count(*type)) {
            Model.Elements(*type)[static_cast<size_t>(i)] = app_.DesignElement;
            Rebuild(*type, i);
        }
    }
    SaveAndReload();
}

int16_t ControlRequester::GetMaxNumber(int32_t type) const {
    const auto t = TypeOf(type);
    return t ? static_cast<int16_t>(Model.Count(*t) - 1) : int16_t{0};
}

void ControlRequester::DeleteControl(int32_t type) {
    PrepareArrays();
    if (const auto t = TypeOf(type)) {
        const int i = Model.CurrentIndex;
        if (i >= 0 && i < Model.Count(*t)) {
            Model.Elements(*t)[static_cast<size_t>(i)].Deleted = -1;
            if (ui::Control* c = ControlOf(*t, i)) c->SetVisible(false);
            if (*t == ElementType::Geometry) DrawAllGeometry();
        }
    }
    SaveAndReload();
    // The index now names the element that moved up into the deleted one's place; the edited
    // values belong to the deleted one and must not overwrite it.
    Model.CurrentIndex = -1;
}

void ControlRequester::GetProperties_(int32_t type) {
    Model.CurrentType = type;
    if (const auto t = TypeOf(type)) {
        const auto& elements = Model.Elements(*t);
        const int i = Model.CurrentIndex;
        if (i >= 0 && static_cast<size_t>(i) < elements.size()) app_.DesignElement = elements[static_cast<size_t>(i)];
    }
    NotifyEditor();
}

void ControlRequester::AddControl(int32_t type) {
    PrepareArrays();
    const auto t = TypeOf(type);
    if (t && IsVisible(*t)) {
        const int16_t index = Model.Count(*t);
        // The slot after the last element already holds the defaults and the geometry of
        // the element before it; the new one starts at the left edge.
        Model.Elements(*t)[static_cast<size_t>(index)].Left = 0;
        if (*t == ElementType::Combo) PrepareCombo(index, true);
        BuildElement(*t, index);
        Model.CompleteElement(*t);
    } else if (t == ElementType::Geometry) {
        const double px = app_.Windows->TwipsPerPixelX();
        const double py = app_.Windows->TwipsPerPixelY();
        RequesterElement e;
        e.Left = 1 * px;
        e.Top = 1 * py;
        e.Width = 30 * px;
        e.Height = 1 * py;
        e.Max = Model.DrawColor;
        if (Model.AddGeometry(e)) DrawGeometry(e);
    } else if (t == ElementType::Variable) {
        Model.CompleteElement(ElementType::Variable);
    }
    SaveAndReload();
}

RequesterGlobals ControlRequester::GetGlobalValues() const {
    RequesterGlobals g;
    g.Stretch = Model.StretchBGPic;
    g.Center = Model.CenterUnderMouse;
    g.NoResize = Model.NoResize;
    g.TypePosMix = IsSet(Model.NoTypePosMix) ? kFalse : kTrue;
    g.Title = window_ != nullptr ? window_->Caption() : std::string();
    g.File = Model.StateFile;
    g.Picture = Model.BGPicturePath;
    // System colours are shown as the colour they stand for, so that a field taken back
    // unchanged does not turn them into a near-black value.
    g.BackColor = Rgb24(surface_->BackColor());
    g.ForeColor = Rgb24(surface_->ForeColor());
    return g;
}

void ControlRequester::SetGlobalValues(const RequesterGlobals& g) {
    Model.StretchBGPic = g.Stretch;
    Model.CenterUnderMouse = g.Center;
    Model.NoResize = g.NoResize;
    Model.NoTypePosMix = IsSet(g.TypePosMix) ? kFalse : kTrue;
    if (window_ != nullptr) window_->SetCaption(g.Title);
    Model.StateFile = g.File;
    Model.BGPicturePath = g.Picture;
    const int32_t back = g.BackColor & 0xFFFFFF;
    if (back != Rgb24(surface_->BackColor())) {
        surface_->SetBackColor(static_cast<ui::Color>(back));
        Model.HasBackColor = kTrue;
    }
    surface_->SetForeColor(static_cast<ui::Color>(g.ForeColor & 0xFFFFFF));
}

ui::Control* ControlRequester::ControlOf(ElementType type, int i) const {
    switch (type) {
        case ElementType::Button: return Item(command_, i);
        case ElementType::Check: return Item(check_, i);
        case ElementType::Label: return Item(label_, i);
        case ElementType::Text: return Item(text_, i);
        case ElementType::Combo: return Item(combo_, i);
        case ElementType::Geometry:
        case ElementType::Variable: break;
    }
    return nullptr;
}

void ControlRequester::NotifyEditor() {
    if (IsSet(Model.DesignMode) && EditorNotify) EditorNotify();
}

// ---- dragging

void ControlRequester::DesignMouseDown(ElementType type, int i, int button, int shift, double x, double y) {
    // Shift alone: with Ctrl or Alt as well the press is the element's own.
    if (!IsSet(Model.DesignMode) || shift != ui::kShiftMask) return;
    const ui::Control* c = ControlOf(type, i);
    if (c == nullptr || i >= Model.Count(type)) return;
    app_.DesignElement = Model.Elements(type)[static_cast<size_t>(i)];
    ResizeDrag = button == ui::kRightButton ? kTrue : kFalse;
    Dragging = kTrue;
    Model.CurrentIndex = i;
    Model.CurrentType = static_cast<int32_t>(type);
    DragStartX = static_cast<float>(x);
    DragStartY = static_cast<float>(y);
    DragStartWidth = static_cast<float>(c->Width());
    DragStartHeight = static_cast<float>(c->Height());
    NotifyEditor();
}

void ControlRequester::DesignMouseMove(ElementType type, double x, double y) {
    if (!IsSet(Dragging) || Model.CurrentType != static_cast<int32_t>(type)) return;
    if (ui::Control* c = ControlOf(type, Model.CurrentIndex)) DragElement(*c, x, y);
}

void ControlRequester::DesignMouseUp(ElementType type, double x, double y) {
    if (!IsSet(Dragging) || Model.CurrentType != static_cast<int32_t>(type)) return;
    Dragging = kFalse;
    if (ui::Control* c = ControlOf(type, Model.CurrentIndex)) DragElement(*c, x, y);
}

// x and y are twips from the control's top-left corner as it stands now. The grabbed point
// stays under the pointer; a resize keeps the offset at which the element was grabbed.
void ControlRequester::DragElement(ui::Control& c, double x, double y) {
    if (IsSet(ResizeDrag)) {
        const float width = static_cast<float>(x) + DragStartWidth - DragStartX;
        const float height = static_cast<float>(y) + DragStartHeight - DragStartY;
        if (width > 0 && height > 0) {
            c.SetWidth(width);
            c.SetHeight(height);
        }
    } else {
        c.Move(c.Left() + x - static_cast<double>(DragStartX), c.Top() + y - static_cast<double>(DragStartY));
    }
    if (IsSet(Dragging)) return;
    const auto type = static_cast<ElementType>(Model.CurrentType);
    const int i = Model.CurrentIndex;
    if (i < 0 || i >= Model.Count(type)) return;
    RequesterElement& e = Model.Elements(type)[static_cast<size_t>(i)];
    e.Left = c.Left();
    e.Top = c.Top();
    e.Width = c.Width();
    e.Height = c.Height();
    app_.DesignElement = e;
    NotifyEditor();
}

}  // namespace zarvik::requesters
