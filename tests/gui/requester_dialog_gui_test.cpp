// A requester file with every element type shown by "*!Requester" in real widgets.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QTimer>
#include <cstdlib>
#include <filesystem>

#include "app/app.h"
#include "gui/qt_window_system.h"
#include "platform/environment.h"
#include "platform/filesystem.h"
#include "requesters/requester_dialogs_provider.h"
#include "support/temp_dir.h"
#include "support/test_app.h"

namespace zarvik::gui {
namespace {

// The requester file with every element as "T:\every.req", with T: the temporary directory
// and the program's own.
void MapEveryElementFile(const test::TempDir& tmp) {
    std::filesystem::copy_file(std::filesystem::path(ZARVIK_TEST_DATA_DIR) / "requesters" / "every_element.req",
                               tmp.path() / "every.req");
    platform::SetDriveMap("C=/;T=" + tmp.str());
    platform::SetProgramDirectory("T:\\");
}

// A window system and the program state a requester needs.
struct RequesterWorld {
    QtWindowSystem ws;
    test::TestApp app{ws};
    RequesterWorld() {
        app.Opt.TempDir = "T:\\";
        app.Opt.Buttons.resize(2);
    }
};

TEST(RequesterDialog, EveryElementIsShownAndCancelEndsTheShow) {
    test::TempDir tmp;
    MapEveryElementFile(tmp);
    QImage dot(8, 8, QImage::Format_RGB32);
    dot.fill(Qt::yellow);
    ASSERT_TRUE(dot.save(QString::fromStdString((tmp.path() / "dot.png").string())));
    RequesterWorld world;
    QtWindowSystem& ws = world.ws;
    App& app = world.app;
    app.CommandArgument = "T:\\every.req";
    app.CommandHasArgument = kTrue;
    RequesterDialogsProvider provider(app);

    bool checked = false;
    QTimer::singleShot(0, [&] {
        ws.DoEvents();
        FormRequester& form = provider.Window();
        requesters::ControlRequester* control = form.ControlRequester();
        ASSERT_NE(control, nullptr);
        const double tppX = ws.TwipsPerPixelX();
        EXPECT_EQ(ws.WidgetOf(form)->windowTitle(), "Every element");
        EXPECT_DOUBLE_EQ(form.Width(), 307 * tppX);

        QImage shot = ws.WidgetOf(control->Surface())->grab().toImage();
        EXPECT_EQ(QColor(shot.pixel(150, 190)), QColor(0, 0, 255));  // the back colour
        EXPECT_EQ(QColor(shot.pixel(240, 120)), QColor(255, 0, 0));  // the rectangle's top edge
        EXPECT_EQ(QColor(shot.pixel(240, 150)), QColor(0, 0, 255));  // not filled
        EXPECT_EQ(QColor(shot.pixel(240, 100)), QColor(255, 0, 0));  // the line
        EXPECT_EQ(QColor(shot.pixel(80, 18)), QColor(0, 255, 0));     // the opaque label
        EXPECT_EQ(QColor(shot.pixel(85, 45)), QColor(0, 0, 255));    // the clear one lets it through

        auto* cycle = static_cast<QAbstractButton*>(ws.WidgetOf(control->Command(1)));
        EXPECT_EQ(cycle->text(), "@Large");
        EXPECT_FALSE(cycle->icon().isNull());
        EXPECT_EQ(static_cast<QLineEdit*>(ws.WidgetOf(control->Text(0)))->text(), "typed");
        EXPECT_EQ(static_cast<QCheckBox*>(ws.WidgetOf(control->Check(0)))->checkState(), Qt::PartiallyChecked);
        auto* combo = static_cast<QComboBox*>(ws.WidgetOf(control->Combo(0)));
        EXPECT_TRUE(combo->isVisible());
        EXPECT_GT(combo->height(), 15);
        EXPECT_EQ(combo->count(), 2);
        EXPECT_EQ(combo->currentText(), "two");
        QWidget* cancel = ws.WidgetOf(control->Command(0));
        EXPECT_EQ(cancel->geometry().topLeft(), QPoint(10, 160));
        EXPECT_EQ(cancel->size(), QSize(80, 25));
        checked = true;
        static_cast<QAbstractButton*>(cancel)->click();
    });
    app.RequestText = "not cancelled";
    provider.RunRequester(1);
    EXPECT_TRUE(checked);
    EXPECT_EQ(app.RequestText, "");
    EXPECT_FALSE(ws.WidgetOf(provider.Window())->isVisible());
    platform::SetDriveMap("");
}

// A requester embedded over a bank cell of a window already on screen shows its elements.
TEST(RequesterDialog, AnEmbeddedRequesterShowsItsElementsInTheCell) {
    test::TempDir tmp;
    MapEveryElementFile(tmp);
    RequesterWorld world;
    QtWindowSystem& ws = world.ws;
    App& app = world.app;
    ui::Form main(ws, "FormMain");
    main.Move(0, 0, 9000, 7000);
    app.MainForm = &main;
    main.Show();
    ws.DoEvents();
    RequesterDialogsProvider provider(app);
    // In the order the bank takes at start-up: made, placed over a cell that has no size
    // yet, read, and placed again once the layout gave the cell its size.
    provider.CreateEmbeddedRequester(0);
    provider.PlaceEmbeddedRequester(0, 0, 0, 0, 0);
    provider.InitializeEmbeddedRequester(0, 1, "T:\\every.req");
    provider.PlaceEmbeddedRequester(0, 10, 10, 400, 250);
    ws.DoEvents();
    ws.Refresh(main);
    if (const char* dir = std::getenv("ZARVIK_SHOTS"))
        ws.WidgetOf(main)->grab().save(QString(dir) + "/embedded.png");
    QLineEdit* text = nullptr;
    for (QLineEdit* e : ws.WidgetOf(main)->findChildren<QLineEdit*>())
        if (e->text() == "typed") text = e;
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->isVisible());
    // Stretched over the cell: 400 pixels for the requester's 300, so its 90 become 120.
    EXPECT_NEAR(text->width(), 120, 1);
    platform::SetDriveMap("");
}

}  // namespace
}  // namespace zarvik::gui
