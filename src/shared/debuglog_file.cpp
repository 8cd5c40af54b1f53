/*
 * Appends the lines that DebugLogLines builds to the log file, opening it anew for each call. The
 * overload for App only supplies hooks that read the live program state and hands over to the
 * other one.
 */
#include "platform/filesystem.h"
#include "app/app.h"
#include "shared/debuglog.h"
#include "shared/paths.h"

namespace zarvik {

void DebugLog(std::string_view tempDir, const DebugLogSources& sources, std::string_view text, int16_t mode) {
    auto lines = DebugLogLines(sources, text, mode);
    // Leaving before the open keeps a mode without lines from creating an empty log.
    if (lines.empty()) return;
    std::string block;
    for (const auto& line : lines) block += line + "\r\n";
    platform::File file;
    // The log lies in the shared temporary directory: a link planted at its name is refused.
    if (!file.Open(JoinPath(tempDir, kDebugLogName), platform::File::Mode::OpenOrCreate,
                   platform::File::Links::Refuse)) {
        return;
    }
    int64_t end = file.Size();
    if (end < 0 || !file.Seek(end)) return;
    file.Write(block.data(), block.size());
}

void DebugLog(const App& app, std::string_view text, int16_t mode) {
    DebugLogSources sources;
    sources.Status = [&app] {
        DebugStatus status;
        for (size_t s = 0; s < 2; ++s) {
            status.CurrentPath[s] = app.Sides[s].CurrentPath;
            status.LastEntry[s] = app.Sides[s].LastEntry;
            status.CurrentBuffer[s] = app.Sides[s].CurrentBuffer;
            status.DirType[s] = app.Sides[s].DirType;
        }
        return status;
    };
    // Main is used only in mode 1, the one mode that calls this hook.
    sources.OutputList = [&app] { return app.Main->OutputListLines(); };
    DebugLog(app.Opt.TempDir, sources, text, mode);
}

}  // namespace zarvik
