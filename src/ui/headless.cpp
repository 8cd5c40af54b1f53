/*
 * Plays the window system in memory, so that a test decides what the user does and sees what the
 * program asked for. Calls that would wait for a person go to a responder the test installed, or
 * throw HeadlessError if there is none. Text is measured by fixed rules, and timers follow a clock
 * that moves only in AdvanceTime. Loaded and shown forms are tracked through the base class, while
 * this class keeps the rest of the simulated state.
 */
#include "ui/headless.h"

#include <algorithm>
#include <cmath>

#include "ui/text_util.h"

namespace zarvik::ui {

HeadlessWindowSystem::HeadlessWindowSystem() = default;
HeadlessWindowSystem::~HeadlessWindowSystem() = default;

void HeadlessWindowSystem::OnModal(const std::string& formName, FormResponder r) {
    if (r)
        modalResponders_[formName] = std::move(r);
    else
        modalResponders_.erase(formName);
}

void HeadlessWindowSystem::AnswerMessageBoxes(int result) {
    msgBoxResponder_ = [result](const MessageBoxRequest&) { return result; };
}

int HeadlessWindowSystem::SentToBack(const Form& f) const {
    // Looked up with find, as a form never sent back has no entry and counts as 0.
    auto it = sentToBack_.find(&f);
    return it == sentToBack_.end() ? 0 : it->second;
}

void HeadlessWindowSystem::SetScreenSizePx(int width, int height) {
    screenW_ = width;
    screenH_ = height;
}
void HeadlessWindowSystem::SetTwipsPerPixel(double x, double y) {
    tppX_ = x;
    tppY_ = y;
}
// Buttons are bits in one mask: with 1 and 2 held the mask is 3, and releasing 1 leaves 2.
void HeadlessWindowSystem::SetButtonDown(int button, bool down) {
    if (down)
        buttons_ |= button;
    else
        buttons_ &= ~button;
}
void HeadlessWindowSystem::SetKeyDown(int keyCode, bool down) {
    if (down)
        keys_.insert(keyCode);
    else
        keys_.erase(keyCode);
}

// -- forms

void HeadlessWindowSystem::FormLoaded(Form& f) { TrackLoaded(f); }

// The form is tracked and made active before its responder runs, so the responder sees it as the
// user would. The show is recorded even if the call then throws. Responders are found by form
// name, so forms with the same name share one.
void HeadlessWindowSystem::ShowForm(Form& f, bool modal) {
    RunDeferred();
    TrackShown(f);
    SetActiveForm(&f);
    if (!modal) return;
    modalShows_.push_back(f.Name());
    auto it = modalResponders_.find(f.Name());
    if (it == modalResponders_.end())
        throw HeadlessError("modal form " + f.Name() + " shown, but the test installed no responder for it");
    FormResponder r = it->second;  // the responder may replace itself
    r(f);
    // Either hiding or unloading the form counts as closing it.
    if (f.IsLoaded() && f.Visible())
        throw HeadlessError("modal form " + f.Name() + " is still shown after its responder returned");
}

void HeadlessWindowSystem::HideForm(Form& f) { FormGone(f); }

void HeadlessWindowSystem::FormUnloaded(Form& f) { FormGone(f); }

void HeadlessWindowSystem::FormDestroyed(Form& f) {
    for (auto it = timers_.begin(); it != timers_.end();)
        it = &it->first->Parent() == &f ? timers_.erase(it) : std::next(it);
    // Entries are keyed by address, so one left behind could be taken for a later form at the same
    // place.
    topMost_.erase(&f);
    sentToBack_.erase(&f);
    WindowSystem::FormDestroyed(f);
}

void HeadlessWindowSystem::SetFocus(Control& c) { c.Parent().MoveFocus(&c); }

void HeadlessWindowSystem::PopupMenu(Form& f, Menu& menu) {
    if (!popupResponder_)
        throw HeadlessError("pop-up menu " + menu.Name() + " shown on " + f.Name() + " with no responder");
    RunDeferred();
    auto r = popupResponder_;
    r(f, menu);
}

void HeadlessWindowSystem::DoEvents() {
    ++doEventsCount_;
    RunDeferred();
    if (doEventsHook_) {
        // The copy keeps the running function alive if it installs another hook.
        auto hook = doEventsHook_;
        hook();
    }
}

void HeadlessWindowSystem::KeepDrawn() {
    ++keepDrawnCount_;
    if (keepDrawnHook_) {
        auto hook = keepDrawnHook_;
        hook();
    }
}

int HeadlessWindowSystem::MsgBox(std::string_view prompt, int flags, std::string_view title) {
    MessageBoxRequest req{std::string(prompt), flags, std::string(title)};
    // Recorded before the responder is looked for, so a box that nobody answers still shows up in
    // MessageBoxes(). The responder gets the local req, which stays valid if a nested message box
    // makes the vector grow.
    messageBoxes_.push_back(req);
    RunDeferred();
    if (!msgBoxResponder_)
        throw HeadlessError("message box \"" + req.Prompt + "\" shown, but the test installed no responder");
    auto r = msgBoxResponder_;
    return r(req);
}

// -- mouse

void HeadlessWindowSystem::SetCursorPos(PointPx p) {
    // Right and Bottom lie outside the area: a clip from 10 to 20 allows 10 to 19. The inner max
    // keeps the upper limit from falling below the lower one, which std::clamp requires; an empty
    // clip pins the pointer to its left or top edge.
    if (clip_) {
        p.X = std::clamp(p.X, clip_->Left, std::max(clip_->Left, clip_->Right - 1));
        p.Y = std::clamp(p.Y, clip_->Top, std::max(clip_->Top, clip_->Bottom - 1));
    }
    cursor_ = p;
}

void HeadlessWindowSystem::ClipCursor(std::optional<RectPx> r) {
    clip_ = r;
    // A new clip pulls the pointer inside at once; lifting the clip leaves it where it is.
    if (r) SetCursorPos(cursor_);
}

// -- text metrics

namespace {
bool FixedPitch(const std::string& name) {
    std::string n;
    for (char c : name) n += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    for (const char* k : {"courier", "mono", "console", "consolas", "fixedsys", "terminal"})
        if (n.find(k) != std::string::npos) return true;
    return false;
}

// The order of the tests matters: "I", "M" and "W" must be found in the narrow and wide sets
// before the general rule for capitals. The check for c < 128 protects the cast to char, since
// code point 0x16C would otherwise be cut to 0x6C and pass for "l".
double CharEm(int c) {
    static const std::string narrow = "iIjl!|.,:;'`";
    static const std::string wide = "mwMW@";
    if (c < 128 && narrow.find(static_cast<char>(c)) != std::string::npos) return 0.25;
    if (c == ' ') return 0.3;
    if (c < 128 && wide.find(static_cast<char>(c)) != std::string::npos) return 0.9;
    if (c >= 'A' && c <= 'Z') return 0.7;
    return 0.55;
}

template <class F>
void ForEachLine(std::string_view text, F f) {
    size_t start = 0;
    // The loop runs one step past the end to deliver the last line. An empty text is therefore one
    // empty line, and "a" followed by a line feed gives two lines.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\r' || text[i] == '\n') {
            f(text.substr(start, i - start));
            if (i < text.size() && text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            start = i + 1;
        }
    }
}
}  // namespace

