#include "fileops/speed_test.h"

#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "app/app.h"
#include "fileops/block_transfer.h"
#include "fileops/conflicts.h"
#include "fileops/form_copy.h"
#include "fileops/start_operation.h"
#include "platform/filesystem.h"
#include "shared/strings.h"
#include "shared/window_services.h"
#include "ui/types.h"
#include "ui/text_util.h"

namespace zarvik {

namespace {

constexpr int kPasses = 5;

using Mode = platform::File::Mode;

// Runs the passes over the test file and answers how long they took, at least a second
// (a run faster than the clock can tell).
template <class Pass>
double TimePasses(FormCopy& window, double size, Pass pass) {
    App& app = window.Application();
    const double start = app.Clock->Seconds();
    for (int i = 0; i < kPasses; ++i) {
        pass();
        window.CopyBytesDone += size;
        // A pass faster than the file bar's updates would leave the overall bar behind.
        window.ShowTotalProgress(0);
    }
    // Milliseconds are what the clock tells apart.
    const double seconds = std::round((app.Clock->Seconds() - start) * 1000) / 1000;
    return seconds > 0 ? seconds : 1;
}

std::string ReportLine(std::string_view what, double bytes, double seconds) {
    return std::string(what) + FormatThousands(NumberText(bytes)) + " Bytes:" + NumberText(seconds) + " Sec., " +
           FormatThousands(NumberText(std::floor(bytes / seconds))) + " Bytes/sec.";
}

}  // namespace

void InternalSpeedTest(App& app) {
    if (app.Sides[static_cast<size_t>(app.ActiveSide)].FreeBytes < kSpeedTestFreeBytes) {
        MessageBox(app, "You need 50.000.000 Bytes free on the drive !", ui::mb::OKOnly);
        return;
    }
    RunInActiveDirectory(app, "SpeedTest");
}

void RunSpeedTest(FormCopy& window) {
    App& app = window.Application();
    FileOperation& op = window.Operation();
    std::string path = StartInActiveDirectory(window, kSpeedTestFileName);
    // The file is not ours to overwrite or delete: it may be what a user keeps under the name.
    if (platform::GetFileInfo(path)) {
        MessageBox(app,
                   path + " exists already.\rDelete it (a speed test that was broken off leaves it) and start the "
                          "test again.",
                   ui::mb::OKOnly);
        return;
    }
    double size = app.SpeedTestSize;
    op.CopyTotalBytes = 10 * size;
    const double writeTime = TimePasses(window, size, [&] {
        if (std::unique_ptr<BlockFile> file = window.OpenFile(path, Mode::OpenOrCreate)) {
            ReadWriteBlocks(window, size, nullptr, file.get());
        }
    });
    const std::optional<platform::FindData> written = platform::GetFileInfo(path);
    if (!written) {
        MessageBox(app, "The test file " + ui::ControlPictures(path) + " could not be written.", ui::mb::OKOnly);
        return;
    }
    size = static_cast<double>(written->Size);
    op.CopyTotalBytes = 10 * size;
    const double readTime = TimePasses(window, size, [&] {
        if (std::unique_ptr<BlockFile> file = window.OpenFile(path, Mode::Read)) {
            ReadWriteBlocks(window, size, file.get(), nullptr);
        }
    });
    KillFile(app, op, path, &window);
    MessageBox(app,
               ReportLine("Time for writing", kPasses * size, writeTime) + "\r" +
                   ReportLine("Time for reading", kPasses * size, readTime),
               ui::mb::OKOnly);
}

}  // namespace zarvik
