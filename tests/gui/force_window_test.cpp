// The waiting window in real widgets: it stands while a batch runs, and its button ends
// the wait.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QImage>
#include <QTimer>

#include <chrono>

#include "app/app.h"
#include "commands/batch_files.h"
#include "commands/form_force.h"
#include "gui/qt_window_system.h"
#include "platform/filesystem.h"
#include "support/temp_dir.h"
#include "support/test_app.h"

namespace zarvik::gui {
namespace {

TEST(ForceWindow, StandsWhileABatchRunsAndReactivateEndsTheWait) {
    test::TempDir tmp;
    QtWindowSystem ws;
    test::TestApp app{ws};
    SetDefaultTexts(app);
    app.Opt.TempDir = *platform::FromHostPath(tmp.str());
    app.Opt.DOSDelay = 20;
    ExternalCommandsProvider runner(app);
    const std::string name = runner.CreateTempBatchFile();
    const std::string marker = app.Opt.TempDir + "\\" + name + ".ind";
    runner.WriteTempBatchFile(name, {"sleep 5", "attrib -h " + marker});
    app.CommandWaits = kTrue;

    bool shown = false;
    int drawnPixels = 0;
    QTimer::singleShot(300, [&] {
        auto* button = qobject_cast<QAbstractButton*>(ws.WidgetOf(runner.Force()->CommandReactivate));
        ASSERT_NE(button, nullptr);
        shown = button->isVisible() && button->text().contains("Reactivate Zarvik");
        const QImage shot = button->grab().toImage();
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) drawnPixels += qGray(shot.pixel(x, y)) < 100 ? 1 : 0;
        button->click();
    });
    const auto start = std::chrono::steady_clock::now();
    runner.RunBatchFile(app.Opt.TempDir + "\\" + name + ".bat", name, kStyleMinimizedNoFocus);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    EXPECT_TRUE(shown);
    EXPECT_GT(drawnPixels, 50);  // the caption is drawn
    EXPECT_FALSE(runner.Force()->Visible());
    const auto attributes = platform::GetFileAttributes(marker);
    EXPECT_TRUE(attributes && (*attributes & platform::kAttrHidden));  // the batch runs on
}

}  // namespace
}  // namespace zarvik::gui