// At 8.25 points and 15 twips per pixel the em is 11 pixels. "Hi" in a proportional font is (0.7 +
// 0.25) x 11 = 10.45, rounded to 10; in bold it is 11.495, rounded to 11. Rounding is done once
// per line, not per character.
double HeadlessWindowSystem::TextWidthPx(const Font& font, std::string_view text) const {
    double em = font.Size * 20.0 / tppY_;
    bool fixed = FixedPitch(font.Name);
    double widest = 0;
    ForEachLine(text, [&](std::string_view line) {
        double w = 0;
        size_t pos = 0;
        while (pos < line.size()) {
            // DecodeUtf8 moves pos forward, which is what ends this loop.
            int c = DecodeUtf8(line, pos);
            w += (fixed ? 0.6 : CharEm(c)) * em;
        }
        if (font.Bold) w *= 1.1;
        widest = std::max(widest, std::round(w));
    });
    return widest;
}

double HeadlessWindowSystem::TextHeightPx(const Font& font, std::string_view text) const {
    double em = font.Size * 20.0 / tppY_;
    int lines = 0;
    ForEachLine(text, [&](std::string_view) { ++lines; });
    // With an em of 11, a line is round(13.75) = 14 pixels high, so two lines take 28.
    return lines * std::round(1.25 * em);
}

