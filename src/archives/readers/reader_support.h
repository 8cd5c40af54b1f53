#pragma once
// What the readers of this folder share: the member as a reader finds it and the sink that
// takes it, the decoding of names and numbers stored in archives, and the start and filling
// of the active side's table. Each reader walks its file as outside input: no read past the
// end, no loop beyond the file's size, no allocation sized by a count from the file.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "archives/archives_state.h"
#include "archives/byte_source.h"

namespace zarvik {

struct App;
struct SideState;
struct ArchiveListing;

// The most members a table is given room for before they are read: a count or size from a
// file beyond all reason gets no more than a large archive's room.
inline constexpr uint64_t kMaxReservedMembers = 1000000;

// Why a file is no archive when it cannot even be read.
inline constexpr std::string_view kUnreadableFile = "The file cannot be read.";

// One member as a reader found it.
struct ListedMember {
    std::string Name;    // UTF-8, "/" between folders
    double Packed = 0;   // packed size, or the byte offset of the member's data
    double Size = 0;
    std::string Info;
    int NameLength = 0;  // characters, at most 255
    int64_t EntryPos = kNoNamePosition;
    int16_t IsDir = 0;        // -1 for a folder the reader lists as one (Xbox images)
    int32_t ImageOffset = 0;  // the load address of a tape image's program
};

// Takes one member; false stops the reader (the user cancelled).
using MemberSink = std::function<bool(ListedMember&&)>;

// A member whose name length counts the name's characters, at most 255.
ListedMember NewMember(std::string name, double packed, double size, std::string info, int64_t entryPos);

// Bytes of a name inside an archive as UTF-8 (Windows-1252 when they are not valid UTF-8),
// "\" turned into "/".
std::string ArchiveNameText(std::string_view bytes);

inline uint32_t Little32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

inline uint16_t Little16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// One name of a disk or disc image, where "/" separates nothing, made safe to become part of
// a path: "\", "/" and ":" become "_", and a name that is empty, "." or ".." becomes as many
// underscores (at least one). A control character stays, as in any name the host holds.
std::string SafeImageName(std::string utf8);

// The stored bytes of such a name as UTF-8 (Windows-1252 when they are not UTF-8), made safe.
std::string ImageNameText(std::string_view bytes);

// The text of a NUL-ended field of at most `max` bytes.
std::string_view UpToNul(const unsigned char* p, size_t max);

// The side a reader lists into, the active one, and its entry table.
SideState& ActiveSideState(App& app);
ArchiveListing& ActiveArchive(App& app);
std::vector<ArchiveEntry>& ActiveEntries(App& app);

// Room in the active table for `most` members (no more than a large archive's), so that it
// is not moved as it fills; room only reserved costs no memory until entries fill it, and
// where the system will not promise it the table grows as it would without.
void ReserveEntries(App& app, uint64_t most);

// The start of every reader: the type, an empty table with capacity 0.
void StartReader(App& app, std::string_view type);

// Adds the members a reader finds to the active side's table, until the user cancels;
// `count` counts them.
MemberSink Adder(App& app, int32_t& count);

// Entry 0 of the active side as an empty entry, for a listing that shows no member.
void EmptyEntryZero(App& app);

// Lists a file (a name in the active side's directory, replaced by its full path) of the type
// into the active side with the walk over its bytes; the side shows an archive afterwards,
// with entry 0 emptied when nothing was found. A file that does not open, or that
// `noneOfType` says is none of the type (why, or "" when it may be one), lists nothing and
// leaves the reason in the listing's `ReadFailure`.
// `memberBytes`: the fewest bytes a member takes in the file, where the format has such a
// floor: the table is given room for as many members as the file could hold, so that it is
// not moved as it grows.
using ByteLister = std::function<void(ByteSource& file, const MemberSink& sink)>;
using ByteCheck = std::function<std::string(ByteSource& file)>;
void ListIntoActiveSide(App& app, std::string& fileName, std::string_view type, const ByteLister& list,
                        int64_t memberBytes = 0, const ByteCheck& noneOfType = nullptr);

}  // namespace zarvik
