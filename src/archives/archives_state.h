#pragma once
// The archive and image listings of both sides and the stacks of nested archives. Plain data.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/taken_entry.h"
#include "shared/companion/archive_record.h"
#include "shared/flag.h"

namespace zarvik {

// One level of nested archives: where the side was when the inner archive was opened.
struct ArchiveNestingLevel {
    std::string ArchiveFile;    // the outer archive (full path)
    std::string PathInside;     // the folder shown in it, "" for its root
    std::string ExtractedPath;  // the extracted copy of the inner archive
};

// The archive or image listing a side shows (its window mode is `kDirTypeArchive`).
struct ArchiveListing {
    std::string ArchiveType;      // the format's name (archives/readers/registry.h)
    std::string ArchiveFile;
    std::string ArchivePath;      // folder inside the archive, "" for its root
    int32_t ArchiveLast = -1;     // last valid entry of the side's `ArchiveEntries`
    double ArchiveSizeTotal = 0;
    // The layout of the disc image shown, found when the image was opened. Byte
    // positions in the image file; a sector starts with its 2048 user bytes, or with the 8-byte
    // subheader before them in the raw sizes (2336, 2352, 2448).
    int32_t SectorSize = 2048;
    int64_t ImageHeaderOffset = 0;  // sector 0 (negative in an FCD file, which starts at sector 16)
    int64_t ImageRootOffset = 0;    // the root directory
    int64_t ImageDirOffset = 0;     // the directory shown
    int64_t ImageParentOffset = 0;  // its parent, from its ".." record
    bool ImageJoliet = false;       // the directories are those of a Joliet descriptor (16-bit names)
    // The rows stay in the order of the listing's directory, never sorted by name (the
    // format's word, taken when the listing was read).
    bool KeepsListedOrder = false;
    // Why the file last read is none of its type, or could not be read at all; "" when it
    // was read (an archive without members too).
    std::string ReadFailure;
};

struct ArchivesState {
    std::array<ArchiveListing, 2> ArchiveListings;  // per side, 0 left, 1 right
    // The entry table of each side; entries 0 to the side's `ArchiveLast` are valid.
    std::array<std::vector<ArchiveEntry>, 2> ArchiveEntries{std::vector<ArchiveEntry>(11),
                                                            std::vector<ArchiveEntry>(11)};
    // Levels of each side, outermost first; empty when the side shows no inner archive.
    std::array<std::vector<ArchiveNestingLevel>, 2> NestedArchives;
    // "No" to an extraction error report: no further report until the next command.
    Flag IgnoreArchiverErrors = kFalse;
    // The members the last command extracted into a folder of the program's own stay open to
    // their owner there, so that the command reads them back whole: the modes they are to
    // have where it copies them, by the device and inode of each extracted copy.
    std::map<platform::EntryId, uint32_t> ExtractedMemberModes;
    // Every file it wrote there, by device and inode: the command copies on only these. None
    // where the road it took keeps none.
    std::optional<std::set<platform::EntryId>> ExtractedMemberFiles;
};

}  // namespace zarvik
