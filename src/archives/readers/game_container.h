#pragma once
// Game data containers: single files that keep many members behind a directory of names,
// data offsets and sizes, in layouts of their own. The layout is chosen by the signature in
// the first eight bytes and, where none matches, by the type of the file's name; each layout
// is one small parser of the table in game_container.cpp. Nothing is decompressed: a member
// is copied out later by its offset and size.
#include <functional>
#include <string>
#include <string_view>

#include "archives/readers/reader_support.h"

namespace zarvik {

struct App;
struct ArchiveFormat;

// Lists the members in directory order: the packed field the data offset, `EntryPos` the
// position of the member's name. `typeText` is the last three characters of the file name in
// upper case, or "VFS1" / "VFS2". `sizesDiffer` is told of every record of the "DTA" layout
// whose two size fields differ.
void ListGameContainer(ByteSource& file, std::string_view typeText, const MemberSink& sink,
                       const std::function<void()>& sizesDiffer = {});

// The type texts that choose a layout of their own, and one that chooses none; the fuzz
// target and the tests walk them.
inline constexpr std::string_view kGameContainerTypeTexts[] = {"WAD", ".BM", "VFS1", "VFS2", "SLF",
                                                               "MTF", "PBO", "RES", "SSA"};

// `ReadGameArchiveDirectory`: the container into the active side as a "WAD" listing.
void ReadGameArchiveDirectory(App& app, std::string& fileName, const ArchiveFormat& reader, std::string_view type);

// The descriptor of the format this file reads.
extern const ArchiveFormat kGameContainerFormat;

}  // namespace zarvik
