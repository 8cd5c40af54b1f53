// Ending the program while a handler waits in a modal window, or works and delivers events
// itself: the window closes first, the work is asked to stop, and the end comes only after
// that handler has returned.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QEventLoopLocker>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include "gui/form_binding.h"
#include "gui/qt_application.h"

namespace zarvik::gui {
namespace {

TEST(SystemEnd, ComesAfterTheHandlerThatWaitsInAModalWindowHasReturned) {
    QEventLoop mainLoop;
    bool handlerReturned = false;
    bool endedAfterIt = false;
    bool ended = false;
    QTimer::singleShot(0, [&] {
        QDialog dialog;
        dialog.setModal(true);
        QTimer::singleShot(0, [&] {
            EndOutsideModalLoops([] { return true; }, [&] {
                ended = true;
                endedAfterIt = handlerReturned;
                mainLoop.quit();
            });
        });
        dialog.exec();
        handlerReturned = true;
    });
    QTimer::singleShot(10000, &mainLoop, &QEventLoop::quit);  // a dialog left open ends the test
    mainLoop.exec();
    EXPECT_TRUE(ended);
    EXPECT_TRUE(endedAfterIt);
}

TEST(SystemEnd, AsksAHandlerThatDeliversEventsItselfToStopAndComesAfterItHasReturned) {
    QEventLoop mainLoop;
    bool stopAsked = false;
    bool handlerReturned = false;
    bool endedAfterIt = false;
    bool ended = false;
    QTimer::singleShot(0, [&] {
        FormBinding::Guard([&] {
            QTimer::singleShot(0, [&] {
                EndOutsideModalLoops([] { return true; },
                                     [&] {
                                         ended = true;
                                         endedAfterIt = handlerReturned;
                                         mainLoop.quit();
                                     },
                                     400, [&] { stopAsked = true; });
            });
            // A long copy: it shows its progress until it is cancelled, and tidies up after.
            QElapsedTimer clock;
            clock.start();
            while (!stopAsked && clock.elapsed() < 10000) QCoreApplication::processEvents();
            for (int i = 0; i < 4; ++i) {
                QThread::msleep(30);
                QCoreApplication::processEvents();
            }
        });
        handlerReturned = true;
    });
    QTimer::singleShot(10000, &mainLoop, &QEventLoop::quit);
    mainLoop.exec();
    EXPECT_TRUE(stopAsked);
    EXPECT_TRUE(ended);
    EXPECT_TRUE(endedAfterIt);
}

// With no window of the program shown (the main window in the tray), a dialog that closes, or
// the last of Qt's quit locks that goes, leaves the program running: Qt's defaults would end its
// event loop there, without a word.
TEST(SystemEnd, NeitherTheLastWindowClosingNorAQuitLockGoingEndsTheProgram) {
    const bool quitOnClose = QGuiApplication::quitOnLastWindowClosed();
    const bool quitLock = QCoreApplication::isQuitLockEnabled();
    KeepRunningWithoutWindows();
    for (QWidget* w : QApplication::topLevelWidgets()) w->hide();
    QTimer::singleShot(0, [] {
        auto* dialog = new QDialog;
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
        QTimer::singleShot(20, dialog, &QDialog::close);
    });
    QTimer::singleShot(80, [] { QEventLoopLocker released; });
    QTimer::singleShot(400, [] { QCoreApplication::exit(7); });
    EXPECT_EQ(QApplication::exec(), 7);
    QGuiApplication::setQuitOnLastWindowClosed(quitOnClose);
    QCoreApplication::setQuitLockEnabled(quitLock);
}

}  // namespace
}  // namespace zarvik::gui
