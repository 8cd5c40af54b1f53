#include "gui/qt_window_system.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QCursor>
#include <QDrag>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontMetricsF>
#include <QImageReader>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyleHints>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cmath>

#include "gui/convert.h"
#include "gui/form_binding.h"

namespace zarvik::gui {

namespace {
// The offscreen platform of tests keeps no window order.
void RaiseWindow(QWidget* w) {
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) return;
    w->raise();
    w->activateWindow();
}
}  // namespace

QtWindowSystem::QtWindowSystem() : deferContext_(std::make_unique<QObject>()) {}

// The pass runs once the program's handler has returned to the event loop; while the
// program only lets the window system draw (KeepDrawn), it waits for the hold to end.
void QtWindowSystem::DeferredWaiting() {
    QObject* context = deferContext_.get();
    QMetaObject::invokeMethod(
        context, [this, context] { FormBinding::WhenFree(context, [this] { RunDeferred(); }); },
        Qt::QueuedConnection);
}

QtWindowSystem::~QtWindowSystem() {
    for (auto& [t, q] : timers_) delete q;
    timers_.clear();
    for (auto& [f, b] : bindings_) const_cast<ui::Form*>(f)->SetPeer(nullptr);
    bindings_.clear();
}

FormBinding* QtWindowSystem::BindingOf(const ui::Form& f) const {
    auto it = bindings_.find(&f);
    return it == bindings_.end() ? nullptr : it->second.get();
}

QWidget* QtWindowSystem::WidgetOf(const ui::Form& f) const {
    FormBinding* b = BindingOf(f);
    return b ? b->Window() : nullptr;
}

QWidget* QtWindowSystem::WidgetOf(const ui::Control& c) const {
    if (c.Kind() == ui::ControlKind::Form) return WidgetOf(static_cast<const ui::Form&>(c));
    return BindingOf(c.Parent()) ? static_cast<QWidget*>(c.PeerData()) : nullptr;
}

void QtWindowSystem::FlushAll() {
    for (auto& [f, b] : bindings_) b->Flush();
}

// ---------------------------------------------------------------- forms

void QtWindowSystem::FormLoaded(ui::Form& f) {
    TrackLoaded(f);
    if (!BindingOf(f)) bindings_[&f] = std::make_unique<FormBinding>(*this, f);
}

void QtWindowSystem::ShowForm(ui::Form& f, bool modal) {
    RunDeferred();
    FormBinding* b = BindingOf(f);
    if (b == nullptr) return;
    b->Flush();
    QWidget* w = b->Window();
    Qt::WindowModality m = modal ? Qt::ApplicationModal : Qt::NonModal;
    if (w->windowModality() != m) {
        if (w->isVisible()) w->hide();
        w->setWindowModality(m);
    }
    w->show();
    RaiseWindow(w);
    TrackShown(f);
    SetActiveForm(&f);
    if (!modal || !f.IsLoaded() || !f.Visible()) return;
    b->RunModal();
}

void QtWindowSystem::HideForm(ui::Form& f) {
    if (FormBinding* b = BindingOf(f)) {
        b->Window()->hide();
        b->EndModal();
    }
    FormGone(f);
}

// Forgets a form's binder; the binder goes when the event being delivered is done, since the
// unload may run inside an event of one of its widgets.
void QtWindowSystem::DropBinding(ui::Form& f) {
    auto it = bindings_.find(&f);
    if (it == bindings_.end()) return;
    FormBinding* b = it->second.release();
    bindings_.erase(it);
    b->Detach();
    b->EndModal();
    b->Window()->hide();
    b->deleteLater();
}

void QtWindowSystem::FormUnloaded(ui::Form& f) {
    DropBinding(f);
    f.SetPeer(nullptr);
    f.SetPeerData(nullptr);
    for (ui::Control* c : f.Controls()) c->SetPeerData(nullptr);
    FormGone(f);
}

void QtWindowSystem::FormDestroyed(ui::Form& f) {
    DropBinding(f);
    WindowSystem::FormDestroyed(f);
}

void QtWindowSystem::TimerChanged(ui::Timer& t) {
    auto it = timers_.find(&t);
    if (!t.Running()) {
        if (it != timers_.end()) {
            it->second->stop();
            it->second->deleteLater();
            timers_.erase(it);
        }
        return;
    }
    QTimer* q = it == timers_.end() ? nullptr : it->second;
    if (q == nullptr) {
        q = new QTimer;
        ui::Timer* tp = &t;
        QObject::connect(q, &QTimer::timeout, q, [tp] { FormBinding::Guard([tp] { tp->FireTimer(); }); });
        timers_[&t] = q;
    }
    q->start(t.Interval());
}

