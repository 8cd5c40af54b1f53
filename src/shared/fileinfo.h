#pragma once
// File attributes as listing letters, file times as dates, and a program file's version.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/filesystem.h"

namespace zarvik {

// ---- Attributes ----------------------------------------------------------------------

// "R", "H", "S", "A" or "-" each, in that order, then "C" for a compressed file.
std::string AttributeString(uint32_t attributes);

// The choices of the attribute dialog for read-only, hidden, system and archive.
enum AttribMode : int16_t { kAttribKeep = 0, kAttribSet = 1, kAttribClear = 2 };
using AttribModeSet = std::array<int16_t, 4>;

// Attribute bits from letters ("R" 1, "H" 2, "S" 4, "D" 16, "A" 32; upper case only),
// then each dialog choice applied: set puts the bit in, clear keeps only the low byte
// less the bit.
int16_t AttributeFlags(std::string_view letters, const AttribModeSet& attribModes);

// ---- Dates ---------------------------------------------------------------------------

// A date as the program keeps it: days since 30 December 1899, the fraction the time of
// day. Before that day the whole part counts back and the fraction still counts forward
// from midnight (-1.25 is 29 December 1899, 06:00).
using OleDate = double;

struct DateParts {
    int Year = 1899, Month = 12, Day = 30;
    int Hour = 0, Minute = 0, Second = 0;
    bool operator==(const DateParts&) const = default;
};

// The date of the calendar fields (seconds resolution); nullopt outside years 100..9999 or
// for fields out of range.
std::optional<OleDate> MakeDate(const DateParts& parts);
// The calendar fields of a date, rounded to the second; nullopt when it is out of range.
std::optional<DateParts> SplitDate(OleDate date);

// A date typed as the rows show one: "YYYY-MM-DD", followed by "hh:mm" or "hh:mm:ss" after
// blanks; blanks around it are allowed. nullopt for any other text or an impossible date.
std::optional<OleDate> ParseDateText(std::string_view text);

// The date of a file time as it stands (UTC stays UTC); 0 when no date can be built.
OleDate FileTimeToDate(platform::FileTime fileTime);
// The local date of a UTC file time, with the offset in force at that moment; 0 when no
// date can be built.
OleDate FileTimeToLocalDate(platform::FileTime fileTime);
// The UTC file time of a local date, to the second; 0 when it cannot be had.
platform::FileTime DateToFileTime(OleDate localDate);

// ---- Versions ------------------------------------------------------------------------

struct FileVersionResult {
    std::string Text;   // the version text found
    int16_t Found = 0;  // -1 when a version text was found
};

// The "FileVersion" text inside a raw version block, found by the byte search that the
// version functions of the system allow: the key "\0FileVersion\0" as bytes or, on the NT
// family, as the low bytes of UTF-16 text. Leaves the result alone when the key is absent.
void FindVersionText(std::span<const uint8_t> versionBlock, bool isNt, FileVersionResult& result);

// The "FileVersion" text of a program file's version resource. `Found` becomes 0 first; a
// file that is no executable image or has no version text leaves `Text` as it was.
void GetVersionString(std::string_view path, FileVersionResult& result);

// ---- Size on disk --------------------------------------------------------------------

namespace companion {
class Companion;
}

// The bytes the file occupies on disk, as the companion library measures them; 0 when it
// cannot measure the file.
double CompressedSize(const companion::Companion& library, std::string_view path);

// Reads bytes at an offset of a file; false when they are not all there.
using ByteReader = std::function<bool(uint64_t offset, std::span<uint8_t> buffer)>;
// The raw version resource (VS_VERSIONINFO) of a Windows executable or library image;
// nullopt for anything that is not such an image or has no version resource.
std::optional<std::vector<uint8_t>> ReadVersionResource(const ByteReader& read);
std::optional<std::vector<uint8_t>> ReadVersionResource(std::span<const uint8_t> image);

}  // namespace zarvik
