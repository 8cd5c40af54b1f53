#pragma once
// A move of several entries, as mv moves its arguments: where one drive letter spans two
// file systems and the entries are copied, names that share a file (two rows, two names
// inside one folder, a row and a name inside a folder) arrive as names of one copy.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/tree_walk.h"

namespace zarvik::platform {

class MoveSet {
public:
    MoveSet() = default;
    // `stop` is asked before each folder that a copy across file systems enters, as the
    // program names it: true ends the move of that entry, which stays where it was (errno
    // ECANCELED), and no copy of it is left.
    explicit MoveSet(std::function<bool(const std::string& windowsDir)> stop);

    // What an entry was when it was chosen.
    enum class Kind { Any, Directory, File, Link, Special };

    // Moves as MoveFile does, and remembers the copies it made of files with further names.
    // `asWritten` takes the last name of `to` exactly as written: an entry whose name differs
    // from it only in case is another one, which stays, and the move goes beside it.
    // An entry that is another kind than `listed` says (a folder swapped for a link or a pipe
    // since it was chosen, a file for a folder), or turns into another while it is copied
    // across file systems, is not moved: it stays where it is, a link as a link, and
    // ChangedKind() tells so. With `replace`, a file or link at `to` that the user gave up is
    // replaced (MoveFile).
    bool Move(std::string_view from, std::string_view to, Kind listed = Kind::Any, bool asWritten = false,
              bool replace = false);

    // After a Move that failed: the entry was another kind than listed, or became one while
    // it was copied (what was copied of it is gone again).
    bool ChangedKind() const { return walk_.ChangedKind; }

    // After a Move that failed: the entry below it that its copy across file systems did not
    // enter or could not copy, and why (a folder swapped for a link since the walk read its
    // parent, a loop, one that could not be opened); nullopt otherwise.
    const std::optional<WalkMiss>& NotEntered() const { return walk_.NotEntered; }

    // After a Move across file systems: the entries of the source that were not the ones it
    // copied when their removal came (put in their place meanwhile), each left where it stands
    // with everything in it (WalkMissReason::NotCopied), and those of a folder's that could not
    // go (NotActed with errno: one in a folder its owner may not write into, whose mode stays).
    // The move itself is done, its copy whole at the target.
    const std::vector<WalkMiss>& LeftInPlace() const { return walk_.LeftInPlace; }

    // After a Move across file systems that failed or was stopped: the entries at the target
    // that its copy would have taken back but are not what it wrote there (another program put
    // them there meanwhile), each left where it stands with everything in it, as the program
    // names them (WalkMissReason::NotCopied).
    const std::vector<WalkMiss>& LeftAtTarget() const { return walk_.LeftAtTarget; }

    // The file (device, inode) to the host path of the copy made of it.
    using Copies = std::map<EntryId, std::string>;

    // What the moves share.
    struct Walk {
        Copies Made;  // the copies made of files with further names
        std::function<bool(const std::string&)> Stop;
        std::optional<WalkMiss> NotEntered;
        bool ChangedKind = false;
        std::vector<WalkMiss> LeftInPlace;
        std::vector<WalkMiss> LeftAtTarget;
    };

private:
    Walk walk_;
};

}  // namespace zarvik::platform
