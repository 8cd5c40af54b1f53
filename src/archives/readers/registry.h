#pragma once
// The one table of archive and image formats (registry.cpp): each format is one descriptor,
// defined in the file of its reader, that says how a file of it is known, listed and
// extracted, how a member is renamed and copied out. Callers ask the descriptor; nothing
// outside this folder compares type names.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zarvik {

struct App;
struct ArchiveFormat;
struct ListerProfile;

// A reader lists the file (a name in the active side's directory, or a full path) into the
// active side's table; `type` is the type text it was chosen for.
using ArchiveReadFunction = void (*)(App& app, std::string& fileName, const ArchiveFormat& format,
                                     std::string_view type);

// How the selected members of a listing come out.
enum class ExtractionRoad : uint8_t {
    Program,    // the archiver program's batch line
    Library,    // the companion's library where the user has it and allows it, else the program
    Container,  // each member's byte range of the file, written below the destination
    DiskImage,  // the disk's own extraction (its files are chains of sectors)
    DiscImage,  // a copy out of the disc image, one shown folder at a time
};

// How the archiver program's batch names the selected members.
enum class ProgramLine : uint8_t {
    Shared,              // the members one after another on a line, a folder as "folder\*.*"
    SharedByName,        // the same, a folder by its own name (it brings all below it, empty folders too),
                         // and without "-r", which would bring a chosen name from every folder below
    EachMember,          // a line per member
    EachMemberToFolder,  // a line per member: archive, member, then the folder and the switches
    EachMemberUnixPath,  // a line per member, "/" between folders, "-d" and the folder last
};

// What copying onto a listing shown on the other side does.
enum class CopyOntoListing : uint8_t {
    Nothing,
    AddToArchive,    // the archiver packs the files in
    ExtractMembers,  // the listing's selected members come out beside it
};

// How a name is changed where it is stored.
enum class RenameRule : uint8_t {
    Refused,         // the format keeps names in more than one place
    InPlace,         // the bytes at the member's name position
    ChecksumCovers,  // a header checksum covers the name: left as it is, and said so
};

// How a stored name is fitted into its place.
struct StoredNameRule {
    size_t Longest = 0;         // characters a name may have; 0 the old name's length
    char32_t Pad = 0;           // appended to a shorter name up to the old length
    bool TildeIsSlash = false;  // "~" (how the listing shows a stored "/") is written as "/"
    // The name is UTF-8 in a field of this many bytes and is measured in bytes: a new name
    // takes no more bytes than the old one did, and the rest of the field is cleared. 0: one
    // byte a character, in the ANSI code page.
    size_t Utf8Field = 0;
};

// The companion library's call for a format: its bit in `ArchiverDllState`, the options
// window's box that forbids it (-1 none), the archive code it is called with, the code of a
// CRC error and the status text while it works.
struct LibraryCall {
    int Letter = -1;  // -1: no library extracts the format
    int ForbidBox = -1;
    bool PresentUnlessA = false;  // the letter says "there" unless it is "A" (else only "B")
    int16_t Code = 0;
    int32_t CrcCode = -1;
    std::string_view Status{};
};

// The listing's names of the members in the order the library reads them, and beside each
// where the member's own header lies, whose name the library may read instead (empty for a
// format without such headers).
struct MemberNames {
    std::vector<std::string> Listed;
    std::vector<int64_t> HeaderPlaces;
};

// One format.
struct ArchiveFormat {
    std::string_view Name{};                 // the listing's type, as shown on the status line
    std::array<std::string_view, 7> Types{}; // type names of files this format opens
    bool TypesAreSuffixes = false;           // a name is of this format when it ends in "." and one of the types
    std::array<std::string_view, 12> NameEndings{};  // endings of the type text of names of this format
    std::array<int16_t, 7> CompanionCodes{};  // the code the companion's test gives a file of each type (0 none)
    std::array<int16_t, 2> CompanionCodeRange{};  // further codes (first to last) the test gives the first type
    std::string_view DetectedExtension{};    // the extension a file found to be of it is shown with ("." and the type when empty)
    ArchiveReadFunction Read = nullptr;      // nullptr: a row of the stand-in ledger, the reader is still to come
    const ListerProfile* Lister = nullptr;   // how the lister program of a program reader is run and read
    bool ToldTypeOfName = false;             // the reader is told the type its file's name gives, not the format's
    ExtractionRoad Road = ExtractionRoad::Program;
    LibraryCall Library{};
    // The library's code for the format when an archiver program extracts it: the members'
    // modes are then read by the library and what the program made is held to them (0 none).
    int16_t ModesByLibrary = 0;
    ProgramLine Line = ProgramLine::Shared;
    // The archiver program's switch that keeps the member named right after it out of a run,
    // and the one that makes it take names as they stand (no wildcards); empty where it has
    // none. With them a member whose stored name must change comes out in a run of its own,
    // so that it never lands on a file another member wrote.
    std::string_view KeepOutSwitch{};
    std::string_view LiteralNamesSwitch{};
    int32_t ArchiverCrcCode = -1;            // the archiver's code for a CRC error (-1 none)
    char VolumeLetter = '\0';      // the further parts of a multi-volume archive end in it and two digits
    bool KeepsFolders = false;     // members keep their folders: a folder row stands for everything below it
    bool ListsShownFolder = false; // a member is named with the shown folder in front of the row's name
    bool ExtractsFromRoot = false; // members come out without the shown folder in front
    bool AsksBeforeReplace = false;  // the library asks before it replaces a file the user sees
    bool KeepsListedOrder = false;   // rows stay in the order of the directory, never sorted by name
    bool TapeLoadAddress = false;    // a member's first two bytes are its load address, kept outside the data
    bool RewritableMembers = false;  // a file copied onto the listing replaces the member's bytes in place
    bool ShowsSectorSize = false;    // the status line names the image's sector size
    bool ClearsMembers = false;      // "clear" zeroes the members' byte ranges in the file
    CopyOntoListing CopyOnto = CopyOntoListing::Nothing;
    RenameRule Rename = RenameRule::InPlace;
    StoredNameRule NameRule{};
    // Renews the checksum of the header whose name was rewritten at the position; nullptr
    // where no checksum covers a name. False when the header could not be renewed.
    bool (*RenewHeader)(std::string_view archive, int64_t namePosition) = nullptr;
    // The listing's names in the order the library reads the members, for the formats whose
    // listing decodes names its own way; nullptr for the others.
    MemberNames (*NamesInDataOrder)(const std::string& archive) = nullptr;
    // The library checks each member's data against its check value and stored length itself.
    bool LibraryChecksData = false;
    // False for a file whose data the library is known to mishandle: nothing is extracted.
    bool (*DataSound)(const std::string& archive) = nullptr;

    bool IsDiscImage() const { return Road == ExtractionRoad::DiscImage; }
};

// Every format, in the order types are tested.
std::span<const ArchiveFormat* const> ArchiveFormats();

// The format that opens files of the type; nullptr for a type no format opens.
const ArchiveFormat* FindArchiveFormat(std::string_view type);

// The format of a listing of the type (a type a file is opened as, or one a reader gives
// its listing); an empty descriptor, with no capability, for any other type.
const ArchiveFormat& FormatOf(std::string_view listingType);

}  // namespace zarvik
