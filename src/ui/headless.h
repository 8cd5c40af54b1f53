#pragma once
// The window system for tests: no display, everything deterministic and scriptable.
//
// - A modal show calls the responder the test installed for that form's name; the responder
//   answers as a user would (sets texts, presses buttons), which must hide the form. A modal
//   show without a responder, or a form still shown after its responder, throws HeadlessError,
//   so a test fails instead of hanging. Message boxes, pop-up menus and common dialogs work the
//   same way with their own responders, and each one shown is recorded.
// - Text metrics: the em of a font is Size x 20 / TwipsPerPixelY pixels (11 px for 8.25 points
//   at 15 twips per pixel). In a fixed-pitch font (a name containing "Courier", "Mono",
//   "Console", "Consolas", "Fixedsys" or "Terminal") every character is 0.6 em wide. Otherwise
//   "iIjl!|.,:;'`" are 0.25 em, " " is 0.3 em, "mwMW@" 0.9 em, other capitals 0.7 em and every
//   other character 0.55 em. Bold adds a tenth. A line's width is rounded to whole pixels; a
//   text's width is its widest line (lines break at CR, LF or CR LF); its height is the line
//   count times round(1.25 em).
// - Timers run only when the test advances the clock (AdvanceTime) or fires one.
// - Screen size, twips per pixel, mouse position, buttons and keys held, fonts available are
//   settable; the clipboard is a string.
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "ui/window_system.h"

namespace zarvik::ui {

class HeadlessError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class HeadlessWindowSystem : public WindowSystem {
public:
    HeadlessWindowSystem();
    ~HeadlessWindowSystem() override;

    // -- responders
    using FormResponder = std::function<void(Form&)>;
    // Answers every modal show of the form with this name (until replaced; empty removes).
    void OnModal(const std::string& formName, FormResponder r);
    using MessageBoxResponder = std::function<int(const MessageBoxRequest&)>;
    void OnMessageBox(MessageBoxResponder r) { msgBoxResponder_ = std::move(r); }
    // Answers every message box with the same result.
    void AnswerMessageBoxes(int result);
    // Chooses an item of a pop-up menu (call UserClick on it) or nothing.
    void OnPopupMenu(std::function<void(Form&, Menu&)> r) { popupResponder_ = std::move(r); }
    void OnColorDialog(std::function<std::optional<Color>(Color)> r) { colorResponder_ = std::move(r); }
    void OnFontDialog(std::function<std::optional<Font>(const Font&)> r) { fontResponder_ = std::move(r); }
    void OnFileDialog(std::function<std::optional<std::string>(const FileDialogRequest&)> r) {
        fileResponder_ = std::move(r);
    }
    // Runs at every DoEvents (a test presses Cancel while a long loop runs).
    void OnDoEvents(std::function<void()> r) { doEventsHook_ = std::move(r); }
    // Runs at every KeepDrawn.
    void OnKeepDrawn(std::function<void()> r) { keepDrawnHook_ = std::move(r); }

    // -- what happened
    const std::vector<MessageBoxRequest>& MessageBoxes() const { return messageBoxes_; }
    // The texts of the message boxes, in the order shown.
    std::vector<std::string> MessageTexts() const {
        std::vector<std::string> texts;
        for (const MessageBoxRequest& m : messageBoxes_) texts.push_back(m.Prompt);
        return texts;
    }
    const std::vector<std::string>& ModalShows() const { return modalShows_; }
    int DoEventsCount() const { return doEventsCount_; }
    int KeepDrawnCount() const { return keepDrawnCount_; }
    // How often the program asked to end.
    int EndRequests() const { return endRequests_; }
    int BeepCount() const { return beeps_; }
    const FileList& LastDrag() const { return lastDrag_; }
    bool IsTopMost(const Form& f) const { return topMost_.count(&f) != 0; }
    // How often a form was sent to the back of the window order.
    int SentToBack(const Form& f) const;
    std::optional<RectPx> CursorClip() const { return clip_; }
    Control* Captured() const { return capture_; }
    // The double-click time the program set last, in seconds (0 while it set none).
    double DoubleClickTime() const { return doubleClickTime_; }

    // -- settings
    void SetScreenSizePx(int width, int height);
    void SetTwipsPerPixel(double x, double y);
    void SetButtonDown(int button, bool down);
    void SetKeyDown(int keyCode, bool down);
    // Only these font names are available (empty: every name).
    void SetAvailableFonts(std::vector<std::string> names) { fonts_ = std::move(names); }
    void SetTrayAvailable(bool v) { trayAvailable_ = v; }