void QtWindowSystem::SetFocus(ui::Control& c) {
    // A widget still hidden takes no focus: the changes of the form waiting to reach its
    // widgets (a box shown again by the same handler) go first. Otherwise a control hidden by
    // that flush would hand the focus on to its neighbour afterwards.
    if (FormBinding* b = BindingOf(c.Parent())) b->Flush();
    if (QWidget* w = WidgetOf(c)) w->setFocus(Qt::OtherFocusReason);
    c.Parent().MoveFocus(&c);
}

namespace {
void FillMenu(QMenu& q, ui::Menu& m, std::map<QAction*, ui::Menu*>& actions) {
    for (ui::Menu* item : m.Items()) {
        if (!item->Visible()) continue;
        if (item->IsSeparator()) {
            q.addSeparator();
            continue;
        }
        std::vector<ui::Menu*> sub = item->Items();
        if (!sub.empty()) {
            QMenu* s = q.addMenu(ToQString(item->Caption()));
            s->setEnabled(item->Enabled());
            FillMenu(*s, *item, actions);
            continue;
        }
        QAction* a = q.addAction(ToQString(item->Caption()));
        a->setEnabled(item->Enabled());
        a->setCheckable(item->Checked());
        a->setChecked(item->Checked());
        actions[a] = item;
    }
}
}  // namespace

void QtWindowSystem::PopupMenu(ui::Form& f, ui::Menu& menu) {
    RunDeferred();
    FlushAll();
    QMenu q(WidgetOf(f));
    std::map<QAction*, ui::Menu*> actions;
    FillMenu(q, menu, actions);
    QAction* chosen = q.exec(QCursor::pos());
    auto it = actions.find(chosen);
    if (it != actions.end()) FormBinding::Guard([&] { it->second->UserClick(); });
}

void QtWindowSystem::Refresh(ui::Form& f) {
    if (FormBinding* b = BindingOf(f)) {
        b->Flush();
        if (b->Window()->isVisible()) b->Window()->repaint();
    }
}

void QtWindowSystem::RefreshControl(ui::Control& c) {
    FormBinding* b = BindingOf(c.Parent());
    if (b == nullptr) return;
    // In a run of work that lets events run after each step, a control refreshed at every
    // step (the status line naming each folder a count enters) is drawn at the run's pace:
    // its change is queued and reaches the widget with the run's next drawing.
    if (working_ && std::chrono::steady_clock::now() - lastWorkingDraw_ <
                        std::chrono::milliseconds(FormBinding::kPaceMilliseconds)) {
        return;
    }
    b->Flush();
    QWidget* w = b->WidgetOf(c);
    if (w == nullptr) w = b->Window();
    if (w->isVisible()) w->repaint();
}

