// The waiting window in real widgets: it stands while a batch runs, and its button ends
// the wait.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QImage>
#include <QTimer>

#include "app/app.h"
#include "commands/batch_files.h"
#include "commands/form_force.h"
#include "gui/qt_window_system.h"
#include "platform/filesystem.h"
#include "support/child_processes.h"
#include "support/hang_guard.h"
#include "support/temp_dir.h"
#include "support/test_app.h"

namespace zarvik::gui {
namespace {

TEST(ForceWindow, StandsWhileABatchRunsAndReactivateEndsTheWait) {
    const test::HangGuard guard(120);
    test::TempDir tmp;
    QtWindowSystem ws;
    test::TestApp app{ws};
    SetDefaultTexts(app);
    app.Opt.TempDir = *platform::FromHostPath(tmp.str());
    app.Opt.DOSDelay = 20;
    ExternalCommandsProvider runner(app);
    const std::string name = runner.CreateTempBatchFile();
    const std::string marker = app.Opt.TempDir + "\\" + name + ".ind";
    // The batch runs on until the test lets it go: only the button can have ended the wait.
    test::ShellGate gate(tmp.path());
    runner.WriteTempBatchFile(name, {gate.Line(), "attrib -h " + marker});
    app.CommandWaits = kTrue;

    bool shown = false;
    int drawnPixels = 0;
    // At the first pass of the events the wait lets run.
    QTimer::singleShot(0, [&] {
        auto* button = qobject_cast<QAbstractButton*>(ws.WidgetOf(runner.Force()->CommandReactivate));
        ASSERT_NE(button, nullptr);
        shown = button->isVisible() && button->text().contains("Reactivate Zarvik");
        const QImage shot = button->grab().toImage();
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) drawnPixels += qGray(shot.pixel(x, y)) < 100 ? 1 : 0;
        button->click();
    });
    runner.RunBatchFile(app.Opt.TempDir + "\\" + name + ".bat", name, kStyleMinimizedNoFocus);
    EXPECT_TRUE(shown);
    EXPECT_GT(drawnPixels, 50);  // the caption is drawn
    EXPECT_FALSE(runner.Force()->Visible());
    const auto attributes = platform::GetFileAttributes(marker);
    EXPECT_TRUE(attributes && (*attributes & platform::kAttrHidden));  // the batch runs on
    ASSERT_TRUE(gate.Release());
    const auto after = platform::GetFileAttributes(marker);
    EXPECT_TRUE(!after || !(*after & platform::kAttrHidden));  // and ends as the batch it is
}

}  // namespace
}  // namespace zarvik::gui