    // -- timers
    // Advances the clock, firing every due tick in time order.
    void AdvanceTime(int ms);
    int64_t Now() const { return now_; }
    bool IsScheduled(const Timer& t) const { return timers_.count(const_cast<Timer*>(&t)) != 0; }

    // -- tray
    bool TrayShown() const { return trayShown_; }
    const std::string& TrayTip() const { return trayTip_; }
    void ClickTray(TrayClick c);

    // -- WindowSystem
    void FormLoaded(Form& f) override;
    void ShowForm(Form& f, bool modal) override;
    void HideForm(Form& f) override;
    void FormUnloaded(Form& f) override;
    void TimerChanged(Timer& t) override;
    void SetFocus(Control& c) override;
    void PopupMenu(Form& f, Menu& menu) override;
    void DoEvents() override;
    void KeepDrawn() override;
    int MsgBox(std::string_view prompt, int flags, std::string_view title) override;
    void Beep() override { ++beeps_; }
    void EndProgram() override { ++endRequests_; }
    double TwipsPerPixelX() const override { return tppX_; }
    double TwipsPerPixelY() const override { return tppY_; }
    double ScreenWidth() const override { return screenW_ * tppX_; }
    double ScreenHeight() const override { return screenH_ * tppY_; }
    PointPx CursorPos() const override { return cursor_; }
    void SetCursorPos(PointPx p) override;
    void ClipCursor(std::optional<RectPx> r) override;
    bool IsButtonDown(int button) const override { return (buttons_ & button) != 0; }
    bool IsKeyDown(int keyCode) const override { return keys_.count(keyCode) != 0; }
    void SetCapture(Control& c) override { capture_ = &c; }
    void ReleaseCapture() override { capture_ = nullptr; }
    void SetDoubleClickTime(double seconds) override { doubleClickTime_ = seconds; }
    void SetScreenMousePointer(int p) override { screenPointer_ = p; }
    int ScreenMousePointer() const override { return screenPointer_; }
    std::string ClipboardText() const override { return clipboard_; }
    void SetClipboardText(std::string_view text) override { clipboard_ = text; }
    double TextWidthPx(const Font& font, std::string_view text) const override;
    double TextHeightPx(const Font& font, std::string_view text) const override;
    bool FontAvailable(std::string_view name) const override;
    void SetTopMost(Form& f, bool topMost) override;
    void SendToBack(Form& f) override;
    void BringToFront(Form& f) override;
    std::optional<Color> ColorDialog(Form* owner, Color initial) override;
    std::optional<Font> FontDialog(Form* owner, const Font& initial) override;
    std::optional<std::string> FileDialog(Form* owner, const FileDialogRequest& request) override;
    void StartFileDrag(const FileList& files) override { lastDrag_ = files; }
    bool TrayAvailable() const override { return trayAvailable_; }
    bool TrayAdd(std::string_view tip, std::string_view iconPath) override;
    void TrayModify(std::string_view tip) override { trayTip_ = tip; }
    void TrayRemove() override { trayShown_ = false; }
    void FormDestroyed(Form& f) override;

private:
    std::map<std::string, FormResponder> modalResponders_;
    MessageBoxResponder msgBoxResponder_;
    std::function<void(Form&, Menu&)> popupResponder_;
    std::function<std::optional<Color>(Color)> colorResponder_;
    std::function<std::optional<Font>(const Font&)> fontResponder_;
    std::function<std::optional<std::string>(const FileDialogRequest&)> fileResponder_;
    std::function<void()> doEventsHook_;
    std::function<void()> keepDrawnHook_;
    std::vector<MessageBoxRequest> messageBoxes_;
    std::vector<std::string> modalShows_;
    int doEventsCount_ = 0, beeps_ = 0;
    int keepDrawnCount_ = 0;
    int endRequests_ = 0;
    FileList lastDrag_;
    std::set<const Form*> topMost_;
    std::map<const Form*, int> sentToBack_;
    std::optional<RectPx> clip_;
    Control* capture_ = nullptr;
    double doubleClickTime_ = 0;
    int screenW_ = 1024, screenH_ = 768;
    double tppX_ = 15, tppY_ = 15;
    PointPx cursor_;
    int buttons_ = 0;
    std::set<int> keys_;
    int screenPointer_ = 0;
    std::string clipboard_;
    std::vector<std::string> fonts_;
    // Next due time of each running timer, and the order it was scheduled in (ties fire in it).
    std::map<Timer*, std::pair<int64_t, uint64_t>> timers_;
    uint64_t timerSeq_ = 0;
    int64_t now_ = 0;
    bool trayAvailable_ = true, trayShown_ = false;
    std::string trayTip_;
};

}  // namespace zarvik::ui
