#pragma once
// What the archives listed by running a program share: the lister profile that cuts what
// the program prints into members, and the list file of a program that writes one. Each format keeps its own profile or listing parser in its file (jar.cpp,
// sevenzip.cpp, i5c.cpp ...).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archives/readers/reader_support.h"

namespace zarvik {

struct App;
struct ArchiveFormat;

// The names an archive stores, read apart from its lister; none and why where they could
// not be read.
struct StoredNamesRead {
    std::vector<std::string> Names;
    std::string Failure;  // "" when they were read
};

// How one lister program is run and what it prints read; columns count from 1.
struct ListerProfile {
    int Number = 0;  // the profile's number, by which a list file is parsed on its own
    std::string_view Type{};
    std::string_view ToolName{};
    std::string_view Switches{};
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
    // Every column moves two to the right from the first line whose seventh character is "2"
    // or lower (a line shorter than seven characters counts as lower).
    bool ShiftsOnLowSeventh = false;
    bool NumberBeforeName = false;  // the five columns left of the name hold a number, shown as the info
    char NameEnd = '\0';            // the name is cut before the first such character (what follows is a comment)
    bool TrimsName = false;         // blanks around the name are not part of it
    int FolderMarkColumn = 0;       // a "D" (either case) in this column, on a longer line, marks a folder
    // The members' names as the archive stores them, in the order the list file gives them,
    // folders ending in "/" (the archive a program path). A lister that prints a name changed
    // (trimmed, a newline as "_") has its names taken from here wherever each listed name is
    // one of these as the lister prints it.
    StoredNamesRead (*StoredNames)(std::string_view archive) = nullptr;
};

// The listed members' names replaced by the stored ones, where the two lists hold the same
// members in the same order: each listed name the stored one as a lister prints it (blanks
// at either end left out, a control character as any one character). Otherwise the listing
// stays as it is, and the answer is false.
bool TakeStoredNames(std::vector<ListedMember>& members, const std::vector<std::string>& stored);

// The profile of a profile number (the formats' profiles: 1, 3, 4, 5, 6); nullptr for any other.
const ListerProfile* FindListerProfile(int profile);

// The members of a list file's text as the profile reads them. `mayStandForOthers`, where
// given, is set when a name as the lister printed it may stand for another name (a blank at
// either end, a "_", "?" or "\", a control character): only then are the stored names needed.
std::vector<ListedMember> ParseListerFile(std::string_view text, const ListerProfile& profile,
                                          bool* mayStandForOthers = nullptr);
// The same by the profile's number; nothing for a number no profile has.
std::vector<ListedMember> ParseListerFile(std::string_view text, int profile);

// Lists the archive with the lister program of the format's profile.
void ReadArchiveViaTool(App& app, std::string& fileName, const ArchiveFormat& reader, std::string_view type);

// The status line's text, shown at once.
void ShowListerStatus(App& app, const std::string& text);

// The host path of a path as the program knows it (the path itself when it maps to none).
std::string HostPathOr(std::string_view windowsPath);

// The whole list file; nothing when it does not open.
std::optional<std::string> ReadListFile(const std::string& path);

// A list file: deleted (made writable first) before the listing and once it is read.
void RemoveListFile(const std::string& path);

// Adds the members, until the user cancels; returns the count.
int32_t AddListedMembers(App& app, std::vector<ListedMember> members);

// The side shows the archive when anything was listed; the count sets its last entry.
void FinishListerReading(App& app, int32_t count);

}  // namespace zarvik
