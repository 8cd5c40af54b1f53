/*
 * Gives extracted members a numbered folder and removes it again with all it holds. Deleting and
 * comparing first cut trailing backslashes, so a folder path means the same with or without one.
 */
#include "commands/extraction_folder.h"

#include "platform/filesystem.h"
#include "shared/paths.h"
#include "shared/strings.h"

namespace zarvik {

namespace {

constexpr std::string_view kFolderPrefix = "ZRVX";
constexpr int kMaxFolderTries = 10000;

std::string WithoutTrailingBackslash(std::string_view path) {
    std::string p(path);
    while (p.size() > 3 && p.back() == '\\') p.pop_back();
    return p;
}

}  // namespace

std::string MakeExtractionFolder(std::string_view tempDir) {
    if (tempDir.empty()) return {};
    for (int n = 1; n <= kMaxFolderTries; ++n) {
        const std::string folder = JoinPath(tempDir, std::string(kFolderPrefix) + std::to_string(n));
        if (platform::PathExists(folder)) continue;
        // The program's own, read back by it: its owner's alone whatever the umask, which
        // could close it to him (0777) or open it to everyone.
        platform::DirectoryStamp made;
        if (platform::CreateDirectory(folder, made)) return folder;
    }
    return {};
}

bool DeleteExtractionFolder(std::string_view folder) {
    const std::string dir = WithoutTrailingBackslash(folder);
    if (dir.empty() || IsDriveAlone(dir)) return false;
    // An absent folder counts as deleted; a plain file of that name is left alone and gives false.
    if (!platform::IsDirectory(dir)) return !platform::PathExists(dir);
    platform::DeleteTree(dir);
    return !platform::PathExists(dir);
}

bool PathWithinFolder(std::string_view path, std::string_view folder) {
    const std::string p = UpperCase(WithoutTrailingBackslash(path));
    const std::string f = UpperCase(WithoutTrailingBackslash(folder));
    if (f.empty() || p.size() < f.size() || p.compare(0, f.size(), f) != 0) return false;
    // ZRVX10 begins with ZRVX1, but the next character is 0 and not a backslash, so it lies
    // outside.
    return p.size() == f.size() || p[f.size()] == '\\';
}

}  // namespace zarvik
