// The window system's own colour, font and file dialogs, answered in the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QTimer>

#include "gui/qt_window_system.h"
#include "platform/filesystem.h"
#include "support/temp_dir.h"

namespace zarvik::gui {
namespace {

TEST(CommonDialogsGui, TheFileDialogOffersEveryFilterWithTheFirstChosenAndCancelGivesNothing) {
    QtWindowSystem ws;
    QStringList filters;
    QString selected;
    bool native = true;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        filters = d->nameFilters();
        selected = d->selectedNameFilter();
        native = !d->testOption(QFileDialog::DontUseNativeDialog);
        d->reject();
    });
    ui::FileDialogRequest r;
    r.Title = "Load";
    r.Filter = "Config Files (*.cfg)|*.cfg|All Files (*.*)|*.*";
    r.Flags = 4096;
    EXPECT_EQ(ws.FileDialog(nullptr, r), std::nullopt);
    ASSERT_EQ(filters.size(), 2);
    EXPECT_EQ(selected, filters.front());
    EXPECT_TRUE(filters.front().contains("*.cfg"));
    EXPECT_FALSE(native);
}

// A save that proposes the settings file by its full path chooses that file, not a file
// named after the path in the starting directory.
TEST(CommonDialogsGui, AProposedFullPathIsTheFileChosen) {
    test::TempDir dir;
    platform::SetDriveMap("C=/;T=" + dir.str());
    QtWindowSystem ws;
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        static_cast<QDialog*>(d)->accept();
    });
    ui::FileDialogRequest r;
    r.Title = "Save";
    r.InitialDir = "T:\\";
    r.FileName = "T:\\Zarvik.cfg";
    r.Save = true;
    EXPECT_EQ(ws.FileDialog(nullptr, r), std::optional<std::string>("T:\\Zarvik.cfg"));
    platform::SetDriveMap("");
}

TEST(CommonDialogsGui, TheColourDialogStartsOnThePassedColourWithWhiteCustomColours) {
    QtWindowSystem ws;
    QColorDialog::setCustomColor(3, Qt::red);  // a colour the user defined in an earlier call
    QColor current;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        current = d->currentColor();
        d->accept();
    });
    const auto chosen = ws.ColorDialog(nullptr, ui::RGB(10, 20, 30));
    EXPECT_EQ(current, QColor(10, 20, 30));
    EXPECT_EQ(chosen, ui::RGB(10, 20, 30));
    for (int i = 0; i < QColorDialog::customCount(); ++i) EXPECT_EQ(QColorDialog::customColor(i), QColor(Qt::white)) << i;
}

}  // namespace
}  // namespace zarvik::gui
