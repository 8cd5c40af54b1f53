#pragma once
// What only a window system can do for the program's forms: showing them, running pending
// events, message boxes, the screen, the mouse, the clipboard, text metrics, timers, focus,
// window order, common dialogs, file drags and the tray icon. The Qt binder (gui/) and the
// headless system (ui/headless.h) implement it.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/controls.h"
#include "ui/types.h"

namespace zarvik::ui {

struct PointPx {
    int X = 0, Y = 0;
    bool operator==(const PointPx&) const = default;
};
struct RectPx {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool operator==(const RectPx&) const = default;
};
// Border and caption of a form's window in pixels: outer size = client size + these.
struct FrameMetrics {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
};

struct MessageBoxRequest {
    std::string Prompt;
    int Flags = 0;  // mb:: buttons + icon + default button
    std::string Title;
};

struct FileDialogRequest {
    std::string Title;
    std::string InitialDir;
    std::string FileName;
    std::string Filter;  // "Description|pattern|Description|pattern"
    std::string DefaultExt;
    int Flags = 0;
    bool Save = false;
};

// What the tray icon reports: a double click with the left button, or the right button.
enum class TrayClick { LeftDouble = -1, Right = 0 };

class WindowSystem {
public:
    virtual ~WindowSystem() = default;

    // -- forms (called by Form; a window system shows, hides and forgets widgets)
    // The form has just been loaded: create what stands for it.
    virtual void FormLoaded(Form& f) = 0;
    // Shows a loaded form; modal blocks until the form is hidden or unloaded.
    virtual void ShowForm(Form& f, bool modal) = 0;
    virtual void HideForm(Form& f) = 0;
    virtual void FormUnloaded(Form& f) = 0;
    // The form object goes away (also when never loaded).
    virtual void FormDestroyed(Form& f);
    // A timer's settings changed or its form was loaded or unloaded.
    virtual void TimerChanged(Timer& t) = 0;
    virtual void SetFocus(Control& c) = 0;
    virtual void PopupMenu(Form& f, Menu& menu) = 0;
    // Brings the widgets of a form in step with the model now (Refresh).
    virtual void Refresh(Form& f);
    // The same for one control: only its own widget is painted again.
    virtual void RefreshControl(Control& c);

    // -- the program's "let pending events run"
    virtual void DoEvents() = 0;
    // The same from a long run of small steps (each entry of a copy or delete, each folder of
    // a count): input is handled at every call, but the windows may be brought in step with
    // what the steps changed only as often as a person can see it, since drawing each step
    // can cost more than the step itself.
    virtual void DoEventsWhileWorking() { DoEvents(); }
    // -- work left for the next pass of the event loop
    // Runs call once the input being delivered has been handled, before the window system
    // waits for more: at the end of the outermost user action on a control (User...) or timer
    // tick, and before anything else when the program lets pending events run (DoEvents),
    // shows a form, or a message box, pop-up menu or common dialog takes over; not while it
    // only keeps the windows drawn (KeepDrawn), when no handler may run. What a call defers
    // meanwhile runs in the same pass. A window system with an event loop of its own also runs
    // them on its next pass (after a hold of KeepDrawn).
    void Defer(std::function<void()> call);
    // Runs what was deferred, now; a call that is already running them returns at once.
    void RunDeferred();
    // Brackets the delivery of one user action or timer tick; the outermost one's end runs
    // what was deferred.
    void BeginInput() { ++inputDepth_; }
    void EndInput();
    // Lets the window system draw what it must while the program is busy (a window uncovered
    // or resized meanwhile); no handler of the program runs and user input waits.
    virtual void KeepDrawn() = 0;
    // Message box; returns one of mb::OK .. mb::No.
    virtual int MsgBox(std::string_view prompt, int flags = mb::OKOnly, std::string_view title = {}) = 0;
    virtual void Beep() {}
    // Ends the program: the event loop stops once the current handler returns.
    virtual void EndProgram() = 0;

    // -- screen
    virtual double TwipsPerPixelX() const = 0;
    virtual double TwipsPerPixelY() const = 0;
    virtual double ScreenWidth() const = 0;   // twips
    virtual double ScreenHeight() const = 0;  // twips
    // Border and caption of a form's window; the same for every window system, so that the
    // client size of a form does not depend on where it runs.
    virtual FrameMetrics FrameOf(const Form& f) const;

