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

// One member as a reader found it.
struct ListedMember {
    std::string Name;    // UTF-8, "/" between folders
    double Packed = 0;   // packed size, or the byte offset of the member's data
    double Size = 0;
    std::string Info;
    int NameLength = 0;  // characters, at most 255
    int64_t EntryPos = 0;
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

// The text of a NUL-ended field of at most `max` bytes.
std::string_view UpToNul(const unsigned char* p, size_t max);

// The side a reader lists into, the active one, and its entry table.
SideState& ActiveSideState(App& app);
ArchiveListing& ActiveArchive(App& app);
std::vector<ArchiveEntry>& ActiveEntries(App& app);

// The start of every reader: the type, an empty table with capacity 0.
void StartReader(App& app, std::string_view type);

// Adds the members a reader finds to the active side's table, until the user cancels;
// `count` counts them.
MemberSink Adder(App& app, int32_t& count);

// Entry 0 of the active side as an empty entry, for a listing that shows no member.
void EmptyEntryZero(App& app);

}  // namespace zarvik
