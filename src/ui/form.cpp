/*
 * Runs a form's life through loading, showing, hiding and unloading, and keeps the list of its
 * controls. The form holds the state and raises the handlers, while the window system is told of
 * each step and does the visible part. The loaded, loading and unloading flags keep a handler from
 * restarting the step that called it. Focus moves, tab order and key routing all work on the same
 * control list.
 */
#include <algorithm>

#include "ui/controls.h"
#include "ui/window_system.h"

namespace zarvik::ui {

// A form starts hidden. Its default size is in twips, frame included: 4800 x 3600 is 320 x 240
// pixels at 15 twips per pixel.
Form::Form(WindowSystem& ws, std::string name) : Control(*this, ControlKind::Form, std::move(name)), ws_(&ws) {
    visible_ = false;
    width_ = 4800;
    height_ = 3600;
}

Form::~Form() {
    // Controls made at run time and owned elsewhere may outlive the form: they forget it.
    for (Control* c : controls_) c->form_ = nullptr;
    ws_->FormDestroyed(*this);
}

void Form::Register(Control* c) {
    // Controls take their tab places in the order they are made.
    c->tabIndex_ = static_cast<int>(controls_.size());
    controls_.push_back(c);
}

// Losing the active control this way clears the focus without a LostFocus event, as the control is
// going away.
void Form::Unregister(Control* c) {
    auto it = std::find(controls_.begin(), controls_.end(), c);
    if (it != controls_.end()) controls_.erase(it);
    if (activeControl_ == c) activeControl_ = nullptr;
    if (peer_ != nullptr) peer_->ControlDestroyed(*c);
}

Control* Form::FindControl(std::string_view name, int index) const {
    for (Control* c : controls_)
        if (c->Name() == name && c->Index() == index) return c;
    return nullptr;
}

void Form::SetCaption(std::string_view c) { Assign(text_, c, dirty::Text); }
void Form::SetBorderStyle(ui::BorderStyle b) { Assign(borderStyle_, b, dirty::Style); }
void Form::SetControlBox(bool v) { Assign(controlBox_, v, dirty::Style); }
void Form::SetMinButton(bool v) { Assign(minButton_, v, dirty::Style); }
void Form::SetMaxButton(bool v) { Assign(maxButton_, v, dirty::Style); }
void Form::SetShowInTaskbar(bool v) { Assign(showInTaskbar_, v, dirty::Style); }
// Resize is raised for a new state even though width_ and height_ are not changed here.
void Form::SetWindowState(ui::WindowState s) {
    if (s == windowState_) return;
    windowState_ = s;
    Changed(dirty::Style);
    SizeSet();
}
void Form::SetTopMost(bool v) {
    topMost_ = v;
    // Before loading, the wish is only stored; the window system hears of it from here only while
    // the form is loaded.
    if (loaded_) ws_->SetTopMost(*this, v);
}
void Form::SetIcon(std::string_view path) { Assign(icon_, path, dirty::Picture); }
void Form::SetScaleMode(ui::ScaleMode m) { scaleMode_ = m; }

// The inside width, in the form's scale mode. With 4800 twips, 15 twips per pixel and a frame of 3
// pixels on each side, it is 314 pixels or 4710 twips. A form narrower than its frame gives 0, not
// a negative width.
double Form::ScaleWidth() const {
    FrameMetrics fm = ws_->FrameOf(*this);
    double tpp = ws_->TwipsPerPixelX();
    double px = std::max(0.0, width_ / tpp - fm.Left - fm.Right);
    return scaleMode_ == ScaleMode::Pixels ? px : px * tpp;
}
double Form::ScaleHeight() const {
    FrameMetrics fm = ws_->FrameOf(*this);
    double tpp = ws_->TwipsPerPixelY();
    double px = std::max(0.0, height_ / tpp - fm.Top - fm.Bottom);
    return scaleMode_ == ScaleMode::Pixels ? px : px * tpp;
}
double Form::TextWidth(std::string_view text) const {
    double px = ws_->TextWidthPx(font_, text);
    return scaleMode_ == ScaleMode::Pixels ? px : px * ws_->TwipsPerPixelX();
}
double Form::TextHeight(std::string_view text) const {
    double px = ws_->TextHeightPx(font_, text);
    return scaleMode_ == ScaleMode::Pixels ? px : px * ws_->TwipsPerPixelY();
}

// Sizes set before or during Load raise no Resize; Show raises one afterwards, when the handler
// can rely on Load having run.
void Form::SizeSet() {
    if (loaded_ && !loading_ && Resize) Resize();
}

void Form::SizeChangedBySystem(double width, double height) {
    // A report of the size the form already has must not raise Resize again.
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    SizeSet();
}

void Form::MovedBySystem(double left, double top) {
    left_ = left;
    top_ = top;
}

void Form::LoadForm() {
    if (loaded_) return;
    // Set before the Load handler runs, so a handler that calls Show or LoadForm on this form does
    // not start a second load.
    loaded_ = true;
    loading_ = true;
    ws_->FormLoaded(*this);
    if (Load) Load();
    loading_ = false;
    // Timers are reported again once Load is over, so that the window system looks at each one's
    // running state with the form loaded.
    for (Control* c : controls_)
        if (c->Kind() == ControlKind::Timer) ws_->TimerChanged(*static_cast<Timer*>(c));
}

void Form::Show(bool modal) {
    LoadForm();
    if (!loaded_) return;  // the Load handler unloaded it again
    // The first Show after each load raises Resize once, even if the size never changed. Hide
    // keeps the flag, so showing again does not repeat it; UnloadForm clears it.
    bool first = !shownSinceLoad_;
    shownSinceLoad_ = true;
    visible_ = true;
    Changed(dirty::Visible);
    if (first && Resize) Resize();
    if (!modal) {
        ws_->ShowForm(*this, false);
        return;
    }
    // The former value is put back, so a modal show nested in another leaves the form marked modal
    // for the outer one.
    bool outer = modal_;
    modal_ = true;
    ws_->ShowForm(*this, true);
    modal_ = outer;
}

void Form::Hide() {
    if (!loaded_ || !visible_) return;
    visible_ = false;
    Changed(dirty::Visible);
    ws_->HideForm(*this);
}

// Returns false only when QueryUnload sets cancel to a nonzero value, and then nothing has been
// changed here. A form that is not loaded, or is already unloading, counts as done, so an Unload
// handler may call this again without recursion.
bool Form::UnloadForm(UnloadMode mode) {
    if (!loaded_ || unloading_) return true;
    int cancel = 0;
    if (QueryUnload) QueryUnload(cancel, mode);
    if (cancel != 0) return false;
    unloading_ = true;
    if (Unload) Unload();
    if (visible_) {
        visible_ = false;
        ws_->HideForm(*this);
    }
    loaded_ = false;
    shownSinceLoad_ = false;
    activeControl_ = nullptr;
    // This stands outside the loop over controls_ below, because elements that go may take
    // themselves off that list.
    for (ControlArrayBase* a : arrays_) a->UnloadRunTimeElements();
    ws_->FormUnloaded(*this);
    for (Control* c : controls_)
        if (c->Kind() == ControlKind::Timer) ws_->TimerChanged(*static_cast<Timer*>(c));
    unloading_ = false;
    return true;
}

void Form::PopupMenu(Menu& menu) { ws_->PopupMenu(*this, menu); }

void Form::MoveFocus(Control* c) {
    if (c == activeControl_) return;
    Control* old = activeControl_;
    // The new control is recorded before LostFocus fires. If that handler moves the focus
    // elsewhere, activeControl_ no longer equals c and the outdated GotFocus is skipped.
    activeControl_ = c;
    if (old != nullptr) old->FireLostFocus();
    if (c != nullptr && activeControl_ == c) c->FireGotFocus();
}

// Finds the next stop in tab order, wrapping at both ends: going back from place 0 of 3 gives (0 +
// 3 - 1) % 3 = 2. The control c stays in the list even if it cannot take focus, to mark the
// starting place. If c is null or not on the form, the search starts at the first or last stop;
// with nowhere else to go it returns null.
Control* Form::NextTabControl(const Control* c, bool backwards) const {
    std::vector<Control*> order;
    for (Control* k : controls_)
        if (k == c || (k->CanFocus() && k->TabStop() && k->Visible() && k->Enabled())) order.push_back(k);
    // Tab indexes can repeat, so a stable sort keeps equal ones in the order of controls_.
    std::stable_sort(order.begin(), order.end(), [](Control* a, Control* b) { return a->TabIndex() < b->TabIndex(); });
    auto it = std::find(order.begin(), order.end(), c);
    if (order.empty() || (order.size() == 1 && it != order.end())) return nullptr;
    if (it == order.end()) return backwards ? order.back() : order.front();
    size_t i = static_cast<size_t>(it - order.begin());
    size_t n = order.size();
    return order[backwards ? (i + n - 1) % n : (i + 1) % n];
}

CommandButton* Form::DefaultButton() const {
    for (Control* c : controls_)
        if (c->Kind() == ControlKind::CommandButton) {
            auto* b = static_cast<CommandButton*>(c);
            if (b->Default() && b->Visible() && b->Enabled()) return b;
        }
    return nullptr;
}

CommandButton* Form::CancelButton() const {
    for (Control* c : controls_)
        if (c->Kind() == ControlKind::CommandButton) {
            auto* b = static_cast<CommandButton*>(c);
            if (b->Cancel() && b->Visible() && b->Enabled()) return b;
        }
    return nullptr;
}

// A key passes the program-wide hook, the default and cancel buttons, the form if keyPreview_ is
// set, and then the control. Handlers get the code by reference, and 0 swallows the key. The
// result is false when the key is used up.
bool Form::RouteKeyDown(Control& c, int& keyCode, int shift) {
    if (System().KeyDownInAnyForm) System().KeyDownInAnyForm(*this, keyCode, shift);
    if (&c != this) {
        // A focused button handles Enter itself, and a multi-line text box needs it for a new
        // line, so neither triggers the default button.
        bool takesEnter = c.Kind() == ControlKind::CommandButton ||
                          (c.Kind() == ControlKind::TextBox && static_cast<TextBox&>(c).MultiLine());
        if (keyCode == vk::Return && shift == 0 && !takesEnter) {
            if (CommandButton* b = DefaultButton()) {
                b->UserClick();
                return false;
            }
        }
        if (keyCode == vk::Escape && shift == 0) {
            if (CommandButton* b = CancelButton()) {
                b->UserClick();
                return false;
            }
        }
        if (keyPreview_) {
            FireKeyDown(keyCode, shift);
            if (keyCode == 0) return false;
        }
    }
    c.FireKeyDown(keyCode, shift);
    return keyCode != 0;
}

bool Form::RouteKeyPress(Control& c, int& keyAscii) {
    // When the form itself is the target it must not get the key twice, once as preview and once
    // as target.
    if (&c != this && keyPreview_) {
        FireKeyPress(keyAscii);
        if (keyAscii == 0) return false;
    }
    c.FireKeyPress(keyAscii);
    return keyAscii != 0;
}

bool Form::RouteKeyUp(Control& c, int& keyCode, int shift) {
    if (&c != this && keyPreview_) {
        FireKeyUp(keyCode, shift);
        if (keyCode == 0) return false;
    }
    c.FireKeyUp(keyCode, shift);
    return keyCode != 0;
}

void Form::FireActivate() {
    if (Activate) Activate();
}
void Form::FireDeactivate() {
    if (Deactivate) Deactivate();
}
void Form::FirePaint() {
    if (Paint) Paint();
}

}  // namespace zarvik::ui
