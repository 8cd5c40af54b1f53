#pragma once
// An extracted folder as two extractions of one archive are compared: every entry below it
// with its kind, mode, time and bytes or link target.
#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <map>
#include <set>
#include <string>

namespace zarvik::test {

struct TreeNode {
    char Kind = '?';  // f file, d folder, l link, s anything else
    unsigned Mode = 0;
    int64_t Modified = 0;
    std::string Data;  // a file's bytes (length and CRC beyond 64 MiB), a link's target
    bool operator==(const TreeNode&) const = default;
};
using Tree = std::map<std::string, TreeNode>;

// The entries below `root`, by relative path. A time from `madeFrom` on is one the
// extraction took from the clock (a folder the archive holds no member for), kept as 0.
Tree TreeBelow(const std::filesystem::path& root, time_t madeFrom);

std::string Describe(const TreeNode& n);

// The folders below `root` open to a user (group or others) that `mode` keeps out, each with
// its mode on a line; empty where none is.
std::string FoldersWiderThan(const std::filesystem::path& root, unsigned mode);

// Every folder below is made writable and searchable again, so that the tree can go.
void Unlock(const std::filesystem::path& root);

// The names and entries in which the trees differ, one line each ("" when equal); a folder
// the reference made without a time of its own may keep the one the archive holds.
std::string Differences(const Tree& program, const Tree& reference, const std::string& referenceName);

// The files' bytes alone, for trees whose names are not comparable.
std::multiset<std::string> Contents(const Tree& t);

}  // namespace zarvik::test
