#include "gui/qt_application.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <exception>
#include <string>

#include "gui/form_binding.h"
#include "platform/end_signals.h"
#include "platform/last_words.h"

namespace zarvik::gui {

void EndOutsideModalLoops(const std::function<bool()>& mainLoopRunning, const std::function<void()>& end, int tries,
                          const std::function<void()>& stopWork) {
    auto again = [&](int left) {
        QTimer::singleShot(25, QCoreApplication::instance(), [mainLoopRunning, end, left, stopWork] {
            EndOutsideModalLoops(mainLoopRunning, end, left, stopWork);
        });
    };
    if (FormBinding::Held()) {
        // The program is in the middle of its own work: the end waits until that is done.
        again(tries);
        return;
    }
    // A handler that delivers events itself while it works (a long copy) is told to stop as
    // the user would stop it; its windows must outlive it, so the end waits for its return.
    const bool handlerRunning = FormBinding::HandlerRunning();
    if (handlerRunning && stopWork) stopWork();
    const int nested = QThread::currentThread()->loopLevel() - (mainLoopRunning() ? 1 : 0);
    if (nested > 0 && tries > 0) {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
        }
        again(tries - 1);
        return;
    }
    if (handlerRunning) {
        again(tries);
        return;
    }
    end();
}

// An exception that leaves the handling of an event is caught here, said, and the program goes
// on: let through, it would end the program through std::terminate.
class GuardedApplication : public QApplication {
public:
    GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& e) {
            platform::SayWhy(std::string("an error in the handling of an event was caught; the program goes on: ") +
                             e.what());
        } catch (...) {
            platform::SayWhy("an error in the handling of an event was caught; the program goes on");
        }
        return false;
    }
};

namespace {

QtMessageHandler g_qtMessages = nullptr;

// While the application is made, its warnings are kept together: the one that gives the
// reason ("could not connect to display") comes before the fatal message that ends it.
bool g_applicationMade = false;
QString g_warnings;

// One line: line breaks and runs of blanks become one blank.
QString OneLine(const QString& text) { return text.simplified(); }

// Qt's own messages go where they went; the last warning is kept, since a library that ends
// the program (the X11 plugin when its connection breaks) says why in one. A fatal message
// (the first line of it) is kept after the warnings that led to it.
void KeepQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        const QString fatal = OneLine(text.section(QLatin1Char('\n'), 0, 0));
        const QString said = g_warnings.isEmpty() ? fatal : g_warnings + QLatin1String("; ") + fatal;
        platform::NoteLibraryMessage(said.toStdString());
    } else if (type != QtDebugMsg && type != QtInfoMsg) {
        const QString warning = OneLine(text);
        g_warnings = g_applicationMade || g_warnings.isEmpty() ? warning : g_warnings + QLatin1String("; ") + warning;
        platform::NoteLibraryMessage(g_warnings.toStdString());
    }
    if (g_qtMessages != nullptr) g_qtMessages(type, context, text);
}

}  // namespace

void KeepRunningWithoutWindows() {
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QCoreApplication::setQuitLockEnabled(false);
}

int ShowLastWordsBox(int argc, char** argv) {
    const char* words = std::getenv(platform::kLastWordsBoxVariable);
    const QString text = QString::fromUtf8(words != nullptr ? words : "");
    ::unsetenv(platform::kLastWordsBoxVariable);
    QApplication app(argc, argv);
    QMessageBox::critical(nullptr, "Zarvik", text);
    return 0;
}

// Qt's messages are kept from before the application is made: without a display, its
// constructor says why in a message and aborts.
struct QtMessagesKept {
    QtMessagesKept() {
        g_applicationMade = false;
        g_warnings.clear();
        g_qtMessages = qInstallMessageHandler(KeepQtMessage);
    }
    ~QtMessagesKept() { qInstallMessageHandler(g_qtMessages); }
    QtMessagesKept(const QtMessagesKept&) = delete;
    QtMessagesKept& operator=(const QtMessagesKept&) = delete;
};

struct QtApplication::Impl {
    Impl(int& argc, char** argv) : app(argc, argv) {}
    QtMessagesKept messagesKept;
    GuardedApplication app;
    // A signal only writes a byte; the event loop reads it and acts on the UI thread.
    platform::EndSignals endSignals;
    std::unique_ptr<QSocketNotifier> notifier;
    std::function<void()> systemEnd;
    std::function<void()> stopWork;
    bool ending = false;
    bool running = false;  // the main event loop has started

    void SystemEnd() {
        if (ending) return;
        ending = true;
        EndOutsideModalLoops(
            [this] { return running; },
            [this] {
                if (systemEnd) systemEnd();
            },
            400, stopWork);
    }
};

QtApplication::QtApplication(int& argc, char** argv) : impl_(std::make_unique<Impl>(argc, argv)) {
    QApplication& app = impl_->app;
    // What was said while the application was made did not end it: an end later on has
    // reasons of its own, and a warning of the start (no runtime folder) would pass for one.
    g_applicationMade = true;
    g_warnings.clear();
    platform::NoteLibraryMessage({});
    KeepRunningWithoutWindows();
    const QString platformName = QGuiApplication::platformName();
    platform::SetBoxesShown(platformName == QLatin1String("xcb") || platformName.startsWith(QLatin1String("wayland")));
    QObject::connect(&app, &QGuiApplication::commitDataRequest, [this](QSessionManager&) { impl_->SystemEnd(); });
    if (const int fd = impl_->endSignals.Descriptor(); fd >= 0) {
        impl_->notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        QObject::connect(impl_->notifier.get(), &QSocketNotifier::activated, [this] {
            impl_->endSignals.Take();
            impl_->SystemEnd();
        });
    }
}

// The notifier goes before the descriptor it watches.
QtApplication::~QtApplication() { impl_->notifier.reset(); }

std::string QtApplication::CommandLine() const {
    QStringList args = QCoreApplication::arguments();
    if (!args.isEmpty()) args.removeFirst();
    return args.join(' ').toStdString();
}

void QtApplication::OnSystemEnd(std::function<void()> handler, std::function<void()> stopWork) {
    impl_->systemEnd = std::move(handler);
    impl_->stopWork = std::move(stopWork);
}

int QtApplication::Run() {
    impl_->running = true;
    return QApplication::exec();
}

void QtApplication::Quit(int code) { QCoreApplication::exit(code); }

}  // namespace zarvik::gui