void QtWindowSystem::DoEvents() {
    working_ = false;
    RunDeferred();
    FlushAll();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void QtWindowSystem::DoEventsWhileWorking() {
    // A delete of 10,000 files spent nine tenths of its time drawing the progress window
    // after each file; fifty times a second is as often as anyone reads it. Input is taken
    // at every call, so Cancel answers at once.
    const auto now = std::chrono::steady_clock::now();
    if (now - lastWorkingDraw_ >= std::chrono::milliseconds(FormBinding::kPaceMilliseconds)) {
        lastWorkingDraw_ = now;
        DoEvents();
        working_ = true;
        return;
    }
    RunDeferred();
    FormBinding::Paced paced;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void QtWindowSystem::KeepDrawn() {
    FlushAll();
    FormBinding::Hold hold;
    // Qt keeps user input for a later pass of the event loop; a socket notifier carries the
    // request to end the program, which must not run in the middle of the program's work.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
}

namespace {
QWidget* ActiveWindowOf(const QtWindowSystem& ws) {
    ui::Form* f = ws.ActiveForm();
    return f ? ws.WidgetOf(*f) : nullptr;
}
}  // namespace

int QtWindowSystem::MsgBox(std::string_view prompt, int flags, std::string_view title) {
    RunDeferred();
    FlushAll();
    QMessageBox box(ActiveWindowOf(*this));
    box.setWindowTitle(title.empty() ? QGuiApplication::applicationDisplayName() : ToQString(title));
    box.setText(ToDrawnText(prompt));
    switch (flags & 0x70) {
        case ui::mb::Critical: box.setIcon(QMessageBox::Critical); break;
        case ui::mb::Question: box.setIcon(QMessageBox::Question); break;
        case ui::mb::Exclamation: box.setIcon(QMessageBox::Warning); break;
        case ui::mb::Information: box.setIcon(QMessageBox::Information); break;
        default: break;
    }
    struct Choice {
        QMessageBox::StandardButton button;
        int result;
    };
    std::vector<Choice> choices;
    switch (flags & 7) {
        case ui::mb::OKCancel: choices = {{QMessageBox::Ok, ui::mb::OK}, {QMessageBox::Cancel, ui::mb::Cancel}}; break;
        case ui::mb::AbortRetryIgnore:
            choices = {{QMessageBox::Abort, ui::mb::Abort},
                       {QMessageBox::Retry, ui::mb::Retry},
                       {QMessageBox::Ignore, ui::mb::Ignore}};
            break;
        case ui::mb::YesNoCancel:
            choices = {
                {QMessageBox::Yes, ui::mb::Yes}, {QMessageBox::No, ui::mb::No}, {QMessageBox::Cancel, ui::mb::Cancel}};
            break;
        case ui::mb::YesNo: choices = {{QMessageBox::Yes, ui::mb::Yes}, {QMessageBox::No, ui::mb::No}}; break;
        case ui::mb::RetryCancel:
            choices = {{QMessageBox::Retry, ui::mb::Retry}, {QMessageBox::Cancel, ui::mb::Cancel}};
            break;
        default: choices = {{QMessageBox::Ok, ui::mb::OK}}; break;
    }
    QMessageBox::StandardButtons all;
    for (auto& c : choices) all |= c.button;
    box.setStandardButtons(all);
    size_t def = static_cast<size_t>((flags >> 8) & 3);
    if (def < choices.size()) box.setDefaultButton(choices[def].button);
    // Esc answers Cancel where there is one, and OK in a box with OK alone.
    for (auto& c : choices)
        if (c.result == ui::mb::Cancel || choices.size() == 1) box.setEscapeButton(c.button);
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    for (auto& c : choices)
        if (box.button(c.button) == clicked) return c.result;
    return choices.back().result;
}

void QtWindowSystem::EndProgram() { QCoreApplication::exit(0); }

void QtWindowSystem::Beep() { QApplication::beep(); }

// ---------------------------------------------------------------- screen, mouse, keys

namespace {
QScreen* Screen() { return QGuiApplication::primaryScreen(); }
}  // namespace

double QtWindowSystem::TwipsPerPixelX() const {
    QScreen* s = Screen();
    double dpi = s ? s->logicalDotsPerInchX() : 96.0;
    return dpi > 0 ? std::round(1440.0 / dpi * 1000.0) / 1000.0 : 15.0;
}
double QtWindowSystem::TwipsPerPixelY() const {
    QScreen* s = Screen();
    double dpi = s ? s->logicalDotsPerInchY() : 96.0;
    return dpi > 0 ? std::round(1440.0 / dpi * 1000.0) / 1000.0 : 15.0;
}
double QtWindowSystem::ScreenWidth() const {
    QScreen* s = Screen();
    return (s ? s->geometry().width() : 1024) * TwipsPerPixelX();
}
double QtWindowSystem::ScreenHeight() const {
    QScreen* s = Screen();
    return (s ? s->geometry().height() : 768) * TwipsPerPixelY();
}

ui::PointPx QtWindowSystem::CursorPos() const {
    QPoint p = QCursor::pos();
    return {p.x(), p.y()};
}
void QtWindowSystem::SetCursorPos(ui::PointPx p) { QCursor::setPos(p.X, p.Y); }

// Qt cannot hold the cursor on the desktop: the binder pulls it back while it moves over the
// program's own windows.
void QtWindowSystem::ClipCursor(std::optional<ui::RectPx> r) { clip_ = r; }

void QtWindowSystem::SetDoubleClickTime(double seconds) {
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(static_cast<int>(std::lround(seconds * 1000)));
}

bool QtWindowSystem::IsButtonDown(int button) const {
    return (ButtonsOf(QGuiApplication::mouseButtons()) & button) != 0;
}

bool QtWindowSystem::IsKeyDown(int keyCode) const {
    Qt::KeyboardModifiers m = QGuiApplication::queryKeyboardModifiers();
    if (keyCode == ui::vk::Shift) return m & Qt::ShiftModifier;
    if (keyCode == ui::vk::Control) return m & Qt::ControlModifier;
    if (keyCode == ui::vk::Menu) return m & Qt::AltModifier;
    if (keyCode == ui::vk::LButton) return IsButtonDown(ui::kLeftButton);
    if (keyCode == ui::vk::RButton) return IsButtonDown(ui::kRightButton);
    if (keyCode == ui::vk::MButton) return IsButtonDown(ui::kMiddleButton);
    return keysDown_.count(keyCode) != 0;
}

void QtWindowSystem::KeyState(int keyCode, bool down) {
    if (keyCode == 0) return;
    if (down)
        keysDown_.insert(keyCode);
    else
        keysDown_.erase(keyCode);
}

void QtWindowSystem::SetCapture(ui::Control& c) {
    ReleaseCapture();
    if (QWidget* w = WidgetOf(c)) {
        w->grabMouse();
        capture_ = w;
    }
}
void QtWindowSystem::ReleaseCapture() {
    if (capture_) capture_->releaseMouse();
    capture_ = nullptr;
}

void QtWindowSystem::SetScreenMousePointer(int p) {
    if (p == screenPointer_) return;
    if (screenPointer_ != ui::pointer::Default) QApplication::restoreOverrideCursor();
    screenPointer_ = p;
    if (p != ui::pointer::Default) QApplication::setOverrideCursor(QCursor(CursorShapeOf(p)));
}

std::string QtWindowSystem::ClipboardText() const { return FromQString(QGuiApplication::clipboard()->text()); }
void QtWindowSystem::SetClipboardText(std::string_view text) { QGuiApplication::clipboard()->setText(ToQString(text)); }

// ---------------------------------------------------------------- text metrics

namespace {
// Rows measure the same font again and again: keep the last one's metrics.
const QFontMetricsF& MetricsOf(const ui::Font& f) {
    static ui::Font last;
    static std::optional<QFontMetricsF> metrics;
    if (!metrics || !(last == f)) {
        last = f;
        metrics.emplace(ToQFont(f));
    }
    return *metrics;
}
}  // namespace

double QtWindowSystem::TextWidthPx(const ui::Font& font, std::string_view text) const {
    const QFontMetricsF& fm = MetricsOf(font);
    double widest = 0;
    for (const QString& line : ToDisplayText(text).split(QLatin1Char('\n')))
        widest = std::max(widest, fm.horizontalAdvance(line));
    return std::round(widest);
}

double QtWindowSystem::TextHeightPx(const ui::Font& font, std::string_view text) const {
    const QFontMetricsF& fm = MetricsOf(font);
    qsizetype lines = ToDisplayText(text).count(QLatin1Char('\n')) + 1;
    return std::round(fm.height()) * static_cast<double>(lines);
}

// The family's name must match in letter case as well: a name that differs in case is not
// the font asked for (the rows then fall back to "Courier").
bool QtWindowSystem::FontAvailable(std::string_view name) const {
    return QFontDatabase::families().contains(ToQString(name), Qt::CaseSensitive);
}

bool QtWindowSystem::PictureReadable(std::string_view path) const {
    QImageReader reader(ToHostQPath(path));
    return !reader.read().isNull();
}

// ---------------------------------------------------------------- window order

void QtWindowSystem::SetTopMost(ui::Form& f, bool) {
    if (FormBinding* b = BindingOf(f)) b->ApplyWindowFlags();
}
void QtWindowSystem::SendToBack(ui::Form& f) {
    if (QWidget* w = WidgetOf(f)) w->lower();
}
void QtWindowSystem::BringToFront(ui::Form& f) {
    QWidget* w = WidgetOf(f);
    if (w == nullptr || !f.Visible()) return;
    RaiseWindow(w);
    TrackShown(f);
    SetActiveForm(&f);
}

// ---------------------------------------------------------------- common dialogs

std::optional<ui::Color> QtWindowSystem::ColorDialog(ui::Form* owner, ui::Color initial) {
    RunDeferred();
    FlushAll();
    // Every call starts with 16 white custom colours, whatever the user defined before.
    for (int i = 0; i < QColorDialog::customCount(); ++i) QColorDialog::setCustomColor(i, Qt::white);
    QColor c = QColorDialog::getColor(ToQColor(initial), owner ? WidgetOf(*owner) : nullptr, QString(),
                                      QColorDialog::DontUseNativeDialog);
    if (!c.isValid()) return std::nullopt;
    return FromQColor(c);
}

std::optional<ui::Font> QtWindowSystem::FontDialog(ui::Form* owner, const ui::Font& initial) {
    RunDeferred();
    FlushAll();
    bool ok = false;
    QFont f = QFontDialog::getFont(&ok, ToQFont(initial), owner ? WidgetOf(*owner) : nullptr, QString(),
                                   QFontDialog::DontUseNativeDialog);
    if (!ok) return std::nullopt;
    ui::Font chosen = FromQFont(f);
    chosen.Bold = f.weight() >= QFont::Medium;  // a medium weight already counts as bold
    return chosen;
}

std::optional<std::string> QtWindowSystem::FileDialog(ui::Form* owner, const ui::FileDialogRequest& r) {
    RunDeferred();
    FlushAll();
    QFileDialog d(owner ? WidgetOf(*owner) : nullptr, ToQString(r.Title));
    d.setOption(QFileDialog::DontUseNativeDialog);
    d.setAcceptMode(r.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    d.setFileMode(r.Save ? QFileDialog::AnyFile : (r.Flags & 4096) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // The program asks before it replaces a file only where the request says so (the
    // overwrite-prompt flag); otherwise it asks on its own, once.
    constexpr int kOverwritePrompt = 2;
    if ((r.Flags & kOverwritePrompt) == 0) d.setOption(QFileDialog::DontConfirmOverwrite);
    const QStringList filters = ToQtNameFilters(r.Filter);
    if (!filters.isEmpty()) d.setNameFilters(filters);
    if (!r.InitialDir.empty()) d.setDirectory(ToHostQPath(r.InitialDir));
    // A default name with a folder is a program path: the dialog offers that host file, not
    // a file whose name is the path's text.
    if (!r.FileName.empty()) {
        const bool path = r.FileName.find_first_of("\\:") != std::string::npos;
        d.selectFile(path ? ToHostQPath(r.FileName) : ToQString(r.FileName));
    }
    if (!r.DefaultExt.empty()) d.setDefaultSuffix(ToQString(r.DefaultExt));
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return std::nullopt;
    return FromDialogQPath(d.selectedFiles().front());
}

// ---------------------------------------------------------------- drag and tray

void QtWindowSystem::StartFileDrag(const ui::FileList& files) {
    QWidget* source = ActiveWindowOf(*this);
    if (source == nullptr || files.empty()) return;
    auto* mime = new QMimeData;
    QList<QUrl> urls;
    for (const std::string& f : files) urls << QUrl::fromLocalFile(ToHostQPath(f));
    mime->setUrls(urls);
    QDrag drag(source);
    drag.setMimeData(mime);
    drag.exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction);
}

bool QtWindowSystem::TrayAvailable() const { return QSystemTrayIcon::isSystemTrayAvailable(); }

bool QtWindowSystem::TrayAdd(std::string_view tip, std::string_view iconPath) {
    if (!TrayAvailable()) return false;
    QIcon icon(ToHostQPath(iconPath));
    if (icon.isNull()) icon = QApplication::windowIcon();
    if (icon.isNull()) {
        QPixmap p(16, 16);
        p.fill(QColor(0, 0, 128));
        icon = QIcon(p);
    }
    tray_ = std::make_unique<QSystemTrayIcon>(icon);
    tray_->setToolTip(ToQString(tip));
    QObject::connect(tray_.get(), &QSystemTrayIcon::activated, tray_.get(),
                     [this](QSystemTrayIcon::ActivationReason r) {
                         if (!TrayEvent) return;
                         if (r == QSystemTrayIcon::DoubleClick)
                             FormBinding::Guard([&] { TrayEvent(ui::TrayClick::LeftDouble); });
                         else if (r == QSystemTrayIcon::Context)
                             FormBinding::Guard([&] { TrayEvent(ui::TrayClick::Right); });
                     });
    tray_->show();
    return true;
}

void QtWindowSystem::TrayModify(std::string_view tip) {
    if (tray_) tray_->setToolTip(ToQString(tip));
}

void QtWindowSystem::TrayRemove() {
    if (!tray_) return;
    tray_->hide();
    tray_.reset();
}

}  // namespace zarvik::gui
