#include "commands/extraction_folder.h"

#include <vector>

#include "platform/filesystem.h"
#include "shared/paths.h"
#include "shared/strings.h"

namespace zarvik {

namespace {

constexpr std::string_view kFolderPrefix = "ZRVX";
constexpr int kMaxFolderTries = 10000;

bool IsDriveRoot(std::string_view path) {
    return path.size() <= 3 && path.size() >= 2 && path[1] == ':';
}

std::string WithoutTrailingBackslash(std::string_view path) {
    std::string p(path);
    while (p.size() > 3 && p.back() == '\\') p.pop_back();
    return p;
}

bool DeleteTree(const std::string& dir) {
    std::vector<platform::FindData> entries;
    if (!platform::FindFiles(dir, "*", entries)) return false;
    for (const auto& e : entries) {
        const std::string full = JoinPath(dir, e.Name);
        if (e.Attributes & platform::kAttrDirectory) {
            // A link to a directory reads as a directory but goes as a file: removing the
            // link must never reach into what it points at.
            if (!platform::DeleteFile(full)) DeleteTree(full);
            continue;
        }
        if (e.Attributes & platform::kAttrReadOnly)
            platform::SetFileAttributes(full, e.Attributes & ~uint32_t{platform::kAttrReadOnly});
        platform::DeleteFile(full);
    }
    if (auto attr = platform::GetFileAttributes(dir); attr && (*attr & platform::kAttrReadOnly))
        platform::SetFileAttributes(dir, *attr & ~uint32_t{platform::kAttrReadOnly});
    return platform::RemoveDirectory(dir);
}

}  // namespace

std::string MakeExtractionFolder(std::string_view tempDir) {
    if (tempDir.empty()) return {};
    for (int n = 1; n <= kMaxFolderTries; ++n) {
        const std::string folder = JoinPath(tempDir, std::string(kFolderPrefix) + std::to_string(n));
        if (platform::PathExists(folder)) continue;
        if (platform::CreateDirectory(folder)) return folder;
    }
    return {};
}

bool DeleteExtractionFolder(std::string_view folder) {
    const std::string dir = WithoutTrailingBackslash(folder);
    if (dir.empty() || IsDriveRoot(dir)) return false;
    if (!platform::IsDirectory(dir)) return !platform::PathExists(dir);
    DeleteTree(dir);
    return !platform::PathExists(dir);
}

bool PathWithinFolder(std::string_view path, std::string_view folder) {
    const std::string p = UpperCase(WithoutTrailingBackslash(path));
    const std::string f = UpperCase(WithoutTrailingBackslash(folder));
    if (f.empty() || p.size() < f.size() || p.compare(0, f.size(), f) != 0) return false;
    return p.size() == f.size() || p[f.size()] == '\\';
}

}  // namespace zarvik
