#pragma once
// The window system on Qt 6 Widgets: one generic binder turns every loaded form model into a
// top-level widget with a child widget per control, keeps them in step with the model (changes
// are collected per control and applied once per pass of the event loop, so a burst of property
// changes costs one repaint) and turns Qt input into the model's events.
//
// A QApplication must exist before the first form is loaded.
#include <chrono>
#include <map>
#include <memory>
#include <set>

#include "ui/window_system.h"

class QObject;
class QWidget;
class QTimer;
class QSystemTrayIcon;

namespace zarvik::gui {

class FormBinding;

class QtWindowSystem : public ui::WindowSystem {
public:
    QtWindowSystem();
    ~QtWindowSystem() override;

    // The top-level widget of a loaded form, and the widget of a control (nullptr when not
    // loaded); for tests and screenshots.
    QWidget* WidgetOf(const ui::Form& f) const;
    QWidget* WidgetOf(const ui::Control& c) const;
    // Brings every loaded form's widgets in step with the model now.
    void FlushAll();

    // -- WindowSystem
    void FormLoaded(ui::Form& f) override;
    void ShowForm(ui::Form& f, bool modal) override;
    void HideForm(ui::Form& f) override;
    void FormUnloaded(ui::Form& f) override;
    void FormDestroyed(ui::Form& f) override;
    void TimerChanged(ui::Timer& t) override;
    void SetFocus(ui::Control& c) override;
    void PopupMenu(ui::Form& f, ui::Menu& menu) override;
    void Refresh(ui::Form& f) override;
    void DoEvents() override;
    void DoEventsWhileWorking() override;
    void KeepDrawn() override;
    int MsgBox(std::string_view prompt, int flags, std::string_view title) override;
    void Beep() override;
    void EndProgram() override;
    void RefreshControl(ui::Control& c) override;
    double TwipsPerPixelX() const override;
    double TwipsPerPixelY() const override;
    double ScreenWidth() const override;
    double ScreenHeight() const override;
    ui::PointPx CursorPos() const override;
    void SetCursorPos(ui::PointPx p) override;
    void ClipCursor(std::optional<ui::RectPx> r) override;
    bool IsButtonDown(int button) const override;
    bool IsKeyDown(int keyCode) const override;
    void SetCapture(ui::Control& c) override;
    void ReleaseCapture() override;
    void SetDoubleClickTime(double seconds) override;
    void SetScreenMousePointer(int p) override;
    int ScreenMousePointer() const override { return screenPointer_; }
    std::string ClipboardText() const override;
    void SetClipboardText(std::string_view text) override;
    double TextWidthPx(const ui::Font& font, std::string_view text) const override;
    double TextHeightPx(const ui::Font& font, std::string_view text) const override;
    bool FontAvailable(std::string_view name) const override;
    bool PictureReadable(std::string_view path) const override;
    void SetTopMost(ui::Form& f, bool topMost) override;
    void SendToBack(ui::Form& f) override;
    void BringToFront(ui::Form& f) override;
    std::optional<ui::Color> ColorDialog(ui::Form* owner, ui::Color initial) override;
    std::optional<ui::Font> FontDialog(ui::Form* owner, const ui::Font& initial) override;
    std::optional<std::string> FileDialog(ui::Form* owner, const ui::FileDialogRequest& request) override;
    void StartFileDrag(const ui::FileList& files) override;
    bool TrayAvailable() const override;
    bool TrayAdd(std::string_view tip, std::string_view iconPath) override;
    void TrayModify(std::string_view tip) override;
    void TrayRemove() override;

    // -- for the binder
    void ActivatedBySystem(ui::Form& f) { SetActiveForm(&f); }
    void KeyState(int keyCode, bool down);
    std::optional<ui::RectPx> Clip() const { return clip_; }

protected:
    void DeferredWaiting() override;

private:
    std::chrono::steady_clock::time_point lastWorkingDraw_{};
    bool working_ = false;  // since DoEventsWhileWorking, until a plain DoEvents
    FormBinding* BindingOf(const ui::Form& f) const;
    void DropBinding(ui::Form& f);
    std::map<const ui::Form*, std::unique_ptr<FormBinding>> bindings_;
    std::map<ui::Timer*, QTimer*> timers_;
    std::set<int> keysDown_;
    std::optional<ui::RectPx> clip_;
    QWidget* capture_ = nullptr;
    int screenPointer_ = 0;
    std::unique_ptr<QSystemTrayIcon> tray_;
    // What the passes that run deferred calls are posted to; they go with the window system.
    std::unique_ptr<QObject> deferContext_;
};

}  // namespace zarvik::gui
