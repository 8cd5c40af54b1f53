#pragma once
// CD and DVD images (".ISO", ".BIN", ".NRG", ".FCD"): the layout found from the "CD001" marks
// of the volume descriptors, the root directory from the descriptor set (Joliet preferred),
// and one ISO 9660 directory at a time. Raw sectors of 2336, 2352 and 2448 bytes, images
// behind a lead-in (NRG) and FCD files, which begin at sector 16 after a 512-byte header,
// all come out of the same scan. Xbox images go to xbox.h from the middle of it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archives/readers/reader_support.h"

namespace zarvik {

struct App;
struct ArchiveFormat;

// Where the sectors of an image lie in its file.
struct ImageLayout {
    int32_t SectorSize = 2048;
    int64_t HeaderOffset = 0;  // sector 0: its user data (2048) or its subheader (raw sizes)
    int64_t FirstMark = 0;     // the file position after the first "CD001"; 0 when there is none
};

// The layout of a file from the distance of two "CD001" marks within its first 400,000
// bytes; `fallbackOffset` is sector 0 when no two marks lie a sector size apart.
ImageLayout ScanImageLayout(ByteSource& file, int64_t fallbackOffset);

// How a directory of the image is read.
struct IsoGeometry {
    int32_t SectorSize = 2048;
    int64_t HeaderOffset = 0;
    int64_t ExtentBase = 0;  // sector number taken off every extent read (the ISO-Address setting)
    bool Joliet = false;     // identifiers are 16-bit big-endian characters
};

// The root directory of the descriptor set: the first supplementary (Joliet) descriptor,
// else the first descriptor.
struct IsoRoot {
    int64_t Offset = 0;
    bool Joliet = false;
};
IsoRoot FindIsoRoot(ByteSource& file, const ImageLayout& layout, int64_t extentBase);

// The members of the directory whose first sector lies at `offset`, in record order: names
// without their ";version", folders ending in "/", the packed field the data's position, the
// info the record's position, `EntryPos` the identifier's. Returns the position of the parent
// from the ".." record, nullopt when the offset lies outside the file (nothing is listed).
std::optional<int64_t> ListIsoDirectory(ByteSource& file, const IsoGeometry& geometry, int64_t offset,
                                        const MemberSink& sink);

// The positions of every directory record, in the primary tree and in a supplementary
// (Joliet) one, whose data begins at `dataOffset`: the same member stands in each tree, and
// each record holds its size.
std::vector<int64_t> IsoRecordsOfMember(ByteSource& file, const IsoGeometry& geometry, int64_t dataOffset);

// The recording date of the directory record at `recordPosition` in seconds since 1970, the
// record's offset from Greenwich taken off; nullopt where the record holds no valid date.
std::optional<int64_t> IsoRecordTime(ByteSource& file, int64_t recordPosition);

// The name of one directory record's identifier.
std::string IsoIdentifierName(std::string_view identifier, bool joliet);

// The root directory of the image into the active side, or the whole of an Xbox image;
// `fileName` becomes its full path.
void ReadImageDirectory(App& app, std::string& fileName, const ArchiveFormat& reader, std::string_view type);

// Replaces the active side's listing with the directory at `offset` of the image shown, in
// the layout found when it was opened; an offset outside the file says "Hard Error".
void ReadIsoDirectory(App& app, const std::string& imageFile, int64_t offset);
// The same without the message: why nothing could be listed, "" when the directory was.
std::string ListIsoDirectoryIntoSide(App& app, const std::string& imageFile, int64_t offset);

// The descriptors of the formats this file reads.
extern const ArchiveFormat kIsoFormat;
extern const ArchiveFormat kFcdFormat;

}  // namespace zarvik
