#pragma once
// A move of several entries, as mv moves its arguments: where one drive letter spans two
// file systems and the entries are copied, names that share a file (two rows, two names
// inside one folder, a row and a name inside a folder) arrive as names of one copy.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace zarvik::platform {

class MoveSet {
public:
    // Moves as MoveFile does, and remembers the copies it made of files with further names.
    bool Move(std::string_view from, std::string_view to);

    // The file (device, inode) to the host path of the copy made of it.
    using Copies = std::map<std::pair<uint64_t, uint64_t>, std::string>;

private:
    Copies copies_;
};

}  // namespace zarvik::platform
