#pragma once
// The companion's listing of archives member by member, from their headers only: ZIP from
// its central directory (through libarchive when it has no sound one), RAR and LHA through
// libarchive, ARJ from the listing of Debian's arj program, TARs packed by a compressor
// through libarchive. ACE and TCF have no reader on this system and list nothing.
#include <locale.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shared/companion/archive_record.h"
#include "shared/companion/arj_headers.h"
#include "shared/companion/companion.h"

struct archive_entry;
namespace zarvik::platform {
struct ArchiveFunctions;
}

namespace zarvik::companion {

// A member's name as UTF-8, the library's own one. A plain ASCII name is the same in every
// encoding, so the library is asked to convert only the others (a call per character); a
// name that holds "?" is asked too, as the library puts "?" for what it could not convert.
const char* MemberPathUtf8(const platform::ArchiveFunctions& la, struct archive_entry* entry);

// The type code of TCF archives, which nothing recognises by their contents.
inline constexpr int16_t kArchiveTcf = 11;

// The code this port gives to TAR files packed by gzip, bzip2, xz or zstd: recognised by
// their names, listed through libarchive.
inline constexpr int16_t kArchiveCompressedTar = 100;

// The library turns the names it reads (UTF-16 in RAR and LHA, code pages elsewhere) into the
// thread's multibyte encoding; the program never sets a locale, and in the C locale those
// names come out empty or cut. While one of these lives, the thread's encoding is UTF-8.
class Utf8Names {
public:
    Utf8Names();
    ~Utf8Names();
    Utf8Names(const Utf8Names&) = delete;
    Utf8Names& operator=(const Utf8Names&) = delete;

private:
    locale_t previous_{};
};

// One archive open at a time, as the library keeps it.
class ArchiveLister {
public:
    ArchiveLister();
    ~ArchiveLister();
    ArchiveLister(const ArchiveLister&) = delete;
    ArchiveLister& operator=(const ArchiveLister&) = delete;

    // 0 or more when the archive (a program path) is open for the type code.
    int16_t openArchive(std::string_view path, int16_t code);
    // Each fills the record's IsDir, size halves, NameLength, Info and EntryPos and the name
    // with the next member, and gives 0 for a file, 1 for a directory, 2 for a member that
    // names no file of its own ("./"), which the caller passes over, and -1 when there is no
    // further member (or the archive open is of another type).
    int16_t readNextZipEntry(ArchiveEntry& entry, std::string& name) { return ReadNextEntry(kArchiveZip, entry, name); }
    int16_t readNextArjEntry(ArchiveEntry& entry, std::string& name) { return ReadNextEntry(kArchiveArj, entry, name); }
    int16_t readNextRarEntry(ArchiveEntry& entry, std::string& name) { return ReadNextEntry(kArchiveRar, entry, name); }
    int16_t readNextLhaEntry(ArchiveEntry& entry, std::string& name) { return ReadNextEntry(kArchiveLha, entry, name); }
    int16_t readNextAceEntry(ArchiveEntry& entry, std::string& name) { return ReadNextEntry(kArchiveAce, entry, name); }
    int16_t readNextTCFEntry(ArchiveEntry& entry, std::string& name) { return ReadNextEntry(kArchiveTcf, entry, name); }
    int16_t readNextCompressedTarEntry(ArchiveEntry& entry, std::string& name) {
        return ReadNextEntry(kArchiveCompressedTar, entry, name);
    }
    int16_t readNext7zEntry(ArchiveEntry& entry, std::string& name) { return ReadNextEntry(kArchive7z, entry, name); }
    void closeArchive();
    // How many members are still to come, as far as the open archive tells; 0 when it does not.
    uint64_t MemberCount() const;
    // Why the listing stopped early or could not start (a damaged or truncated archive,
    // encrypted headers, a missing program); empty when nothing failed.
    const std::string& ListingError() const { return error_; }
    // The last member's name as the library read it from the archive, before the listing
    // dropped its empty and "." steps (a read through the library only; UTF-8 where the
    // library knows the name's code).
    const std::string& StoredPath() const { return stored_; }

private:
    struct Reader;
    int16_t ReadNextEntry(int16_t code, ArchiveEntry& entry, std::string& name);
    std::unique_ptr<Reader> reader_;
    std::string error_;
    std::string stored_;
};

// The names of a ZIP's members as the listing gives them, in the order the library reads the
// members (the order of their data in the file), and beside each the name its local header
// holds, which the library reads when it differs ("" where the header cannot be read). Both
// empty when the ZIP has no sound central directory, whose members the listing then takes
// from the library itself.
struct ZipMemberNames {
    std::vector<std::string> Listed;
    std::vector<int64_t> HeaderPlaces;  // where each member's local header lies
};
ZipMemberNames ZipNamesInDataOrder(std::string_view path);
// The name the local header at `at` holds, as UTF-8; "" where none stands there. Read only
// where it is asked for: reading every member's header would double the reads of a listing.
std::string ZipLocalName(std::string_view path, int64_t at);

// True when the file ends with the central directory of a ZIP with members, whatever stands
// in front of the archive (a self-extracting program, padding).
bool HasZipDirectory(std::string_view path);

// A stored member name as the listings show it: UTF-8 (a name that is none is read as
// Windows-1252), and without the "." steps and empty ones between its folders, which name no
// folder: "./a" (as `tar -cf x.tar .` writes every name), "pk/./docs/f" and "pk//docs/f" are
// "a", "pk/docs/f" and "pk/docs/f", as the extraction finds them. A folder keeps its closing
// "/"; "." and "./" alone give an empty name; the "/" that begins an absolute name stays.
// A string the caller hands over is given back as it is where it needs no change.
std::string MemberNameText(std::string stored);

// One member as a listing program reports it.
struct ListedArchiveMember {
    std::string Name;
    double Size = 0;
    double Packed = 0;
    bool IsDir = false;
    int64_t EntryPos = kNoNamePosition;  // the stored name's position in the archive
};
// The members of the verbose listing of the arj program ("arj v"): a line "NNN) name" and,
// below it, the line with the original and the compressed size in the columns that the
// dashed line above the members marks out.
std::vector<ListedArchiveMember> ParseArjListing(std::string_view text);
// Gives each member the position of its stored name among the archive's headers.
void FindArjNamePositions(std::vector<ListedArchiveMember>& members, const std::vector<ArjHeader>& headers);

}  // namespace zarvik::companion
