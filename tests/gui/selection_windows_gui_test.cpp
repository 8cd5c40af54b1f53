// The selection window and the sort dialog in real widgets.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <cstdlib>

#include "app/app.h"
#include "dirwindows/form_select.h"
#include "dirwindows/listing_access.h"
#include "gui/qt_window_system.h"
#include "shared/language.h"
#include "support/test_app.h"

namespace zarvik::gui {
namespace {

// Runs the selection window and the sort dialog on a listing of three named entries in side 0.
// Both dialogs hold the test until they end, so each test queues a timer beforehand that finds the
// open window among the application's top-level widgets and presses its buttons. The results are
// then read from the side's state.
class SelectionWindows : public ::testing::Test {
protected:
    SelectionWindows() {
        SetDefaultTexts(app);
        InitListings(app);
        SideState& s = app.Sides[0];
        for (int i = 0; i < 3; ++i) s.DirEntries[static_cast<size_t>(i)].Name = "file" + std::to_string(i);
        s.LastEntry = 2;
    }
    // The window system comes before the application that refers to it, so it is built first and
    // destroyed last.
    QtWindowSystem ws;
    test::TestApp app{ws};
};

TEST_F(SelectionWindows, APresetActionClosesTheWindowWithoutWaitingForTheUser) {
    app.PresetAction = 1;
    bool stillOpen = false;
    // Had the window stayed open, its Cancel closes it so that the test ends.
    QTimer::singleShot(2000, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            // Hidden windows and those that are not application-modal are passed over, which
            // leaves the dialog.
            if (!w->isVisible() || w->windowModality() != Qt::ApplicationModal) continue;
            stillOpen = true;
            for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
                if (b->text().contains("Cancel")) b->click();
        }
    });
    ShowSelectDialog(app);
    EXPECT_FALSE(stillOpen);
    for (int i = 0; i <= 2; ++i) EXPECT_EQ(app.Sides[0].DirEntries[static_cast<size_t>(i)].Selected, kTrue);
}

TEST_F(SelectionWindows, TheSortDialogStepsAndConfirmsThroughItsButtons) {
    int textPixels = 0;
    QTimer::singleShot(0, [&] {
        ws.DoEvents();
        QWidget* window = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowModality() == Qt::ApplicationModal) window = w;
        ASSERT_NE(window, nullptr);
        QAbstractButton* key = nullptr;
        QAbstractButton* ok = nullptr;
        for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
            if (b->text() == "Sort by Name") key = b;
            if (b->text().contains("Ok")) ok = b;
        }
        ASSERT_NE(key, nullptr);
        ASSERT_NE(ok, nullptr);
        // One click steps the sort key from name to size, which is the value expected after Ok.
        key->click();
        // Pending changes must reach the widgets before the picture is taken.
        ws.DoEvents();
        const QImage shot = window->grab().toImage();
        // Setting ZARVIK_SHOT to a file path keeps the picture for viewing; the result of the test
        // does not depend on it.
        if (const char* out = std::getenv("ZARVIK_SHOT")) shot.save(out);
        // Pixels with a grey value below 100 count as drawn text. This has to come before the Ok
        // click, which ends the dialog.
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) textPixels += qGray(shot.pixel(x, y)) < 100 ? 1 : 0;
        ok->click();
    });
    app.Selection->ShowSortDialog();
    EXPECT_EQ(app.Sides[0].SortKey, kSortBySize);
    EXPECT_GT(textPixels, 200);  // the captions are drawn
}

}  // namespace
}  // namespace zarvik::gui