bool HeadlessWindowSystem::FontAvailable(std::string_view name) const {
    return fonts_.empty() || std::find(fonts_.begin(), fonts_.end(), name) != fonts_.end();
}

// -- window order

void HeadlessWindowSystem::SetTopMost(Form& f, bool topMost) {
    if (topMost)
        topMost_.insert(&f);
    else
        topMost_.erase(&f);
}
void HeadlessWindowSystem::SendToBack(Form& f) { ++sentToBack_[&f]; }
void HeadlessWindowSystem::BringToFront(Form& f) {
    // A hidden or unloaded form must not become the active one.
    if (f.IsLoaded() && f.Visible()) {
        TrackShown(f);
        SetActiveForm(&f);
    }
}

// -- dialogs

std::optional<Color> HeadlessWindowSystem::ColorDialog(Form*, Color initial) {
    RunDeferred();
    if (!colorResponder_) throw HeadlessError("colour dialog shown, but the test installed no responder");
    auto r = colorResponder_;
    return r(initial);
}
std::optional<Font> HeadlessWindowSystem::FontDialog(Form*, const Font& initial) {
    RunDeferred();
    if (!fontResponder_) throw HeadlessError("font dialog shown, but the test installed no responder");
    auto r = fontResponder_;
    return r(initial);
}
std::optional<std::string> HeadlessWindowSystem::FileDialog(Form*, const FileDialogRequest& request) {
    RunDeferred();
    if (!fileResponder_)
        throw HeadlessError("file dialog \"" + request.Title + "\" shown, but the test installed no responder");
    auto r = fileResponder_;
    return r(request);
}

// -- timers

void HeadlessWindowSystem::TimerChanged(Timer& t) {
    if (t.Running())
        timers_[&t] = {now_ + t.Interval(), timerSeq_++};  // a changed timer starts its interval again
    else
        timers_.erase(&t);
}

// Fires ticks one by one up to and including the target time. From time 0, timers of 100 and 250
// ms advanced by 250 fire at 100, 200 and 250. The search starts afresh after each tick, because a
// handler may start, stop or change timers.
void HeadlessWindowSystem::AdvanceTime(int ms) {
    const int64_t target = now_ + ms;
    for (;;) {
        Timer* next = nullptr;
        // This start value lies just past the target, so a tick due exactly at the target still
        // compares as earlier. Pairs compare by time first, then by scheduling order.
        std::pair<int64_t, uint64_t> due{target + 1, 0};
        for (auto& [t, d] : timers_)
            if (d < due) {
                due = d;
                next = t;
            }
        if (next == nullptr) break;
        // The clock stands at the tick's own time while the handler runs, so timers started there
        // count from that moment.
        now_ = due.first;
        // The next tick is booked before the handler is called, so that stopping or changing the
        // timer in the handler has the last word.
        timers_[next] = {due.first + next->Interval(), timerSeq_++};
        next->FireTimer();
    }
    now_ = target;
}

// -- tray

bool HeadlessWindowSystem::TrayAdd(std::string_view tip, std::string_view) {
    if (!trayAvailable_) return false;
    trayShown_ = true;
    trayTip_ = tip;
    return true;
}

void HeadlessWindowSystem::ClickTray(TrayClick c) {
    // Clicks are dropped while no icon is shown or no handler is set.
    if (trayShown_ && TrayEvent) TrayEvent(c);
}

}  // namespace zarvik::ui
