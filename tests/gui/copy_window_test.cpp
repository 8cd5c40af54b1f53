// The progress window in real widgets: the bars fill to the fraction done while an
// operation runs, and the window closes when it ends.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <cstdlib>
#include <string>

#include "app/app.h"
#include "fileops/form_copy.h"
#include "gui/qt_window_system.h"
#include "shared/clock.h"
#include "support/test_app.h"

namespace zarvik::gui {
namespace {

// The share of the columns of the middle row that differ from the empty end of the bar.
double Filled(const QImage& shot) {
    int filled = 0;
    const int y = shot.height() / 2;
    const QColor empty(shot.pixel(shot.width() - 2, y));
    for (int x = 0; x < shot.width(); ++x) filled += QColor(shot.pixel(x, y)) != empty ? 1 : 0;
    return static_cast<double>(filled) / shot.width();
}

TEST(CopyWindow, BarsShowTheFractionDone) {
    QtWindowSystem ws;
    test::TestApp app{ws};
    SetDefaultTexts(app);
    app.Opt.ShowBytesPerSec = 0;
    auto clock = std::make_unique<ManualClock>(100);
    ManualClock* now = clock.get();
    app.Clock = std::move(clock);

    static double fileBar = -1, totalBar = -1;
    static ManualClock* routineClock = nullptr;
    routineClock = now;
    CopyFormWindow window(app);
    window.Routines.Set("Copy", nullptr, [](FormCopy& w) {
        w.ResetProgress();
        w.LabelCopy[0].SetCaption("C:\\source\\a & b.txt");
        w.LabelCopy[1].SetCaption("D:\\target\\a & b.txt");
        w.CopyIndex = 0;
        routineClock->Advance(2);
        w.ShowFileProgress(500, 1000);
        w.System().Refresh(w);
        auto& qt = static_cast<QtWindowSystem&>(w.System());
        fileBar = Filled(qt.WidgetOf(w.PictureCopyBar[0])->grab().toImage());
        totalBar = Filled(qt.WidgetOf(w.PictureCopyBar[1])->grab().toImage());
        if (const char* dir = std::getenv("ZARVIK_SHOTS")) qt.WidgetOf(w)->grab().save(QString(dir) + "/copy.png");
    });
    auto op = std::make_shared<FileOperation>();
    op->CopyCommand = "Copy";
    op->RunningCopyList.resize(6);
    op->RunningCopyList[0].Size = 2000;
    op->RunningCopyListLast = 0;
    op->CopyTotalBytes = 2000;
    window.Show(op);
    EXPECT_NEAR(fileBar, 0.5, 0.05);
    EXPECT_NEAR(totalBar, 0.25, 0.05);
    EXPECT_FALSE(window.Form().Visible());
}

}  // namespace
}  // namespace zarvik::gui
