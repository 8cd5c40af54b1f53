#pragma once
// What a packer was asked to add to an archive, as the archive's listing should then show it,
// and what of that the listing read back does not hold: the packer's work is judged by the
// archive it leaves, not by its start.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shared/companion/archive_record.h"

namespace zarvik {

struct ArchiveJob;

// One file the archive should hold after the add.
struct AddedMember {
    std::string Name;  // relative to the folder it was added from, "/" between folders
    double Size = -1;  // its length on disk; -1 where the packer may store another (a link)
};

// The files of the jobs (rows of `sourceDir`): a file row as itself, a folder row as the files
// directly in it, or with `deep` every file below it. Folders themselves are not expected (not
// every packer stores one), nor devices and pipes, which no packer takes as files.
std::vector<AddedMember> MembersToAdd(std::string_view sourceDir, const std::vector<ArchiveJob>& jobs, bool deep);

// The names of the members the listing (entries 0 to `last`) does not hold as added: not
// listed, or listed with another length. Names are compared as the program compares them,
// without regard to case.
std::vector<std::string> MembersNotHeld(const std::vector<ArchiveEntry>& listing, int32_t last,
                                        const std::vector<AddedMember>& added);

}  // namespace zarvik
