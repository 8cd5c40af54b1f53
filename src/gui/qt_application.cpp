#include "gui/qt_application.h"

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include "gui/form_binding.h"
#include "platform/end_signals.h"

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

struct QtApplication::Impl {
    Impl(int& argc, char** argv) : app(argc, argv) {}
    QApplication app;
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
    // The program ends through its quit handling, not when its last window closes.
    app.setQuitOnLastWindowClosed(false);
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
