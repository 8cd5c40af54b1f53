#pragma once
// Disk images of the Commodore 1541 drive (".D64"): the directory chain on track 18, each
// program measured along its chain of blocks, and the programs copied out along the same
// chains.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "archives/readers/reader_support.h"

namespace zarvik {

struct App;
struct ArchiveFormat;

// The bytes of the 16-byte name field of a Commodore directory entry (disk or tape): a NUL
// ends them and "/" becomes "~"; the 0xA0 padding is dropped wherever it stands unless it
// is to be kept.
std::string CommodoreNameBytes(const unsigned char* field, bool keepPadding);

// Byte position of a block: tracks 1-17 have 21 sectors, 18-24 19, 25-30 18 and every track
// from 31 on 17; track 0 and below start at 0, a sector number of 26 or more counts as 0.
int64_t D64SectorOffset(int track, int sector);

// Hands the data bytes of each block of the chain that starts at `first` to `take`, until
// the last block, a block outside the image, or more than `limit` bytes. Returns the bytes
// handed over.
int64_t WalkD64Chain(ByteSource& image, int64_t first, int64_t limit,
                     const std::function<void(std::span<const unsigned char>)>& take);

// The programs of the directory, at most 200; scratched ones (file type 0) with "_" in
// front. The packed field holds the first block's position, the info and `EntryPos` that
// of the name.
void ListD64(ByteSource& image, const MemberSink& sink);

void ReadD64Directory(App& app, std::string& fileName, const ArchiveFormat& reader, std::string_view type);

// Copies the selected rows of the active side's D64 listing out of the image into the
// side's `CurrentPath`, each along its chain of blocks, under its own name and never through
// a link; an existing file of the name is deleted first, and kept (the program skipped) when
// the user says so. The programs chosen that were not written, by their names.
std::vector<std::string> ExtractFromD64(App& app);

// The descriptor of the format this file reads.
extern const ArchiveFormat kD64Format;

}  // namespace zarvik
