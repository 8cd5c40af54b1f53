// The window system's own colour, font and file dialogs, answered in the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QTimer>
#include <filesystem>
#include <optional>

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

// A save dialog given a program path as its default name offers that host file and gives the
// program path back; it does not ask about replacing the file (the program asks itself).
TEST(CommonDialogsGui, TheSaveDialogOffersTheHostFileOfAProgramPath) {
    test::TempDir dir;
    dir.write("cfg/tour.cfg", "old");
    dir.write("cfg/README", "no period");
    platform::SetDriveMap("C=/;H=" + dir.str());
    QtWindowSystem ws;
    QString directory;
    QStringList selected;
    QStringList filters;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        directory = d->directory().absolutePath();
        selected = d->selectedFiles();
        filters = d->nameFilters();
        QMetaObject::invokeMethod(d, "accept");
    });
    ui::FileDialogRequest r;
    r.Title = "Save";
    r.InitialDir = "H:\\cfg";
    r.FileName = "H:\\cfg\\tour.cfg";
    r.Filter = "Config Files (*.cfg)|*.cfg|All Files (*.*)|*.*";
    r.Save = true;
    EXPECT_EQ(ws.FileDialog(nullptr, r), std::optional<std::string>("H:\\cfg\\tour.cfg"));
    EXPECT_EQ(directory.toStdString(), dir.str() + "/cfg");
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.front().toStdString(), dir.str() + "/cfg/tour.cfg");
    // "All Files" lists every file, also those without a period.
    ASSERT_EQ(filters.size(), 2);
    EXPECT_TRUE(filters[1].endsWith("(*)")) << filters[1].toStdString();
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "cfg" / "H:\\cfg\\tour.cfg"));

    // A name the user types in the program's form is the file it names.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->selectFile(QStringLiteral("H:\\typed.cfg"));
        QMetaObject::invokeMethod(d, "accept");
    });
    EXPECT_EQ(ws.FileDialog(nullptr, r), std::optional<std::string>("H:\\typed.cfg"));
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
