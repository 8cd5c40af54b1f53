// A delete of many files in the progress window while another client of the X server reads
// the names of its windows four times a second, as a desktop's panel or window manager does.
// Such a client makes every request of the program wait its turn at the server, so what the
// program sends must follow the pace at which a person can read the window, never the files:
// the window's title changes only when its text does, and the program's requests grow with
// the run's drawing passes (at most two every 20 ms), not with its entries.
#include <gtest/gtest.h>

#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "fileops/delete_files.h"
#include "fileops/form_copy.h"
#include "gui/qt_window_system.h"
#include "gui_x11/x_server.h"
#include "gui_x11/xlib/name_reader.h"
#include "platform/filesystem.h"
#include "shared/language.h"
#include "support/temp_dir.h"
#include "support/test_app.h"

namespace zarvik {
namespace {

// The passes in which a window is drawn: each one a request to repaint its top-level widget.
class DrawingPasses : public QObject {
public:
    int Passes = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::UpdateRequest) ++Passes;
        return false;
    }
};

std::function<void(FormCopy&)>& Routine() {
    static std::function<void(FormCopy&)> routine;
    return routine;
}
void RunRoutine(FormCopy& window) { Routine()(window); }

TEST(WatchedProgress, ADeleteSendsTheServerWhatItsDrawingNeedsNotARequestAFile) {
    if (!test::OwnXServerRuns()) GTEST_SKIP() << "no X server (Xvfb) could be started";
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    ASSERT_NE(x11, nullptr);
    void* connection = x11->connection();
    test::NameReader reader;
    ASSERT_TRUE(reader.Connected());

    // 20,000 files of 500 bytes: the rate in the caption is due every 1,900,000 bytes, five
    // times in the run.
    constexpr int kFiles = 20000;
    constexpr double kBytes = 500;
    test::TempDir dir;
    platform::SetDriveMap("C=/;T=" + dir.str());
    dir.mkdir("many");
    const std::string bytes(static_cast<size_t>(kBytes), 'x');
    for (int i = 0; i < kFiles; ++i) dir.write("many/f" + std::to_string(i), bytes);

    gui::QtWindowSystem ws;
    test::TestApp app{ws};
    SetDefaultTexts(app);
    app.Opt.ShowBytesPerSec = 1;
    auto op = std::make_shared<FileOperation>();
    op->CopyCommand = "Delete";
    CopyListEntry folder;
    folder.Source = "T:\\many";
    folder.Size = kDirectorySize;
    folder.TopLevel = kTrue;
    op->RunningCopyList.push_back(folder);
    for (int i = 0; i < kFiles; ++i) {
        CopyListEntry file;
        file.Source = "T:\\many\\f" + std::to_string(i);
        file.Size = kBytes;
        op->RunningCopyList.push_back(file);
        op->CopyTotalBytes += kBytes;
    }
    op->RunningCopyListLast = static_cast<int32_t>(op->RunningCopyList.size()) - 1;
    op->RunningCopyList.resize(op->RunningCopyList.size() + 5);

    uint32_t requests = 0;
    double seconds = 0;
    int titleChangesBefore = 0;
    DrawingPasses drawn;
    QTimer readings;
    readings.setInterval(250);
    QObject::connect(&readings, &QTimer::timeout, [&reader] { reader.ReadNames(); });
    Routine() = [&](FormCopy& window) {
        // The window is up with its first caption: from here on each change is the run's.
        ws.DoEvents();
        reader.Watch(ws.WidgetOf(window)->winId());
        titleChangesBefore = reader.TitleChanges();
        reader.ReadNames();
        readings.start();
        ws.WidgetOf(window)->installEventFilter(&drawn);
        const uint32_t first = test::NextRequestNumber(connection);
        const auto start = std::chrono::steady_clock::now();
        DeleteFiles(window);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        requests = test::NextRequestNumber(connection) - first - 1;
        readings.stop();
        ws.WidgetOf(window)->removeEventFilter(&drawn);
    };
    CopyFormWindow window(app);
    window.Routines.Set("Delete", &RunRoutine);
    window.Show(op);
    platform::SetDriveMap("");

    EXPECT_FALSE(std::filesystem::exists(dir.path() / "many"));
    // The caption shows the rate when it is due, not for each file; a pass of drawing may
    // take two of those changes together.
    const int titleChanges = reader.TitleChanges() - titleChangesBefore;
    EXPECT_GE(titleChanges, 1);
    EXPECT_LE(titleChanges, static_cast<int>(kFiles * kBytes / 1900000) + 1);
    // The window is drawn at most twice in 20 ms (the pace of the steps, and a flush of what
    // changed meanwhile), however many files go and however long the run takes.
    EXPECT_LE(drawn.Passes, 2 * (seconds / 0.020 + 1)) << drawn.Passes << " passes in " << seconds << " s";
    // A pass of drawing sends the server a few requests. A request or a title for each file
    // sends many more.
    EXPECT_LE(requests, 30 * (drawn.Passes + 1)) << requests << " requests for " << kFiles << " files";
}

}  // namespace
}  // namespace zarvik
