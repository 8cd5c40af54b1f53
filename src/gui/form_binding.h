#pragma once
// The binder of one loaded form: its top-level widget, one widget per control, the queue of
// controls whose widgets are out of step, and the translation of Qt input into model events.
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <unordered_map>
#include <vector>

#include "ui/controls.h"

namespace zarvik::gui {

class QtWindowSystem;

class FormBinding : public QObject, public ui::FormPeer {
public:
    FormBinding(QtWindowSystem& ws, ui::Form& form);
    ~FormBinding() override;

    QWidget* Window() const { return window_; }
    ui::Form& Model() const { return form_; }
    QWidget* WidgetOf(const ui::Control& c) const { return static_cast<QWidget*>(c.PeerData()); }
    // Applies every queued change to the widgets.
    void Flush();
    // Runs a nested event loop until the form is hidden or unloaded.
    void RunModal();
    void EndModal();
    void ApplyWindowFlags();
    // The model is going away while the widgets wait for deleteLater: from now on no widget
    // event, signal or filter may reach it.
    void Detach();
    bool Detached() const { return detached_; }

    // -- FormPeer
    void ControlChanged(ui::Control& c) override;
    void ControlCreated(ui::Control& c) override;
    void ControlDestroyed(ui::Control& c) override;

    // -- input from the widgets
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Runs a model handler; an exception never crosses into Qt. While held it runs nothing.
    static void Guard(const std::function<void()>& f);
    // While one is alive the window system only draws for a program that is busy in the middle
    // of its own work: no handler of the program may run.
    class Hold {
    public:
        Hold() { ++held_; }
        ~Hold() { --held_; }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
    };
    static bool Held() { return held_ > 0; }
    // While one is alive, changes of the model reach the widgets at most once in kPace
    // instead of at the next pass of the event loop: a long run of small steps that lets
    // events run after each would otherwise draw every step.
    class Paced {
    public:
        Paced() { ++paced_; }
        ~Paced() { --paced_; }
        Paced(const Paced&) = delete;
        Paced& operator=(const Paced&) = delete;
    };
    static constexpr int kPaceMilliseconds = 20;
    // A model handler is on the stack: one that pumps events itself (a long copy) is still
    // running while those events are delivered.
    static bool HandlerRunning() { return running_ > 0; }
    // Runs f through Guard once no hold is on: at once when free, else from the event loop
    // after the hold; not at all when context goes first.
    static void WhenFree(QObject* context, std::function<void()> f);

    double TppX() const;
    double TppY() const;
    // A length in a control's units as pixels, and back.
    int ToPxX(const ui::Control& c, double v) const;
    int ToPxY(const ui::Control& c, double v) const;

private:
    QWidget* CreateWidget(ui::Control& c);
    void Connect(ui::Control& c, QWidget* w);
    void Watch(QWidget* w, ui::Control& c);
    void Sync(ui::Control& c, uint32_t bits);
    void SyncForm(uint32_t bits);
    void SyncGeometry(ui::Control& c, QWidget* w);
    void SyncColors(ui::Control& c, QWidget* w);
    void SyncText(ui::Control& c, QWidget* w);
    void SyncValue(ui::Control& c, QWidget* w);
    void SyncStyle(ui::Control& c, QWidget* w);
    void SyncItems(ui::Control& c, QWidget* w);
    void SyncPicture(ui::Control& c, QWidget* w);
    QWidget* ParentWidgetOf(ui::Control& c) const;
    ui::Control* ControlOf(QObject* o) const;
    bool MouseEvent(ui::Control& c, QWidget* w, QEvent* e);
    bool KeyEvent(ui::Control& c, QEvent* e);
    bool RouteKeyEvent(ui::Control& c, QEvent* e);
    void ScheduleFlush();

    QtWindowSystem& ws_;
    ui::Form& form_;
    QWidget* window_ = nullptr;
    std::vector<ui::Control*> queue_;
    bool flushScheduled_ = false;
    // The paced flush: at most one waits, however often the changes are flushed meanwhile.
    QTimer paceTimer_;
    bool syncing_ = false;
    bool detached_ = false;
    // Above zero while a control's widget is hidden for good: the focus that Qt moves away
    // from it must not run the form's handlers then, since the form may be being destroyed
    // control by control.
    int tearingDown_ = 0;
    // The last key event routed to a control, to know it when Qt passes it on to the window.
    struct RoutedKey {
        const QEvent* Event = nullptr;
        int Key = 0;
        quint64 Time = 0;
        QEvent::Type Type = QEvent::None;
    } routedKey_;
    std::vector<QPointer<QObject>> modalLoops_;
    // A text box's edit menu, asked for by a right-button press, waits for the release.
    QPointer<QWidget> menuPending_;
    // The widget of the last press: a double click is one only on the widget pressed before.
    QPointer<QWidget> lastPressed_;
    QPoint menuPressedAt_;
    std::unordered_map<QObject*, ui::Control*> watched_;
    static inline int held_ = 0;
    static inline int paced_ = 0;
    static inline int running_ = 0;
};

}  // namespace zarvik::gui
