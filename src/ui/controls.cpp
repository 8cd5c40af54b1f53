/*
 * Holds the state of the window controls and turns changes to it into repaint marks and events. A
 * setter stores the value and calls Changed, which collects dirty bits and tells the form's peer
 * at the first one; with no peer, only the value is kept. Events go through the Fire methods to
 * the control's own handler or, failing that, to its control array's. User input comes in through
 * the User methods, which hold an InputPass while handlers run, and keys pass the form's routing
 * before a control edits itself. Drawing surfaces record operations in a list, and timers report
 * each change of their settings to the window system.
 */
#include "ui/controls.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "ui/text_util.h"
#include "ui/window_system.h"

namespace zarvik::ui {

// ---------------------------------------------------------------- colours

Color ResolveColor(Color c) {
    // With the top bit clear the value is a plain colour, and the mask drops the byte above its 24
    // bits. With it set, the low byte is an index into the system colours: 0x8000000D gives the
    // highlight, RGB(0, 120, 215). An index not listed gives the grey of a button face.
    if ((c & 0x80000000u) == 0) return c & 0x00FFFFFFu;
    switch (c & 0xFF) {
        case 0x00: return RGB(200, 200, 200);  // scroll bar
        case 0x01: return RGB(0, 0, 0);        // desktop
        case 0x02: return RGB(153, 180, 209);  // active caption
        case 0x03: return RGB(191, 205, 219);  // inactive caption
        case 0x04: return RGB(240, 240, 240);  // menu
        case 0x05: return RGB(255, 255, 255);  // window
        case 0x06: return RGB(100, 100, 100);  // window frame
        case 0x07: return RGB(0, 0, 0);        // menu text
        case 0x08: return RGB(0, 0, 0);        // window text
        case 0x09: return RGB(0, 0, 0);        // caption text
        case 0x0A: return RGB(180, 180, 180);  // active border
        case 0x0D: return RGB(0, 120, 215);    // highlight
        case 0x0E: return RGB(255, 255, 255);  // highlight text
        case 0x0F: return RGB(240, 240, 240);  // button face
        case 0x10: return RGB(160, 160, 160);  // button shadow
        case 0x11: return RGB(109, 109, 109);  // grey text
        case 0x12: return RGB(0, 0, 0);        // button text
        case 0x14: return RGB(255, 255, 255);  // button highlight
        case 0x17: return RGB(0, 0, 0);        // tool-tip text
        case 0x18: return RGB(255, 255, 225);  // tool-tip back
        default: return RGB(240, 240, 240);
    }
}

// ---------------------------------------------------------------- Control

Control::Control(Form& form, ControlKind kind, std::string name) : form_(&form), kind_(kind), name_(std::move(name)) {
    // A form is itself a control, and this base part is built before the form's own members exist,
    // so a form must not register with itself. The destructor makes the same exception, since the
    // form's members are gone by then.
    if (kind != ControlKind::Form) form.Register(this);
}

Control::~Control() {
    if (kind_ != ControlKind::Form && form_ != nullptr) form_->Unregister(this);
}

// Makes a caption that was only promised by SetCaptionFrom. It is const because it runs when the
// text is first wanted, which may be in a reader. The pointer is cleared before MakeText is
// called, so a nested call returns at once and the text is made once.
void Control::MakePendingText() const {
    if (pendingText_ == nullptr) return;
    const TextSource* source = std::exchange(pendingText_, nullptr);
    source->MakeText(text_);
}

// Without a peer nothing is marked. With one, the peer is told only when the bits go from zero to
// something; later changes just add bits, so a burst of changes costs one notice until the bits
// are cleared.
void Control::Changed(uint32_t bits) {
    FormPeer* p = form_->peer_;
    if (p == nullptr) return;
    if (dirty_ == 0) p->ControlChanged(*this);
    dirty_ |= bits;
}

// Writes the fields directly, so no change is marked and no event is raised; the name and the
// event handlers are not taken over. Overrides call this first and then copy the fields of their
// own class.
void Control::CopyPropertiesFrom(const Control& o) {
    container_ = o.container_;
    left_ = o.left_;
    top_ = o.top_;
    width_ = o.width_;
    height_ = o.height_;
    visible_ = o.visible_;
    enabled_ = o.enabled_;
    tabStop_ = o.tabStop_;
    oleDrop_ = o.oleDrop_;
    foreColor_ = o.foreColor_;
    backColor_ = o.backColor_;
    font_ = o.font_;
    // Taken through DisplayText and not from text_, because text_ is out of date while a caption
    // is pending.
    text_ = o.DisplayText();
    toolTip_ = o.toolTip_;
    tag_ = o.tag_;
    tabIndex_ = o.tabIndex_;
    mousePointer_ = o.mousePointer_;
}

void Control::SetContainer(Control* c) { Assign(container_, c, dirty::Container | dirty::Geometry); }

void Control::SetLeft(double v) { Assign(left_, v, dirty::Geometry); }
void Control::SetTop(double v) { Assign(top_, v, dirty::Geometry); }
void Control::SetWidth(double v) {
    if (v == width_) return;
    width_ = v;
    Changed(dirty::Geometry);
    // A form learns of its new size after the value is stored, so code that runs from SizeSet
    // already reads the new width.
    if (kind_ == ControlKind::Form) static_cast<Form*>(this)->SizeSet();
}
void Control::SetHeight(double v) {
    if (v == height_) return;
    height_ = v;
    Changed(dirty::Geometry);
    if (kind_ == ControlKind::Form) static_cast<Form*>(this)->SizeSet();
}
void Control::Move(double left, double top) {
    if (left == left_ && top == top_) return;
    left_ = left;
    top_ = top;
    Changed(dirty::Geometry);
}
// Sets place and size as one change. A form gets a single SizeSet here, where SetWidth followed by
// SetHeight would cause two, the first with the old height still in force. A move that leaves the
// size alone causes none.
void Control::Move(double left, double top, double width, double height) {
    bool sized = width != width_ || height != height_;
    if (!sized && left == left_ && top == top_) return;
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    Changed(dirty::Geometry);
    if (sized && kind_ == ControlKind::Form) static_cast<Form*>(this)->SizeSet();
}

void Control::SetVisible(bool v) {
    // A form is shown and hidden by the window system's rules and not by this flag, so the request
    // goes to Show or Hide, and visible_ is not written here.
    if (kind_ == ControlKind::Form) {
        if (v)
            static_cast<Form*>(this)->Show(false);
        else
            static_cast<Form*>(this)->Hide();
        return;
    }
    if (v == visible_) return;
    visible_ = v;
    Changed(dirty::Visible);
}
void Control::SetEnabled(bool v) {
    if (v == enabled_) return;
    enabled_ = v;
    Changed(dirty::Enabled);
    // For a timer, being enabled is what lets it run, so the window system has to look at it
    // again.
    if (kind_ == ControlKind::Timer) static_cast<Timer*>(this)->Reschedule();
}
void Control::SetForeColor(Color c) { Assign(foreColor_, c, dirty::Colors); }
void Control::SetBackColor(Color c) { Assign(backColor_, c, dirty::Colors); }
void Control::SetFont(const ui::Font& f) { Assign(font_, f, dirty::Font); }
void Control::SetFontName(std::string_view name) { Assign(font_.Name, name, dirty::Font); }
void Control::SetFontSize(double points) { Assign(font_.Size, points, dirty::Font); }
void Control::SetFontBold(bool v) { Assign(font_.Bold, v, dirty::Font); }
void Control::SetFontItalic(bool v) { Assign(font_.Italic, v, dirty::Font); }
void Control::SetFontUnderline(bool v) { Assign(font_.Underline, v, dirty::Font); }
void Control::SetToolTipText(std::string_view t) { Assign(toolTip_, t, dirty::ToolTip); }
void Control::SetMousePointer(int p) { Assign(mousePointer_, p, dirty::Pointer); }
void Control::SetOLEDropEnabled(bool v) { Assign(oleDrop_, v, dirty::Style); }

// Decided by the kind alone. Labels, frames, images, lines, shapes, menus and timers cannot take
// the focus, and SetFocus on them does nothing.
bool Control::CanFocus() const {
    switch (kind_) {
        case ControlKind::TextBox:
        case ControlKind::ListBox:
        case ControlKind::ComboBox:
        case ControlKind::CheckBox:
        case ControlKind::OptionButton:
        case ControlKind::CommandButton:
        case ControlKind::HScrollBar:
        case ControlKind::VScrollBar:
        case ControlKind::PictureBox: return true;
        default: return false;
    }
}

void Control::SetFocus() {
    // For a form, taking the focus means coming to the front.
    if (kind_ == ControlKind::Form) {
        form_->System().BringToFront(*form_);
        return;
    }
    if (!CanFocus()) return;
    form_->System().SetFocus(*this);
}

void Control::ZOrder(int) { Changed(dirty::ZOrder); }

void Control::Refresh() {
    if (kind_ == ControlKind::Form)
        form_->System().Refresh(*form_);
    else
        form_->System().RefreshControl(*this);
}

// How many twips one unit of this control's coordinates is worth, which depends on the container's
// scale mode: 15 in a pixel container at 15 twips per pixel, 1 in a twip container. A form's own
// place is in twips.
double Control::TwipsPerUnitX() const {
    if (kind_ == ControlKind::Form) return 1.0;
    // Frames have no scale mode, so the walk goes up through them to the first other container, or
    // to the form when there is none. What it stops at is cast to a PictureBox, so a container
    // must be a frame or a picture box.
    const Control* c = container_;
    while (c != nullptr && c->kind_ == ControlKind::Frame) c = c->container_;
    ScaleMode m = c == nullptr ? form_->ScaleMode() : static_cast<const PictureBox*>(c)->ScaleMode();
    return m == ScaleMode::Pixels ? form_->System().TwipsPerPixelX() : 1.0;
}
double Control::TwipsPerUnitY() const {
    if (kind_ == ControlKind::Form) return 1.0;
    const Control* c = container_;
    while (c != nullptr && c->kind_ == ControlKind::Frame) c = c->container_;
    ScaleMode m = c == nullptr ? form_->ScaleMode() : static_cast<const PictureBox*>(c)->ScaleMode();
    return m == ScaleMode::Pixels ? form_->System().TwipsPerPixelY() : 1.0;
}

// -- events

namespace {
// The control's own handler, else its array's handler with the element's index.
template <class... P, class... A>
void Raise(const Handler<P...>& own, Handler<int, P...> IndexedEvents::*member, ControlArrayBase* array, int index,
           A&&... args) {
    // The two handlers exclude each other: once the control has its own, the array's is not
    // called. With neither set, the event is dropped without a trace.
    if (own)
        own(std::forward<A>(args)...);
    else if (array != nullptr && array->*member)
        (array->*member)(index, std::forward<A>(args)...);
}
}  // namespace

void Control::FireClick() { Raise(Click, &IndexedEvents::Click, array_, index_); }
void Control::FireDblClick() { Raise(DblClick, &IndexedEvents::DblClick, array_, index_); }
void Control::FireChange() { Raise(Change, &IndexedEvents::Change, array_, index_); }
void Control::FireGotFocus() { Raise(GotFocus, &IndexedEvents::GotFocus, array_, index_); }
void Control::FireLostFocus() { Raise(LostFocus, &IndexedEvents::LostFocus, array_, index_); }
void Control::FireScroll() { Raise(Scroll, &IndexedEvents::Scroll, array_, index_); }
void Control::FireMouseDown(int button, int shift, double x, double y) {
    Raise(MouseDown, &IndexedEvents::MouseDown, array_, index_, button, shift, x, y);
}
void Control::FireMouseMove(int button, int shift, double x, double y) {
    Raise(MouseMove, &IndexedEvents::MouseMove, array_, index_, button, shift, x, y);
}
void Control::FireMouseUp(int button, int shift, double x, double y) {
    Raise(MouseUp, &IndexedEvents::MouseUp, array_, index_, button, shift, x, y);
}
// The key code travels by reference down to the handler, so a handler can change it or set it to
// 0, and UserKey goes on with the changed value. FireKeyPress works the same way with the
// character.
void Control::FireKeyDown(int& keyCode, int shift) {
    Raise(KeyDown, &IndexedEvents::KeyDown, array_, index_, keyCode, shift);
}
void Control::FireKeyUp(int& keyCode, int shift) {
    Raise(KeyUp, &IndexedEvents::KeyUp, array_, index_, keyCode, shift);
}
void Control::FireKeyPress(int& keyAscii) { Raise(KeyPress, &IndexedEvents::KeyPress, array_, index_, keyAscii); }
void Control::FireOLEDragDrop(const FileList& files, int button, int shift, double x, double y) {
    Raise(OLEDragDrop, &IndexedEvents::OLEDragDrop, array_, index_, files, button, shift, x, y);
}

void Control::FireDragOver(double x, double y, int state) {
    Raise(DragOver, &IndexedEvents::DragOver, array_, index_, x, y, state);
}

// -- user actions

void Control::UserClick() {
    // The pass lives until the handler has returned. Passes nest: UserKey holds one when it calls
    // UserClick, which opens another.
    InputPass pass(form_->System());
    FireClick();
}
void Control::UserDblClick() {
    InputPass pass(form_->System());
    FireDblClick();
}
void Control::UserMouseDown(int button, int shift, double x, double y) {
    InputPass pass(form_->System());
    FireMouseDown(button, shift, x, y);
}
void Control::UserMouseMove(int button, int shift, double x, double y) {
    InputPass pass(form_->System());
    FireMouseMove(button, shift, x, y);
}
void Control::UserMouseUp(int button, int shift, double x, double y) {
    InputPass pass(form_->System());
    FireMouseUp(button, shift, x, y);
}
void Control::UserDrop(const FileList& files, double x, double y, int button, int shift) {
    InputPass pass(form_->System());
    // The handler wants the button and shift state before the position, while this method takes
    // them after it.
    FireOLEDragDrop(files, button, shift, x, y);
}
void Control::UserDragOver(double x, double y, int state) {
    InputPass pass(form_->System());
    FireDragOver(x, y, state);
}

namespace {

// The character a key gives on a US keyboard layout, 0 for none.
int CharOfKey(int k, int shift) {
    // Alt gives no character. Ctrl gives one with letters only, the control codes 1 to 26, so
    // Ctrl+C is 'C' - 'A' + 1 = 3. A key that yields 0 here is treated by UserKey as an editing
    // key.
    bool sh = (shift & kShiftMask) != 0;
    if (shift & kAltMask) return 0;
    if (k >= 'A' && k <= 'Z') {
        if (shift & kCtrlMask) return k - 'A' + 1;
        return sh ? k : k - 'A' + 'a';
    }
    if (shift & kCtrlMask) return 0;
    // The string holds the shifted digits in the order of the keys 0 to 9: Shift+1 picks index 1,
    // which is '!'.
    if (k >= '0' && k <= '9') return sh ? ")!@#$%^&*("[k - '0'] : k;
    if (k >= vk::Numpad0 && k <= vk::Numpad0 + 9) return '0' + (k - vk::Numpad0);
    switch (k) {
        case vk::Space: return ' ';
        case vk::Return: return 13;
        case vk::Escape: return 27;
        case vk::Back: return 8;
        case vk::Multiply: return '*';
        case vk::Add: return '+';
        case vk::Subtract: return '-';
        case vk::Decimal: return '.';
        case vk::Divide: return '/';
        case vk::Oem1: return sh ? ':' : ';';
        case vk::OemPlus: return sh ? '+' : '=';
        case vk::OemComma: return sh ? '<' : ',';
        case vk::OemMinus: return sh ? '_' : '-';
        case vk::OemPeriod: return sh ? '>' : '.';
        case vk::Oem2: return sh ? '?' : '/';
        case vk::Oem3: return sh ? '~' : '`';
        case vk::Oem4: return sh ? '{' : '[';
        case vk::Oem5: return sh ? '|' : '\\';
        case vk::Oem6: return sh ? '}' : ']';
        case vk::Oem7: return sh ? '"' : '\'';
        default: return 0;
    }
}

// The key (and shift) that types a character, 0 when no key of the layout gives it.
int KeyOfChar(int ch, int& shift) {
    // The inverse of CharOfKey for typed text. Letters and digits are worked out directly, and the
    // rest is found by trying each key of the list without and then with Shift. For '*' the
    // unshifted round finds nothing, and the shifted one stops at the key '8'.
    shift = 0;
    if (ch >= 'a' && ch <= 'z') return ch - 'a' + 'A';
    if (ch >= 'A' && ch <= 'Z') {
        shift = kShiftMask;
        return ch;
    }
    if (ch >= '0' && ch <= '9') return ch;
    static const int keys[] = {vk::Space, vk::Oem1, vk::OemPlus, vk::OemComma, vk::OemMinus, vk::OemPeriod,
                               vk::Oem2,  vk::Oem3, vk::Oem4,    vk::Oem5,     vk::Oem6,     vk::Oem7,
                               '0',       '1',      '2',         '3',          '4',          '5',
                               '6',       '7',      '8',         '9'};
    for (int s : {0, kShiftMask})
        for (int k : keys)
            if (CharOfKey(k, s) == ch) {
                shift = s;
                return k;
            }
    return 0;
}

}  // namespace

bool Control::UserKey(int keyCode, int shift) {
    // Plays one key stroke in full: key down, the character or editing step, key up, then the
    // click that a key causes on a button. Handlers run between the steps and may change the key.
    InputPass pass(form_->System());
    Form& f = *form_;
    // Tab moves the focus without raising key events, unless the form previews keys; then it takes
    // the same path as other keys. The stroke counts as handled even when there is no next
    // control.
    if (keyCode == vk::Tab && !f.KeyPreview()) {
        if (Control* next = f.NextTabControl(this, (shift & kShiftMask) != 0)) next->SetFocus();
        return true;
    }
    int k = keyCode;
    // From here on k is what the key-down handlers left. If they set it to 0, it gives no
    // character and matches no editing key, so the stroke has no effect on the control's contents.
    if (!f.RouteKeyDown(*this, k, shift)) return false;
    int ch = CharOfKey(k, shift);
    if (ch != 0) {
        int a = ch;
        // The key-press handlers get a copy of the character, which they may replace; a 0 swallows
        // it.
        if (f.RouteKeyPress(*this, a) && a != 0) ApplyTypedChar(a);
    } else {
        ApplyEditKey(k, shift);
    }
    // Key up gets a copy, so a handler that changes it there cannot influence the checks for a
    // click below.
    int u = k;
    f.RouteKeyUp(*this, u, shift);
    if (kind_ == ControlKind::CommandButton && (k == vk::Return || k == vk::Space)) UserClick();
    if ((kind_ == ControlKind::CheckBox || kind_ == ControlKind::OptionButton) && k == vk::Space) UserClick();
    return true;
}

void Control::UserType(std::string_view utf8) {
    InputPass pass(form_->System());
    Form& f = *form_;
    size_t pos = 0;
    // Each character becomes key down, key press and key up, as if typed. One that no key of the
    // layout gives, such as an accented letter, comes as a key press alone. If the routing refuses
    // the key down, that character is left out and typing goes on with the next.
    while (pos < utf8.size()) {
        int ch = DecodeUtf8(utf8, pos);
        int shift = 0;
        int k = ch == '\n' ? vk::Return : KeyOfChar(ch, shift);
        if (k != 0) {
            // The Return key types character 13, so a line feed in the text is turned into that
            // before the key press.
            if (ch == '\n') ch = 13;
            if (!f.RouteKeyDown(*this, k, shift)) continue;
        }
        int a = ch;
        if (f.RouteKeyPress(*this, a) && a != 0) ApplyTypedChar(a);
        if (k != 0) f.RouteKeyUp(*this, k, shift);
    }
}

// By default a control has no contents to edit; text boxes, lists, combo boxes and scroll bars
// override one or both of these.
void Control::ApplyTypedChar(int) {}
void Control::ApplyEditKey(int, int) {}

// ---------------------------------------------------------------- Canvas

namespace {
// Unlike TwipsPerUnitX, which asks the container's scale mode, this asks the surface's own, as
// drawing coordinates are in that. Anything that is not a form is cast to a PictureBox, so only
// these two kinds may own a canvas.
double SurfaceTwipsPerUnit(const Control& c, bool y) {
    ScaleMode m = c.Kind() == ControlKind::Form ? static_cast<const Form&>(c).ScaleMode()
                                                : static_cast<const PictureBox&>(c).ScaleMode();
    if (m != ScaleMode::Pixels) return 1.0;
    return y ? c.Parent().System().TwipsPerPixelY() : c.Parent().System().TwipsPerPixelX();
}
}  // namespace

// Each drawing method ends here. With 20000 operations stored, the oldest 10000 go and the new one
// makes 10001, which bounds the memory without shifting the list at each call.
void Canvas::Add(DrawOp op) {
    // A surface drawn again and again without Cls keeps only its newer half.
    if (ops_.size() >= 20000) ops_.erase(ops_.begin(), ops_.begin() + 10000);
    ops_.push_back(std::move(op));
    owner_.Changed(dirty::Drawing);
}

void Canvas::Cls() {
    ops_.clear();
    CurrentX = CurrentY = 0;
    owner_.Changed(dirty::Drawing);
}

void Canvas::Line(double x1, double y1, double x2, double y2, Color color, bool box, bool filled) {
    DrawOp op;
    // A filled call draws a box in its own colour, whether or not box is set. An unfilled box
    // still becomes a filled one when the canvas has a visible fill: it then keeps the given
    // colour for the outline and FillColor for the inside.
    op.kind = filled ? DrawOp::Kind::FilledBox : box ? DrawOp::Kind::Box : DrawOp::Kind::Line;
    op.x1 = x1;
    op.y1 = y1;
    op.x2 = x2;
    op.y2 = y2;
    op.color = color;
    op.fill = filled ? color : FillColor;
    if (box && !filled && !FillTransparent) op.kind = DrawOp::Kind::FilledBox;
    op.width = DrawWidth;
    Add(std::move(op));
    // The end of the line becomes the current position, from which Print would go on.
    CurrentX = x2;
    CurrentY = y2;
}

void Canvas::PSet(double x, double y, Color color) {
    DrawOp op;
    op.kind = DrawOp::Kind::Point;
    op.x1 = op.x2 = x;
    op.y1 = op.y2 = y;
    op.color = color;
    op.width = DrawWidth;
    Add(std::move(op));
    CurrentX = x;
    CurrentY = y;
}

void Canvas::Print(std::string_view text) {
    DrawOp op;
    op.kind = DrawOp::Kind::Text;
    op.x1 = CurrentX;
    op.y1 = CurrentY;
    op.color = owner_.ForeColor();
    op.text = text;
    op.font = owner_.GetFont();
    // Measured before the operation is moved into the list, because the font is gone from op
    // afterwards. Empty text is measured as "X", so printing nothing still moves down one line.
    double h = owner_.Parent().System().TextHeightPx(op.font, text.empty() ? std::string_view("X") : text);
    Add(std::move(op));
    CurrentX = 0;
    CurrentY += h * owner_.Parent().System().TwipsPerPixelY() / SurfaceTwipsPerUnit(owner_, true);
}

// ---------------------------------------------------------------- Label

Label::Label(Form& form, std::string name) : Control(form, ControlKind::Label, std::move(name)) {}

void Label::CopyPropertiesFrom(const Control& other) {
    Control::CopyPropertiesFrom(other);
    auto& o = static_cast<const Label&>(other);
    alignment_ = o.alignment_;
    wordWrap_ = o.wordWrap_;
    autoSize_ = o.autoSize_;
    transparent_ = o.transparent_;
    useMnemonic_ = o.useMnemonic_;
    borderStyle_ = o.borderStyle_;
}

void Label::SetCaption(std::string_view c) {
    // A pending caption is no longer wanted; what stands in its place is not it.
    if (pendingText_ != nullptr) {
        // Dropped first, or the pending source would later overwrite the caption set here. Assign
        // is not used, because it would see no change when the outdated text_ happens to equal the
        // new caption.
        pendingText_ = nullptr;
        text_ = c;
        Changed(dirty::Text);
        if (autoSize_) Fit();
        return;
    }
    if (Assign(text_, c, dirty::Text) && autoSize_) Fit();
}
// Keeps the address of the source and makes the text when it is needed. The source is not owned,
// so it must live until the caption has been made or replaced.
void Label::SetCaptionFrom(const TextSource& source) {
    pendingText_ = &source;
    Changed(dirty::Text);
    // A label that fits itself to its caption needs it now.
    if (autoSize_) Fit();
}
void Label::SetAlignment(ui::Alignment a) { Assign(alignment_, a, dirty::Style); }
void Label::SetWordWrap(bool v) {
    if (Assign(wordWrap_, v, dirty::Style) && autoSize_) Fit();
}
void Label::SetAutoSize(bool v) {
    if (v == autoSize_) return;
    autoSize_ = v;
    if (autoSize_) Fit();
}
void Label::SetBorderStyle(int v) { Assign(borderStyle_, v, dirty::Style); }
void Label::SetTransparent(bool v) { Assign(transparent_, v, dirty::Style); }
void Label::SetUseMnemonic(bool v) { Assign(useMnemonic_, v, dirty::Text); }

// Measures in pixels and converts to the container's units, as the label's own size is kept in
// those. A pending caption is made first, or the old text would be measured.
void Label::Fit() {
    MakePendingText();
    WindowSystem& ws = form_->System();
    double border = borderStyle_ != 0 ? 2 : 0;
    double w = ws.TextWidthPx(font_, text_) + border;
    double h = ws.TextHeightPx(font_, text_.empty() ? std::string_view("X") : std::string_view(text_)) + border;
    // Units per pixel: 15 / 15 = 1 in a pixel container, 15 / 1 = 15 in a twip container.
    double ux = ws.TwipsPerPixelX() / TwipsPerUnitX();
    double uy = ws.TwipsPerPixelY() / TwipsPerUnitY();
    if (wordWrap_ && width_ > 0) {
        // A wrapping label keeps its width and grows in height. The line count is the text's whole
        // width over the label's, rounded up: 250 pixels of text in a label 1500 twips wide, at 15
        // twips per pixel 100 pixels, give 3 lines.
        double lines = std::max(1.0, std::ceil(w / (width_ / ux)));
        SetHeight(h * lines * uy);
    } else {
        Move(left_, top_, w * ux, h * uy);
    }
}

// ---------------------------------------------------------------- TextBox

TextBox::TextBox(Form& form, std::string name) : Control(form, ControlKind::TextBox, std::move(name)) {
    backColor_ = kSysWindow;
    foreColor_ = kSysWindowText;
}

void TextBox::CopyPropertiesFrom(const Control& other) {
    Control::CopyPropertiesFrom(other);
    auto& o = static_cast<const TextBox&>(other);
    multiLine_ = o.multiLine_;
    locked_ = o.locked_;
    border_ = o.border_;
    scrollBars_ = o.scrollBars_;
    maxLength_ = o.maxLength_;
    passwordChar_ = o.passwordChar_;
    alignment_ = o.alignment_;
}

// The program's way to set the text: the caret goes to the start and Change is raised. Setting the
// same text again does nothing and leaves the selection alone, so a Change handler that writes
// back an equal text does not loop.
void TextBox::SetText(std::string_view t) {
    if (t == text_) return;
    text_ = t;
    selStart_ = 0;
    selLength_ = 0;
    Changed(dirty::Text | dirty::Value);
    FireChange();
}

void TextBox::UserSetText(std::string_view t, int caret) {
    InputPass pass(form_->System());
    bool changed = t != text_;
    text_ = t;
    // The caret is counted in code points, not bytes, and is cut to the length of the new text.
    selStart_ = std::clamp(caret, 0, CodePointCount(text_));
    selLength_ = 0;
    // The caret may have moved although the text is the same, so the value is marked, but no
    // Change is raised.
    if (!changed) {
        Changed(dirty::Value);
        return;
    }
    Changed(dirty::Text | dirty::Value);
    FireChange();
}

void TextBox::SetMultiLine(bool v) { Assign(multiLine_, v, dirty::Style); }
void TextBox::SetScrollBars(int v) { Assign(scrollBars_, v, dirty::Style); }
void TextBox::SetLocked(bool v) { Assign(locked_, v, dirty::Style); }
void TextBox::SetPasswordChar(std::string_view c) { Assign(passwordChar_, c, dirty::Style); }
void TextBox::SetAlignment(ui::Alignment a) { Assign(alignment_, a, dirty::Style); }
void TextBox::SetHasBorder(bool v) { Assign(border_, v, dirty::Style); }

// The start is cut first, as the room for the length depends on it. In a text of 5 code points,
// start 3 with length 10 becomes start 3 with length 2.
void TextBox::ClampSelection() {
    int n = CodePointCount(text_);
    selStart_ = std::clamp(selStart_, 0, n);
    selLength_ = std::clamp(selLength_, 0, n - selStart_);
}
void TextBox::SetSelStart(int v) {
    selStart_ = v;
    selLength_ = 0;
    ClampSelection();
    Changed(dirty::Value);
}
void TextBox::SetSelLength(int v) {
    selLength_ = v;
    ClampSelection();
    Changed(dirty::Value);
}
std::string TextBox::SelText() const {
    // The selection counts code points while text_ holds UTF-8 bytes, so both ends are converted
    // before cutting. In a text that starts with a two-byte letter, code point 1 begins at byte 2.
    size_t a = ByteOffsetOf(text_, selStart_);
    size_t b = ByteOffsetOf(text_, selStart_ + selLength_);
    return text_.substr(a, b - a);
}
void TextBox::SetSelText(std::string_view t) {
    size_t a = ByteOffsetOf(text_, selStart_);
    size_t b = ByteOffsetOf(text_, selStart_ + selLength_);
    std::string s = text_.substr(0, a);
    s += t;
    s += text_.substr(b);
    // Goes through UserSetText, which puts the caret behind the inserted text, clears the
    // selection and raises Change if the text differs. Typing, Backspace and Delete all edit
    // through here.
    UserSetText(s, selStart_ + CodePointCount(t));
}

void TextBox::ApplyTypedChar(int ch) {
    if (locked_) return;
    if (ch == 8) {
        // Backspace without a selection first selects the character before the caret, so one
        // erasing path serves both cases. At the start of the text there is nothing to select and
        // the text stays as it is.
        if (selLength_ == 0 && selStart_ > 0) {
            --selStart_;
            selLength_ = 1;
        }
        SetSelText("");
        return;
    }
    if (ch == 13) {
        if (multiLine_) SetSelText("\r\n");
        return;
    }
    if (ch < 32) return;
    // Selected characters do not count, as the typed one replaces them: with a limit of 10 and 10
    // characters present, typing is refused, but with 3 of them selected 7 remain and it is
    // accepted.
    if (maxLength_ > 0 && CodePointCount(text_) - selLength_ >= maxLength_) return;
    SetSelText(EncodeUtf8(ch));
}

void TextBox::ApplyEditKey(int k, int shift) {
    int n = CodePointCount(text_);
    switch (k) {
        case vk::Delete:
            if (locked_) return;
            if (selLength_ == 0 && selStart_ < n) selLength_ = 1;
            SetSelText("");
            break;
        case vk::Left:
            if (shift == 0) SetSelStart(selStart_ - 1);
            break;
        case vk::Right:
            // With a selection the caret goes to its end; without one it moves one character on.
            // SetSelStart keeps it inside the text.
            if (shift == 0) SetSelStart(selStart_ + selLength_ + (selLength_ == 0 ? 1 : 0));
            break;
        case vk::Home:
            if (shift == 0) SetSelStart(0);
            break;
        case vk::End:
            if (shift == 0) SetSelStart(n);
            break;
        default: break;
    }
}

// ---------------------------------------------------------------- lists

namespace {
int CompareNoCase(std::string_view a, std::string_view b) {
    // Folds the ASCII letters to capitals and compares all other bytes as they are. The unsigned
    // casts make bytes above 127 sort behind ASCII. When one text is the beginning of the other,
    // the shorter comes first.
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        int x = static_cast<unsigned char>(a[i]);
        int y = static_cast<unsigned char>(b[i]);
        if (x >= 'a' && x <= 'z') x -= 32;
        if (y >= 'a' && y <= 'z') y -= 32;
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}
}  // namespace

ListControl::ListControl(Form& form, ControlKind kind, std::string name) : Control(form, kind, std::move(name)) {
    backColor_ = kSysWindow;
    foreColor_ = kSysWindowText;
}

void ListControl::CopyPropertiesFrom(const Control& other) {
    Control::CopyPropertiesFrom(other);
    sorted_ = static_cast<const ListControl&>(other).sorted_;
    // The items are not copied, so a text that stood for the chosen one would have nothing behind
    // it.
    text_.clear();
}

const std::string& ListControl::List(int i) const {
    static const std::string empty;
    // An index outside the list gives a shared empty string that outlives the call, so the
    // reference can be returned in either case. A reference to an item holds only until the list
    // changes.
    if (i < 0 || i >= ListCount()) return empty;
    return items_[static_cast<size_t>(i)];
}

void ListControl::SetList(int i, std::string_view text) {
    if (i < 0 || i >= ListCount()) return;
    // The new text stays in its place even in a sorted list; the order is kept only by AddItem.
    items_[static_cast<size_t>(i)] = text;
    Changed(dirty::Items);
}

void ListControl::AddItem(std::string_view text, int index) {
    int n = ListCount();
    if (index > n) throw std::out_of_range(name_ + ".AddItem: index beyond the list");
    // A negative index means "choose a place": the end or, in a sorted list, behind the items that
    // are less or equal. Adding "b" to "a", "B", "c" puts it at index 2, so equal items keep their
    // order of arrival. An explicit index is obeyed in a sorted list too.
    if (index < 0) {
        index = n;
        if (sorted_) {
            index = 0;
            while (index < n && CompareNoCase(items_[static_cast<size_t>(index)], text) <= 0) ++index;
        }
    }
    items_.insert(items_.begin() + index, std::string(text));
    itemData_.insert(itemData_.begin() + index, 0);
    newIndex_ = index;
    // The hook lets a derived list grow its parallel arrays and shift the current index. It runs
    // before the change is marked, so that the peer finds all arrays of one length.
    ItemsInserted(index);
    Changed(dirty::Items);
}

void ListControl::RemoveItem(int index) {
    // Unlike the readers, which give an empty result for a bad index, removing an item that does
    // not exist throws, and nothing has been changed by then.
    if (index < 0 || index >= ListCount()) throw std::out_of_range(name_ + ".RemoveItem: no such item");
    items_.erase(items_.begin() + index);
    itemData_.erase(itemData_.begin() + index);
    ItemRemoved(index);
    Changed(dirty::Items);
}

void ListControl::Clear() {
    items_.clear();
    itemData_.clear();
    listIndex_ = -1;
    newIndex_ = -1;
    // An index of -1 tells the hook that all items are gone. The current index falls back to -1
    // without raising Click.
    ItemRemoved(-1);
    Changed(dirty::Items);
}

int32_t ListControl::ItemData(int i) const {
    if (i < 0 || i >= ListCount()) return 0;
    return itemData_[static_cast<size_t>(i)];
}
void ListControl::SetItemData(int i, int32_t v) {
    if (i < 0 || i >= ListCount()) return;
    itemData_[static_cast<size_t>(i)] = v;
}

void ListControl::SetListIndex(int i) {
    // -1 is a valid index and means that nothing is chosen. Setting the current index again
    // returns here, so no second Click is raised.
    if (i < -1 || i >= ListCount() || i == listIndex_) return;
    listIndex_ = i;
    Changed(dirty::Value);
    FireClick();
}

void ListControl::ItemsInserted(int index) {
    // Keeps the same item current: with item 3 current, an insertion at 3 or before makes it item
    // 4. No Click is raised, as the choice has not changed.
    if (listIndex_ >= index) ++listIndex_;
}
void ListControl::ItemRemoved(int index) {
    // Removing the current item leaves none current, and removing one before it moves the index
    // down by one.
    if (index < 0 || listIndex_ == index)
        listIndex_ = -1;
    else if (listIndex_ > index)
        --listIndex_;
}

ListBox::ListBox(Form& form, std::string name) : ListControl(form, ControlKind::ListBox, std::move(name)) {}

void ListBox::CopyPropertiesFrom(const Control& other) {
    ListControl::CopyPropertiesFrom(other);
    multiSelect_ = static_cast<const ListBox&>(other).multiSelect_;
    checkBoxes_ = static_cast<const ListBox&>(other).checkBoxes_;
}

void ListBox::SetMultiSelect(int v) { Assign(multiSelect_, v, dirty::Style); }

void ListBox::SetCheckBoxes(bool v) {
    // Items added while the list was plain keep their (clear) ticks.
    if (Assign(checkBoxes_, v, dirty::Style)) Changed(dirty::Items);
}

bool ListBox::Checked(int i) const {
    if (i < 0 || i >= ListCount()) return false;
    return checked_[static_cast<size_t>(i)] != 0;
}

// ItemCheck is raised for a real change only, whether the program or the user made it.
void ListBox::SetChecked(int i, bool v) {
    if (i < 0 || i >= ListCount() || Checked(i) == v) return;
    checked_[static_cast<size_t>(i)] = v ? 1 : 0;
    Changed(dirty::Value);
    if (ItemCheck) ItemCheck(i);
}

void ListBox::UserCheck(int i, bool v) {
    InputPass pass(form_->System());
    if (!enabled_ || !checkBoxes_ || i < 0 || i >= ListCount()) return;
    // Making the item current comes first, so Click is raised before ItemCheck. SetChecked tests
    // the index again, which matters if the Click handler has shortened the list.
    SetListIndex(i);
    SetChecked(i, v);
}

bool ListBox::Selected(int i) const {
    if (i < 0 || i >= ListCount()) return false;
    return selected_[static_cast<size_t>(i)] != 0;
}

void ListBox::SetSelected(int i, bool v) {
    if (i < 0 || i >= ListCount() || Selected(i) == v) return;
    if (multiSelect_ == 0) {
        // A single-selection list selects by its index.
        if (v)
            SetListIndex(i);
        else if (listIndex_ == i)
            SetListIndex(-1);
        return;
    }
    // In a multiple-selection list the mark is independent of the current index, which stays where
    // it was. Click is raised for each mark that changes.
    selected_[static_cast<size_t>(i)] = v ? 1 : 0;
    Changed(dirty::Value);
    FireClick();
}

// Counts the entries equal to 1, so the marks must be exactly 0 or 1; each place that writes them
// keeps to that.
int ListBox::SelCount() const { return static_cast<int>(std::count(selected_.begin(), selected_.end(), 1)); }

void ListBox::SetTopIndex(int v) {
    // The inner max keeps the upper bound at 0 for an empty list, as clamp needs bounds in the
    // right order.
    v = std::clamp(v, 0, std::max(0, ListCount() - 1));
    if (v == topIndex_) return;
    topIndex_ = v;
    Changed(dirty::Value);
}

void ListBox::SetListIndex(int i) {
    if (i < -1 || i >= ListCount() || i == listIndex_) return;
    listIndex_ = i;
    // In a single-selection list the mark follows the index, so exactly one item, or none for -1,
    // is marked. With multiple selection the index moves alone and the marks stay.
    if (multiSelect_ == 0) {
        std::fill(selected_.begin(), selected_.end(), 0);
        if (i >= 0) selected_[static_cast<size_t>(i)] = 1;
    }
    Changed(dirty::Value);
    FireClick();
}

std::string ListBox::Text() const { return listIndex_ >= 0 ? List(listIndex_) : std::string(); }

void ListBox::UserSelect(int index, int shift) {
    InputPass pass(form_->System());
    if (index < 0 || index >= ListCount()) return;
    if (multiSelect_ == 0) {
        SetListIndex(index);
        return;
    }
    // Mode 1 toggles the item at each click, as Ctrl does in the other multiple modes. Shift marks
    // the range between the current item and this one and clears the rest: from item 2 to item 5
    // marks 2, 3, 4 and 5. A plain click leaves this item alone marked.
    if (multiSelect_ == 1 || (shift & kCtrlMask)) {
        selected_[static_cast<size_t>(index)] ^= 1;
    } else if ((shift & kShiftMask) && listIndex_ >= 0) {
        std::fill(selected_.begin(), selected_.end(), 0);
        int a = std::min(index, listIndex_), b = std::max(index, listIndex_);
        for (int k = a; k <= b; ++k) selected_[static_cast<size_t>(k)] = 1;
    } else {
        std::fill(selected_.begin(), selected_.end(), 0);
        selected_[static_cast<size_t>(index)] = 1;
    }
    listIndex_ = index;
    Changed(dirty::Value);
    FireClick();
}

void ListBox::UserSetSelection(const std::vector<char>& selected, int listIndex) {
    InputPass pass(form_->System());
    // Takes over a whole selection. Entries missing at the end of the given one count as unmarked,
    // extra ones are ignored, and any nonzero value is stored as 1. One Click stands for the whole
    // change.
    for (size_t i = 0; i < selected_.size(); ++i) selected_[i] = i < selected.size() && selected[i] ? 1 : 0;
    listIndex_ = listIndex >= -1 && listIndex < ListCount() ? listIndex : -1;
    Changed(dirty::Value);
    FireClick();
}

void ListBox::ItemsInserted(int index) {
    // The marks and ticks must stay as long as the list of items, since the accessors check an
    // index against the item count only.
    ListControl::ItemsInserted(index);
    selected_.insert(selected_.begin() + index, 0);
    checked_.insert(checked_.begin() + index, 0);
}
void ListBox::ItemRemoved(int index) {
    ListControl::ItemRemoved(index);
    if (index < 0) {
        selected_.clear();
        checked_.clear();
        topIndex_ = 0;
    } else {
        selected_.erase(selected_.begin() + index);
        checked_.erase(checked_.begin() + index);
    }
}

// The space bar ticks or clears the current item of a check list.
void ListBox::ApplyTypedChar(int ch) {
    if (ch == ' ' && checkBoxes_ && listIndex_ >= 0) UserCheck(listIndex_, !Checked(listIndex_));
}

void ListBox::ApplyEditKey(int k, int) {
    int n = ListCount();
    if (n == 0) return;
    int i = listIndex_;
    switch (k) {
        // With nothing current the index is -1, and both Up and Down then lead to item 0.
        case vk::Up: i = std::max(0, i - 1); break;
        case vk::Down: i = std::min(n - 1, i + 1); break;
        case vk::Home: i = 0; break;
        case vk::End: i = n - 1; break;
        default: return;
    }
    UserSelect(i);
}

ComboBox::ComboBox(Form& form, std::string name) : ListControl(form, ControlKind::ComboBox, std::move(name)) {}

void ComboBox::CopyPropertiesFrom(const Control& other) {
    ListControl::CopyPropertiesFrom(other);
    style_ = static_cast<const ComboBox&>(other).style_;
}

void ComboBox::SetStyle(int v) { Assign(style_, v, dirty::Style); }

// Choosing an item copies its text into the edit part and raises Click, not Change. Going back to
// -1 empties the text only in style 2; in other styles the text may have been typed and is kept.
void ComboBox::SetListIndex(int i) {
    if (i < -1 || i >= ListCount() || i == listIndex_) return;
    listIndex_ = i;
    if (i >= 0)
        text_ = items_[static_cast<size_t>(i)];
    else if (style_ == 2)
        text_.clear();
    Changed(dirty::Value | dirty::Text);
    FireClick();
}

void ComboBox::SetText(std::string_view t) {
    // In style 2 the text can only be one of the items, so setting it selects the first match
    // regardless of case, and a text without a match is ignored.
    if (style_ == 2) {
        for (int i = 0; i < ListCount(); ++i)
            if (CompareNoCase(items_[static_cast<size_t>(i)], t) == 0) {
                SetListIndex(i);
                return;
            }
        return;
    }
    if (t == text_) return;
    text_ = t;
    listIndex_ = -1;
    // In the other styles the text is free, and the current index follows it: the item with
    // exactly this text, the last of several equal ones, or -1 if there is none.
    for (int i = 0; i < ListCount(); ++i)
        if (items_[static_cast<size_t>(i)] == t) listIndex_ = i;
    Changed(dirty::Value | dirty::Text);
    FireChange();
}

void ComboBox::UserSelect(int index) {
    InputPass pass(form_->System());
    SetListIndex(index);
}
void ComboBox::UserSetText(std::string_view t) {
    InputPass pass(form_->System());
    SetText(t);
}

void ComboBox::ApplyTypedChar(int ch) {
    if (style_ == 2) return;
    std::string t = text_;
    if (ch == 8) {
        // There is no caret here: typing adds at the end and Backspace takes off the last code
        // point, which may be several bytes.
        if (!t.empty()) t.erase(ByteOffsetOf(t, CodePointCount(t) - 1));
    } else if (ch >= 32) {
        t += EncodeUtf8(ch);
    } else {
        return;
    }
    SetText(t);
}

void ComboBox::ApplyEditKey(int k, int) {
    int n = ListCount();
    if (n == 0) return;
    if (k == vk::Up)
        SetListIndex(std::max(0, listIndex_ - 1));
    else if (k == vk::Down)
        SetListIndex(std::min(n - 1, listIndex_ + 1));
}

// ---------------------------------------------------------------- buttons

CheckBox::CheckBox(Form& form, std::string name) : Control(form, ControlKind::CheckBox, std::move(name)) {}
void CheckBox::CopyPropertiesFrom(const Control& other) {
    Control::CopyPropertiesFrom(other);
    value_ = static_cast<const CheckBox&>(other).value_;
}
void CheckBox::SetCaption(std::string_view c) { Assign(text_, c, dirty::Text); }
void CheckBox::SetValue(int v) {
    if (v == value_) return;
    value_ = v;
    Changed(dirty::Value);
    // Click is raised for a change by the program as well, so a handler that sets the value back
    // is called again.
    FireClick();
}
void CheckBox::UserClick() {
    InputPass pass(form_->System());
    if (!enabled_) return;
    // A click turns 1 into 0 and any other value into 1.
    SetValue(value_ == 1 ? 0 : 1);
}

OptionButton::OptionButton(Form& form, std::string name) : Control(form, ControlKind::OptionButton, std::move(name)) {}
void OptionButton::CopyPropertiesFrom(const Control& other) {
    Control::CopyPropertiesFrom(other);
    // A copy starts unset, because at most one option button of a container may be set and the
    // source may be that one.
    value_ = false;
}
void OptionButton::SetCaption(std::string_view c) { Assign(text_, c, dirty::Text); }
void OptionButton::SetValue(bool v) {
    if (v == value_) return;
    value_ = v;
    Changed(dirty::Value);
    if (!v) return;
    // Clears the other option buttons with the same container, which form the group. Their fields
    // are written directly and not through SetValue, so they are marked for repainting but raise
    // no Click; the button being set raises the one Click.
    for (Control* c : form_->Controls()) {
        if (c == this || c->Kind() != ControlKind::OptionButton || c->Container() != container_) continue;
        auto* o = static_cast<OptionButton*>(c);
        if (o->value_) {
            o->value_ = false;
            o->Changed(dirty::Value);
        }
    }
    FireClick();
}
void OptionButton::UserClick() {
    InputPass pass(form_->System());
    if (!enabled_) return;
    // Clicking a button that is already set changes nothing but still raises Click.
    if (value_)
        FireClick();
    else
        SetValue(true);
}

CommandButton::CommandButton(Form& form, std::string name)
    : Control(form, ControlKind::CommandButton, std::move(name)) {}
void CommandButton::CopyPropertiesFrom(const Control& other) {
    Control::CopyPropertiesFrom(other);
    auto& o = static_cast<const CommandButton&>(other);
    flat_ = o.flat_;
    picture_ = o.picture_;
}
void CommandButton::SetCaption(std::string_view c) { Assign(text_, c, dirty::Text); }
void CommandButton::SetDefault(bool v) {
    if (v == default_) return;
    // A form has at most one default button, so the flag is taken from all its command buttons
    // before this one gets it.
    if (v)
        for (Control* c : form_->Controls())
            if (c->Kind() == ControlKind::CommandButton) static_cast<CommandButton*>(c)->default_ = false;
    default_ = v;
    Changed(dirty::Style);
}
void CommandButton::SetFlat(bool v) { Assign(flat_, v, dirty::Style); }
void CommandButton::SetPicture(std::string_view path) { Assign(picture_, path, dirty::Picture); }

Frame::Frame(Form& form, std::string name) : Control(form, ControlKind::Frame, std::move(name)) {}
void Frame::CopyPropertiesFrom(const Control& other) {
    Control::CopyPropertiesFrom(other);
    borderStyle_ = static_cast<const Frame&>(other).borderStyle_;
}
void Frame::SetCaption(std::string_view c) { Assign(text_, c, dirty::Text); }
void Frame::SetBorderStyle(int v) { Assign(borderStyle_, v, dirty::Style); }

// ---------------------------------------------------------------- scroll bars

ScrollBar::ScrollBar(Form& form, std::string name, bool vertical)
    : Control(form, vertical ? ControlKind::VScrollBar : ControlKind::HScrollBar, std::move(name)) {
    backColor_ = kSysScrollBar;
}
void ScrollBar::CopyPropertiesFrom(const Control& other) {
    Control::CopyPropertiesFrom(other);
    auto& o = static_cast<const ScrollBar&>(other);
    min_ = o.min_;
    max_ = o.max_;
    value_ = o.value_;
    smallChange_ = o.smallChange_;
    largeChange_ = o.largeChange_;
}
// The limits may stand in either order, since a bar can run backwards: with min 10 and max 0, the
// value 12 becomes 10.
int ScrollBar::Clamp(int v) const { return std::clamp(v, std::min(min_, max_), std::max(min_, max_)); }
void ScrollBar::SetMin(int v) {
    if (v == min_) return;
    min_ = v;
    Changed(dirty::Value);
    // The value may now lie outside the limits. Setting it again pulls it in and raises Change if
    // it moves: with the range 0 to 10 and value 0, a new minimum of 5 makes it 5.
    SetValue(value_);
}
void ScrollBar::SetMax(int v) {
    if (v == max_) return;
    max_ = v;
    Changed(dirty::Value);
    SetValue(value_);
}
void ScrollBar::SetValue(int v) {
    v = Clamp(v);
    if (v == value_) return;
    value_ = v;
    Changed(dirty::Value);
    FireChange();
}
void ScrollBar::SetSmallChange(int v) { Assign(smallChange_, v, dirty::Value); }
void ScrollBar::SetLargeChange(int v) { Assign(largeChange_, v, dirty::Value); }
void ScrollBar::UserScroll(int value, bool tracking) {
    InputPass pass(form_->System());
    value = Clamp(value);
    // While the thumb is dragged, each new value raises Scroll and not Change.
    if (tracking) {
        if (value == value_) return;
        value_ = value;
        Changed(dirty::Value);
        FireScroll();
        return;
    }
    if (value != value_) {
        value_ = value;
        Changed(dirty::Value);
    }
    // The end of a scroll raises Change even if the value is equal, because the dragging before it
    // has already stored that value.
    FireChange();
}
void ScrollBar::ApplyEditKey(int k, int) {
    // Down and Right lead towards max, whichever way the bar runs: with min 100 and max 0 a step
    // down subtracts the small change. UserScroll keeps the result inside the limits.
    int dir = min_ <= max_ ? 1 : -1;
    switch (k) {
        case vk::Up:
        case vk::Left: UserScroll(value_ - dir * smallChange_); break;
        case vk::Down:
        case vk::Right: UserScroll(value_ + dir * smallChange_); break;
        case vk::Prior: UserScroll(value_ - dir * largeChange_); break;
        case vk::Next: UserScroll(value_ + dir * largeChange_); break;
        case vk::Home: UserScroll(min_); break;
        case vk::End: UserScroll(max_); break;
        default: break;
    }
}

// ---------------------------------------------------------------- pictures, lines, shapes

PictureBox::PictureBox(Form& form, std::string name) : Control(form, ControlKind::PictureBox, std::move(name)) {}
void PictureBox::CopyPropertiesFrom(const Control& other) {
    Control::CopyPropertiesFrom(other);
    auto& o = static_cast<const PictureBox&>(other);
    scaleMode_ = o.scaleMode_;
    autoRedraw_ = o.autoRedraw_;
    borderStyle_ = o.borderStyle_;
    picture_ = o.picture_;
    stretchPicture_ = o.stretchPicture_;
}
void PictureBox::SetScaleMode(ui::ScaleMode m) { scaleMode_ = m; }
double PictureBox::ScaleWidth() const {
    // From the container's units to pixels, less 4 pixels for a border, and then into the box's
    // own units. At 15 twips per pixel a bordered box 1500 twips wide has 100 - 4 = 96 pixels
    // inside, or 1440 twips.
    double px = width_ * TwipsPerUnitX() / form_->System().TwipsPerPixelX() - (borderStyle_ ? 4 : 0);
    return scaleMode_ == ScaleMode::Pixels ? px : px * form_->System().TwipsPerPixelX();
}
double PictureBox::ScaleHeight() const {
    double px = height_ * TwipsPerUnitY() / form_->System().TwipsPerPixelY() - (borderStyle_ ? 4 : 0);
    return scaleMode_ == ScaleMode::Pixels ? px : px * form_->System().TwipsPerPixelY();
}
double PictureBox::TextWidth(std::string_view text) const {
    return form_->System().TextWidthPx(font_, text) * form_->System().TwipsPerPixelX() /
           SurfaceTwipsPerUnit(*this, false);
}
double PictureBox::TextHeight(std::string_view text) const {
    return form_->System().TextHeightPx(font_, text) * form_->System().TwipsPerPixelY() /
           SurfaceTwipsPerUnit(*this, true);
}
void PictureBox::SetBorderStyle(int v) { Assign(borderStyle_, v, dirty::Style); }
void PictureBox::SetPicture(std::string_view path) { Assign(picture_, path, dirty::Picture); }
void PictureBox::SetStretchPicture(bool v) { Assign(stretchPicture_, v, dirty::Picture); }

Image::Image(Form& form, std::string name) : Control(form, ControlKind::Image, std::move(name)) { tabStop_ = false; }
void Image::CopyPropertiesFrom(const Control& other) {
    Control::CopyPropertiesFrom(other);
    auto& o = static_cast<const Image&>(other);
    picture_ = o.picture_;
    stretch_ = o.stretch_;
}
void Image::SetPicture(std::string_view path) { Assign(picture_, path, dirty::Picture); }
void Image::SetStretch(bool v) { Assign(stretch_, v, dirty::Style); }

LineControl::LineControl(Form& form, std::string name) : Control(form, ControlKind::Line, std::move(name)) {
    foreColor_ = 0;
}
void LineControl::CopyPropertiesFrom(const Control& other) {
    Control::CopyPropertiesFrom(other);
    auto& o = static_cast<const LineControl&>(other);
    x1_ = o.x1_;
    y1_ = o.y1_;
    x2_ = o.x2_;
    y2_ = o.y2_;
    borderWidth_ = o.borderWidth_;
}
// Keeps the control's box equal to the rectangle between the two ends, whichever way the line
// runs: (10, 5) to (2, 20) gives left 2, top 5, width 8 and height 15.
void LineControl::Bounds() {
    Move(std::min(x1_, x2_), std::min(y1_, y2_), std::abs(x2_ - x1_), std::abs(y2_ - y1_));
    Changed(dirty::Geometry);
}
void LineControl::SetX1(double v) {
    if (v == x1_) return;
    x1_ = v;
    Bounds();
}
void LineControl::SetY1(double v) {
    if (v == y1_) return;
    y1_ = v;
    Bounds();
}
void LineControl::SetX2(double v) {
    if (v == x2_) return;
    x2_ = v;
    Bounds();
}
void LineControl::SetY2(double v) {
    if (v == y2_) return;
    y2_ = v;
    Bounds();
}
void LineControl::SetBorderWidth(int w) { Assign(borderWidth_, w, dirty::Style); }

Shape::Shape(Form& form, std::string name) : Control(form, ControlKind::Shape, std::move(name)) { foreColor_ = 0; }
void Shape::CopyPropertiesFrom(const Control& other) {
    Control::CopyPropertiesFrom(other);
    auto& o = static_cast<const Shape&>(other);
    shape_ = o.shape_;
    borderWidth_ = o.borderWidth_;
    filled_ = o.filled_;
    fillColor_ = o.fillColor_;
}
void Shape::SetShapeKind(Kind k) { Assign(shape_, k, dirty::Style); }
void Shape::SetBorderWidth(int w) { Assign(borderWidth_, w, dirty::Style); }
void Shape::SetFilled(bool v) { Assign(filled_, v, dirty::Style); }
void Shape::SetFillColor(Color c) { Assign(fillColor_, c, dirty::Colors); }

// ---------------------------------------------------------------- menus and timers

Menu::Menu(Form& form, std::string name, Menu* parentMenu)
    : Control(form, ControlKind::Menu, std::move(name)), parentMenu_(parentMenu) {}
void Menu::CopyPropertiesFrom(const Control& other) {
    Control::CopyPropertiesFrom(other);
    auto& o = static_cast<const Menu&>(other);
    // The copy hangs under the same parent, so Items lists it beside its source.
    parentMenu_ = o.parentMenu_;
    checked_ = o.checked_;
}
void Menu::SetCaption(std::string_view c) { Assign(text_, c, dirty::Text); }
void Menu::SetChecked(bool v) { Assign(checked_, v, dirty::Value); }
void Menu::SetParentMenu(Menu* m) { Assign(parentMenu_, m, dirty::Container); }
// Collected from the form's controls at each call, so it needs no upkeep when a menu is made,
// moved or destroyed. Only direct children are listed, in the form's order.
std::vector<Menu*> Menu::Items() const {
    std::vector<Menu*> out;
    for (Control* c : form_->Controls())
        if (c->Kind() == ControlKind::Menu && static_cast<Menu*>(c)->parentMenu_ == this)
            out.push_back(static_cast<Menu*>(c));
    return out;
}

Timer::Timer(Form& form, std::string name) : Control(form, ControlKind::Timer, std::move(name)) { visible_ = false; }
Timer::~Timer() {
    // The fields are cleared directly so that Running() is false when the window system looks, and
    // the timer is dropped while the object is still a whole Timer.
    enabled_ = false;
    interval_ = 0;
    form_->System().TimerChanged(*this);
}
void Timer::CopyPropertiesFrom(const Control& other) {
    Control::CopyPropertiesFrom(other);
    interval_ = static_cast<const Timer&>(other).interval_;
}
void Timer::SetInterval(int ms) {
    if (ms == interval_) return;
    interval_ = ms;
    Reschedule();
}
// An interval of 0 stops a timer just as disabling it does, and no timer runs before its form is
// loaded.
bool Timer::Running() const { return form_->IsLoaded() && enabled_ && interval_ > 0; }
void Timer::FireTimer() {
    InputPass pass(form_->System());
    // Called directly and not through Raise, so a timer in a control array needs its own Tick
    // handler.
    if (Tick) Tick();
}
void Timer::Reschedule() { form_->System().TimerChanged(*this); }

}  // namespace zarvik::ui
