#pragma once
// A move of several entries, as mv moves its arguments: where one drive letter spans two
// file systems and the entries are copied, names that share a file (two rows, two names
// inside one folder, a row and a name inside a folder) arrive as names of one copy.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace zarvik::platform {

class MoveSet {
public:
    MoveSet() = default;
    // `stop` is asked before each folder that a copy across file systems enters, as the
    // program names it: true ends the move of that entry, which stays where it was (errno
    // ECANCELED), and no copy of it is left.
    explicit MoveSet(std::function<bool(const std::string& windowsDir)> stop);

    // Moves as MoveFile does, and remembers the copies it made of files with further names.
    // `asWritten` takes the last name of `to` exactly as written: an entry whose name differs
    // from it only in case is another one, which stays, and the move goes beside it.
    bool Move(std::string_view from, std::string_view to, bool asWritten = false);

    // After a Move that failed: the folder its copy across file systems did not enter, as the
    // program names it, because it lay deeper than the tree counted before the copy (the tree
    // changed meanwhile) or than any walk goes; empty otherwise.
    const std::string& NotEntered() const { return walk_.NotEntered; }

    // The file (device, inode) to the host path of the copy made of it.
    using Copies = std::map<std::pair<uint64_t, uint64_t>, std::string>;

    // What the moves share.
    struct Walk {
        Copies Made;  // the copies made of files with further names
        std::function<bool(const std::string&)> Stop;
        std::string NotEntered;
    };

private:
    Walk walk_;
};

}  // namespace zarvik::platform
