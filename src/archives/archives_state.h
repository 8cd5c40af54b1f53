#pragma once
// The archive and image listings of both sides and the stacks of nested archives. Plain data.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zarvik {

// One member of an archive or image listing. Our folder filter is C++ and takes the records
// as they are, so this is an ordinary record; the 64-bit quantities keep their two 32-bit
// halves, the low half holding the unsigned bits.
struct ArchiveEntry {
    int16_t IsDir = 0;          // non-zero a directory
    std::string Name;           // path inside the archive, "/" between folders
    std::string UpperName;
    int32_t SizeLow = 0;
    int32_t PackedLow = 0;      // packed size, or the data offset for members copied out by offset
    int32_t ImageOffsetLow = 0;
    uint8_t NameLength = 0;     // as the reader reported it
    std::string Info;
    // Set by the folder filter: above 0 for an entry shown in the folder, the bytes of the
    // row's name that follow the folder prefix.
    int32_t ShownLength = 0;
    bool ShownAsFolder = false; // the row stands for a folder (explicit, or implied by a deeper member)
    int32_t EntryPos = 0;       // position of the member's name or header in the file; 0 none
    int32_t SizeHigh = 0;
    int32_t PackedHigh = 0;
    int32_t Reserved = 0;
    int32_t ImageOffsetHigh = 0;
    // The name climbs out of a folder (".."), is absolute or holds control characters: shown
    // as it stands, but never a path to write to as it stands.
    bool UnsafeName = false;
};

// One level of nested archives: where the side was when the inner archive was opened.
struct ArchiveNestingLevel {
    std::string ArchiveFile;    // the outer archive (full path)
    std::string PathInside;     // the folder shown in it, "" for its root
    std::string ExtractedPath;  // the extracted copy of the inner archive
};

// The archive or image listing a side shows (its window mode is `kDirTypeArchive`).
struct ArchiveListing {
    std::string ArchiveType;      // "ZIP", "ISO", "D64" ...
    std::string ArchiveFile;
    std::string ArchivePath;      // folder inside the archive, "" for its root
    int32_t ArchiveLast = -1;     // last valid entry of the side's `ArchiveEntries`
    double ArchiveSizeTotal = 0;
    int32_t SectorSize = 2048;
};

struct ArchivesState {
    std::array<ArchiveListing, 2> ArchiveListings;  // per side, 0 left, 1 right
    // The entry table of each side; entries 0 to the side's `ArchiveLast` are valid.
    std::array<std::vector<ArchiveEntry>, 2> ArchiveEntries{std::vector<ArchiveEntry>(11),
                                                            std::vector<ArchiveEntry>(11)};
    // Levels of each side, outermost first; empty when the side shows no inner archive.
    std::array<std::vector<ArchiveNestingLevel>, 2> NestedArchives;
};

}  // namespace zarvik
