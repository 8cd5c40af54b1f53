#include "platform/filesystem.h"
#include "requesters/requester_reader.h"
#include "app/app.h"
#include "shared/paths.h"
#include "shared/textfile.h"

namespace zarvik::requesters {

std::optional<std::vector<std::string>> ReadRequesterFileLines(std::string_view path) {
    // A requester file is a few kilobytes; anything far larger is not one, and is not read
    // into memory whole.
    const auto bytes = platform::ReadWholeFile(path, kMaxRequesterFileSize);
    if (!bytes) return std::nullopt;
    return DecodeTextLines(*bytes);
}

bool MakeSureDirectoryPathExists(std::string_view path) {
    const size_t last = path.rfind('\\');
    if (last == std::string_view::npos) return true;
    std::string dir(path.substr(0, last));
    if (dir.empty() || platform::IsDirectory(dir)) return true;
    // A drive root ("C:") or a UNC server has no parent to make.
    if (dir.size() == 2 && dir[1] == ':') return platform::IsDirectory(dir + "\\");
    const std::string parent = ParentPath(dir);
    if (parent != dir && !MakeSureDirectoryPathExists(parent + "\\")) return false;
    return platform::CreateDirectory(dir) || platform::IsDirectory(dir);
}

RequesterPathServices StandardRequesterPaths(App& app) {
    RequesterPathServices paths;
    paths.TempDir = app.Opt.TempDir;
    paths.ResolvePath = [&app](std::string_view path) { return ResolvePath(app, path); };
    paths.MakeSureDirectoryExists = [](std::string_view dir) { MakeSureDirectoryPathExists(dir); };
    return paths;
}

}  // namespace zarvik::requesters
