#pragma once
// Checksums and sizes of the selected files: the value columns written into their rows
// (version, CRC-32, size on disk, MD5), the size report of a selection against the other
// side's drive, the search for files by their CRC-32, and the check of unpacked files against
// the CRCs of an archive's technical listing.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zarvik {

struct App;

// What `ShowFileInfoColumn` writes; the numbers are the modes the command rows pass.
enum class InfoColumn { Version = 1, CRC32 = 2, CompressedSize = 3, MD5 = 5 };

// What a file whose contents cannot be read shows in place of a checksum.
inline constexpr std::string_view kUnreadableValue = "<unreadable>";

// A CRC-32 as the program writes it: eight upper-case hexadecimal digits.
std::string CrcText(uint32_t crc);

// Writes the value of every selected file of the active side into its row from column
// W + 34 on (W the side's name-column width); CRC-32 and MD5 also append "dir\name : value"
// to the output list, without showing it.
void ShowFileInfoColumn(App& app, InfoColumn mode);

enum class OccupiedMode { BytesOccupied = 1, CompressedSize = 2, CRCSearch = 3 };

// The search values of a CRC list text: cut at each ",", every piece upper-cased and cut to
// eight characters; a "," at the very end adds nothing.
std::vector<std::string> CRCSearchList(std::string_view text);

// "*!BytesOccupied", "*!RecursiveGetCompressedSize" and "*!CRC32Search" over the active
// side's selection, directories expanded.
void BytesOccupiedAndCRCSearch(App& app, OccupiedMode mode);

// Result texts of the listing check.
inline constexpr std::string_view kCrcOk = " --- OK!";
inline constexpr std::string_view kCrcFailed = " --- FAILED!";
inline constexpr std::string_view kCrcNotFound = " --- NOT FOUND!";
// A member path that would leave the directory (absolute, a drive, "..", or through a link).
inline constexpr std::string_view kCrcRefused = " --- REFUSED!";
// The member was found but could not be moved to its flat name (a file of that name exists).
inline constexpr std::string_view kCrcNotMoved = " --- NOT MOVED!";

// "*!SpecialCRC32Check": the listing file named by the command's argument.
void SpecialCRC32Check(App& app);

}  // namespace zarvik
