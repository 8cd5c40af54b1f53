#pragma once
// Archives listed by running a program and reading the list file it writes: the JAR
// archiver's technical listing, and the lister programs whose list files a lister profile
// cuts into entries.
#include <string>
#include <string_view>
#include <vector>

#include "archives/readers/reader_support.h"

namespace zarvik {

struct App;
struct ArchiveFormat;

// How one lister program is run and its list file read; columns count from 1.
struct ListerProfile {
    std::string_view Type{};
    std::string_view ToolName{};
    std::string_view Switches{};
    std::string_view ListFile{};
    int SkipCount = 0;
    std::string_view HeaderText{};  // the lines up to and including the first that starts with it are skipped
    int LinesPerEntry = 1;
    std::string_view EndText{};    // reading stops at a line that starts with it
    int NameLength = -1;          // -1: to the end of the line
    int NameLine = 0;
    int NameStartColumn = 1;
    bool SkipBlanks = false;      // the name starts after a blank at or after its column
    int PackedLine = 0, PackedColumn = 1, PackedLength = -1;
    int SizeLine = 0, SizeColumn = 1, SizeLength = -1;
};

// The profile of a profile number (1, 3, 4, 5, 6); nullptr for any other.
const ListerProfile* FindListerProfile(int profile);

// The members of a list file's text as the profile reads them.
std::vector<ListedMember> ParseListerFile(std::string_view text, int profile);

// The members of a JAR technical listing ("File=", "  Size=", "  Attributes=" lines).
std::vector<ListedMember> ParseJarListing(std::string_view text);

void ReadJarDirectory(App& app, std::string& fileName, const ArchiveFormat& reader, std::string_view type);
void ReadArchiveViaTool(App& app, std::string& fileName, const ArchiveFormat& reader, std::string_view type);

// The descriptors of the formats this file reads.
extern const ArchiveFormat kJarFormat;
extern const ArchiveFormat kI5cFormat;
extern const ArchiveFormat kI6cFormat;
extern const ArchiveFormat kAdfFormat;
extern const ArchiveFormat kUhaFormat;
extern const ArchiveFormat k7zFormat;

}  // namespace zarvik
