// Ending the program while a handler waits in a modal window: the window closes first and
// the end comes only after that handler has returned.
#include <gtest/gtest.h>

#include <QDialog>
#include <QEventLoop>
#include <QTimer>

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

}  // namespace
}  // namespace zarvik::gui