    // -- mouse and keyboard state
    virtual PointPx CursorPos() const = 0;  // screen pixels
    virtual void SetCursorPos(PointPx p) = 0;
    // Keeps the cursor inside r (screen pixels); nullopt releases it.
    virtual void ClipCursor(std::optional<RectPx> r) = 0;
    // Whether a mouse button (kLeftButton ...) or a key (vk::) is held down now.
    virtual bool IsButtonDown(int button) const = 0;
    virtual bool IsKeyDown(int keyCode) const = 0;
    virtual void SetCapture(Control& c) = 0;
    virtual void ReleaseCapture() = 0;
    // A second press on a control within this many seconds of the first is a double click;
    // the program's own time, so that a later one is a click of its own.
    virtual void SetDoubleClickTime(double seconds) = 0;
    // The pointer for the whole program (pointer::Hourglass while busy; Default to end it).
    virtual void SetScreenMousePointer(int p) = 0;
    virtual int ScreenMousePointer() const = 0;

    // -- clipboard (text)
    virtual std::string ClipboardText() const = 0;
    virtual void SetClipboardText(std::string_view text) = 0;

    // -- text metrics, in pixels
    virtual double TextWidthPx(const Font& font, std::string_view text) const = 0;
    virtual double TextHeightPx(const Font& font, std::string_view text) const = 0;
    virtual bool FontAvailable(std::string_view name) const = 0;

    // -- pictures (BMP, JPEG, GIF, PNG), named by a program path
    // Whether the file can be shown as a picture. Without a window system's image readers
    // the file's leading signature decides.
    virtual bool PictureReadable(std::string_view path) const;

    // -- window order
    virtual void SetTopMost(Form& f, bool topMost) = 0;
    virtual void SendToBack(Form& f) = 0;
    virtual void BringToFront(Form& f) = 0;
    // The program's form that is active now, or nullptr.
    Form* ActiveForm() const { return active_; }

    // -- common dialogs (owner may be null); nullopt when cancelled
    virtual std::optional<Color> ColorDialog(Form* owner, Color initial) = 0;
    virtual std::optional<Font> FontDialog(Form* owner, const Font& initial) = 0;
    virtual std::optional<std::string> FileDialog(Form* owner, const FileDialogRequest& request) = 0;

    // -- drag and drop: starts dragging files out of the program
    virtual void StartFileDrag(const FileList& files) = 0;

    // -- tray icon (may be unavailable)
    virtual bool TrayAvailable() const = 0;
    virtual bool TrayAdd(std::string_view tip, std::string_view iconPath) = 0;
    virtual void TrayModify(std::string_view tip) = 0;
    virtual void TrayRemove() = 0;
    Handler<TrayClick> TrayEvent;

    // A key pressed in any of the program's forms (key code, shift state), before the form's
    // own handlers see it: the keys that act whichever of the program's windows has the focus.
    Handler<const Form&, int, int> KeyDownInAnyForm;

    // Forms that are loaded now, in load order.
    const std::vector<Form*>& LoadedForms() const { return loaded_; }

protected:
    // A call was deferred while none was waiting: a window system with an event loop of its
    // own arranges a pass that runs them.
    virtual void DeferredWaiting() {}

    // Makes f the active form of the program: Deactivate on the previous one and Activate on f,
    // only when the active form changes (nullptr: none of the program's forms is active).
    void SetActiveForm(Form* f);
    // When f goes away, the most recently shown visible form becomes active.
    void FormGone(Form& f);
    void TrackLoaded(Form& f);
    void TrackShown(Form& f);

private:
    Form* active_ = nullptr;
    std::vector<Form*> loaded_;
    std::vector<Form*> shownOrder_;  // visible forms, most recent last
    std::vector<std::function<void()>> deferred_;
    bool runningDeferred_ = false;
    int inputDepth_ = 0;
};

// One user action or timer tick being delivered (see WindowSystem::BeginInput).
class InputPass {
public:
    explicit InputPass(WindowSystem& ws) : ws_(ws) { ws_.BeginInput(); }
    ~InputPass() { ws_.EndInput(); }
    InputPass(const InputPass&) = delete;
    InputPass& operator=(const InputPass&) = delete;

private:
    WindowSystem& ws_;
};

}  // namespace zarvik::ui
