#pragma once
// The companion's extraction of chosen members (its `RARTrial`, `ARJTrial` and the unzip
// library's part), through libarchive: ZIP, RAR 4 and 5, LHA, CAB, 7z and TAR with any
// compressor (a plain TAR's everyday headers are read by `TarMembers`). Nothing is written
// outside the extraction folder, whatever the names in the archive say or the links it holds.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/taken_entry.h"

namespace zarvik::companion {

// One member to extract: its path inside the archive ("\" between folders, a directory as
// its path and "\*.*") and the full path it is written to (a directory: its folder and "\").
struct ArchiverDllItem {
    int32_t Reserved = 0;
    std::string MemberName;
    std::string DestinationPath;
};

// Info-ZIP's answers to the question before an existing file is replaced.
inline constexpr int kReplaceNo = 100;
inline constexpr int kReplaceYes = 102;
inline constexpr int kReplaceAll = 103;
inline constexpr int kReplaceNone = 104;

// Codes of a failed extraction that are no CRC error.
inline constexpr int32_t kExtractOpenFailed = 2;   // the archive could not be opened or read on
inline constexpr int32_t kExtractWriteFailed = 5;  // a member could not be written (or would have left the folder)
inline constexpr int32_t kExtractNotFound = 11;    // a chosen member was not found in the archive (unzip's code)

// The one rule that places a member below the extraction folder, on every road (the library,
// an archiver program, the program's own readers): its name as a relative path, "/" between
// its parts: empty, "." and ".." parts, leading separators, a drive letter and a UNC server
// and share are dropped, "\" separates folders. Every other byte stays: a control character,
// a blank at either end or a newline is a name this host holds, as tar writes it. Empty when
// nothing is left.
std::string SafeMemberPath(std::string_view name);

struct MemberExtraction {
    std::string Archive;   // program form
    int16_t Code = 0;      // the companion's type code (kArchiveZip ...; TAR: kArchiveCompressedTar)
    std::string Base;      // the extraction folder (program form); every destination lies below it
    std::vector<ArchiverDllItem> Items;
    bool Overwrite = true;
    // Asked with the destination before an existing file is replaced when Overwrite is off;
    // answers with one of the replace codes.
    std::function<int(const std::string&)> Replace;
    // The code a CRC error of this type is reported with.
    int32_t CrcCode = 1;
    // The listing's name of each member, in the order the archive holds them: a member is
    // matched by its place, whatever the library makes of a name stored in a legacy code
    // page. Empty: by the library's reading of the names.
    std::vector<std::string> ListedNames;
    // Where each member's own header lies, in the same order: the library may read the name
    // held there rather than the listed one (a ZIP's local header); empty when it has none.
    std::vector<int64_t> HeaderPlaces;
    // The library checks each member's data against its own check value and stored length:
    // a member read to its end without an error is whole, whatever its size field says (some
    // writers leave a ZIP64 size 4 GiB too large). Else a member shorter than its size field
    // is reported short.
    bool DataChecked = false;
    // The members are extracted for the program to read back (a command copies them on from
    // its own folder): what it writes stays its owner's to read, and its folders his to
    // search, whatever their modes; the modes they are to have come back in OpenedModes.
    bool OwnerReadsBack = false;
    // The threads that finish each written file (its length, time and close) while the next
    // members are read; its result is settled in the members' order all the same. Unset: as
    // the machine's processors allow; 0: each file is finished and settled before the next
    // member is read.
    std::optional<size_t> FinishThreads;
};


struct ExtractionResult {
    int32_t Code = 0;  // 0, the CRC code of the type, or one of the codes above
    // The members (their places below the base) that came out damaged or short, could not
    // be written or made (a device, a hard link to a member not chosen), or were not found:
    // no file is kept for them.
    std::vector<std::string> Failed;
    // The chosen members that came out, and those kept out by the answer to the question
    // before a file is replaced. Every other chosen member is named in Failed.
    size_t Written = 0;
    size_t Skipped = 0;
    // The files written under another name than the one stored (HowNameChanges): the stored
    // name ("/" between folders) and the place below the base it was written at. A name
    // changed in its place never takes the place of a file another member of the run wrote or
    // writes later: that member is named in Failed.
    struct Renamed {
        std::string Stored;
        std::string Written;
    };
    std::vector<Renamed> RenamedFiles = {};
    // With OwnerReadsBack: the mode each file or folder left open to its owner is to have
    // where it is copied to.
    std::map<platform::EntryId, uint32_t> OpenedModes = {};
    // With OwnerReadsBack: every file and link the extraction wrote, as it wrote it.
    std::set<platform::EntryId> WrittenFiles = {};
};

// How `SafeMemberPath` changes a stored name to write it below the folder.
enum class NameChange {
    None,
    // An empty or "." part ("d1//z.txt", "d1/./w.txt"): the member goes to the path its name
    // reads as, told; a member of the run already there is replaced only as the user answers,
    // as for a name stored twice. The "./" in front of every member of `tar -cf x.tar .` and
    // the "/" after a folder's name change nothing.
    Spelling,
    // A ".." part, a drive, a UNC server and share or the root in front: the member goes
    // elsewhere than its name says, told, and never where another member of the run is. A
    // "\" is a step between folders where the archive's makers write it so (ZIP, RAR, CAB
    // ...); `backslashInName` for a format whose names hold it as a character (TAR, 7z: `tar
    // -x` and `7z x` write "c\d" as one file), which the program's paths show as a step too:
    // such a name changes its place.
    Place,
};
NameChange HowNameChanges(std::string_view stored, bool backslashInName = false);
inline bool NameMustChange(std::string_view stored, bool backslashInName = false) {
    return HowNameChanges(stored, backslashInName) != NameChange::None;
}
// Whether the names of the companion's archive type hold "\" as a character.
bool BackslashIsNameCharacter(int16_t code);
// The stored name as a report names the member ("/" between folders): a "\" that is a
// character of it as the program shows one in a host name (its stand-in), so that "c\d" is
// not read as the member "c/d".
std::string StoredNameAsNamed(std::string_view stored, bool backslashInName);

// Links are made last, folders get their modes and times after their contents, and no member
// is written through a link or outside the base.
ExtractionResult ExtractMembers(const MemberExtraction& request);
// The chosen members among `listed` (the listing's paths, "/" between folders) that the
// extraction neither wrote nor named, added to the result as not found: the members a name
// that the archive holds otherwise than the listing did not match, or that a read which
// stopped early never reached. A member's place that holds something counts as written.
void NameMembersNotFound(const MemberExtraction& request, const std::vector<std::string>& listed, ExtractionResult& result);
// The places below the base ("/" between folders) that the chosen members among `listed` go
// to, and the folders on their way: what an archiver program may leave there. Anything else
// it wrote was chosen by nobody.
std::unordered_set<std::string> ChosenPlaces(const MemberExtraction& request, const std::vector<std::string>& listed);
// After an archiver program extracted the chosen members below the base: each file and
// folder among them gives up what the archive's mode through the umask does not allow, as
// the library road never gives more (Debian's 7z makes a read-only folder 0755).
void NarrowToArchiveModes(const MemberExtraction& request);
inline int32_t ExtractArchiveMembers(const MemberExtraction& request) { return ExtractMembers(request).Code; }

}  // namespace zarvik::companion
