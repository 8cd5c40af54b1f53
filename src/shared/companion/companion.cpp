/*
 * Answers the program's questions about memory, volumes and files by turning platform results into
 * the codes and number pieces its callers take, and recognises archives by their contents. For the
 * latter, testArchive matches a file's first bytes against known signatures, and only when none
 * fits does it look for a ZIP directory at the end and then for a RAR behind a program. Failures
 * come back as codes, zeros or empty values. The free functions at the end are small helpers for
 * text, numbers and colours.
 */
#include "shared/companion/companion.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

#include "platform/environment.h"
#include "platform/filesystem.h"
#include "shared/companion/archive_listing.h"
#include "shared/strings.h"

namespace zarvik::companion {

namespace {

// The size is compared first because substr throws when `at` lies beyond the end; a header that is
// too short simply does not match.
bool StartsWith(std::string_view s, std::string_view prefix, size_t at = 0) {
    return s.size() >= at + prefix.size() && s.substr(at, prefix.size()) == prefix;
}

}  // namespace

void Companion::InitArchiverDLLs(std::string& state, std::string_view tempDir) {
    (void)tempDir;
    // Only the first six characters are replaced, so a longer state keeps its tail: "AAAAAAXY"
    // becomes "BBAABBXY".
    if (state.size() < 6) state.resize(6, 'A');
    // Positions: 0 RAR, 1 ZIP, 2 ACE, 3 ARJ, 4 LHA, 5 CAB. The archive library reads RAR,
    // ZIP, LHA and CAB in every build; it is not loaded here, as most runs never open an
    // archive: a system without it says so when an archive is first read.
    state.replace(0, 6, "BBAABB");
}

std::optional<std::string> Companion::RegistryRead(uint32_t root, std::string_view subKey,
                                                   std::string_view valueName) const {
    return platform::RegistryRead(root, subKey, valueName);
}

Companion::MemoryFigures Companion::GetAvailableMemory(int16_t versionCode) const {
    (void)versionCode;
    const auto m = platform::GetMemoryStatus();
    MemoryFigures f;
    f.FreePhysical = m.AvailPhys;
    f.TotalPhysical = m.TotalPhys;
    // The page file total is taken to include physical memory, so 10 GiB against 8 GiB of RAM
    // gives 2 GiB of swap. The comparison keeps the unsigned difference from wrapping round.
    f.TotalSwap = m.TotalPageFile > m.TotalPhys ? m.TotalPageFile - m.TotalPhys : 0;
    return f;
}

int16_t Companion::CDriveIsFat32(std::string_view root) const {
    const auto info = platform::GetVolumeInformation(root);
    // Unknown means that the volume could not be queried; a volume that answers with a name not
    // listed below gives kFsOther.
    if (!info) return kFsUnknown;
    const std::string fs = UpperCase(info->FileSystem);
    if (fs == "FAT32") return kFsFat32;
    if (fs == "FAT" || fs == "FAT12" || fs == "FAT16") return kFsFat;
    if (fs == "NTFS") return kFsNtfs;
    if (fs == "EXFAT") return kFsExFat;
    return kFsOther;
}

std::string Companion::CGetFileSystemName(std::string_view root) const {
    const auto info = platform::GetVolumeInformation(root);
    return info ? info->FileSystem : std::string{};
}

int16_t Companion::MyGetDiskFreeSpace(std::string_view path, double& freeToCaller, double& total,
                                      double& free) const {
    // Cleared before the query, so a failure leaves zeros in the caller's variables and not old
    // figures.
    freeToCaller = total = free = 0;
    const auto space = platform::GetDiskFreeSpace(path);
    if (!space) return 0;
    freeToCaller = static_cast<double>(space->FreeToCaller);
    total = static_cast<double>(space->Total);
    free = static_cast<double>(space->Free);
    return 1;
}

int16_t Companion::ClearDriveCache(std::string_view path) const {
    // Failure is -1, which also counts as true in a condition, so callers must compare the value.
    return platform::SyncFileSystem(path) ? 1 : -1;
}

int32_t Companion::MyGetCompressedSize(std::string_view path, int32_t& a, int32_t& b, int32_t& c) const {
    const auto bytes = platform::AllocatedSize(path);
    if (!bytes) {
        a = b = 0;
        c = 65535;
        return 65535;
    }
    // The size is cut into four 16-bit quarters, the highest in `a` and the lowest as the return
    // value: 0x12345000 gives a = 0, b = 0, c = 0x1234 and returns 0x5000.
    a = static_cast<int32_t>((*bytes >> 48) & 0xFFFF);
    b = static_cast<int32_t>((*bytes >> 32) & 0xFFFF);
    c = static_cast<int32_t>((*bytes >> 16) & 0xFFFF);
    // An allocation is a multiple of 512 bytes, so its lowest quarter is never the 65535
    // that marks failure.
    return static_cast<int32_t>(*bytes & 0xFFFF);
}

int16_t ArchiveCodeOfHeader(std::string_view h) {
    if (StartsWith(h, "PK\x03\x04") || StartsWith(h, "PK\x05\x06") || StartsWith(h, "PK\x07\x08PK\x03\x04") ||
        StartsWith(h, "PK00PK\x03\x04")) {
        return kArchiveZip;
    }
    // Signatures holding zero bytes need their length spelled out: without it the view would end
    // at the first zero, and "MSCF" alone would match.
    if (StartsWith(h, std::string_view("MSCF\0\0\0\0", 8))) return kArchiveCab;
    if (StartsWith(h, std::string_view("Rar!\x1A\x07\x00", 7)) || StartsWith(h, std::string_view("Rar!\x1A\x07\x01\x00", 8))) {
        return kArchiveRar;
    }
    // Two bytes are a weak signature, so the little-endian size after them must be plausible too:
    // 22 00 (hex) is 34 and passes, while 00 00, the end mark, does not.
    if (StartsWith(h, "\x60\xEA") && h.size() >= 4) {
        const auto size = static_cast<unsigned char>(h[2]) | (static_cast<unsigned char>(h[3]) << 8);
        if (size > 0 && size <= 2600) return kArchiveArj;
    }
    // The method id stands at offset 2, as in "-lh5-"; the character at offset 5 is left open, so
    // each method matches.
    if (h.size() >= 7 && h[2] == '-' && h[3] == 'l' && (h[4] == 'h' || h[4] == 'z') && h[6] == '-') return kArchiveLha;
    if (StartsWith(h, "**ACE**", 7)) return kArchiveAce;
    if (StartsWith(h, "C64 tape image file") || StartsWith(h, "C64S tape")) return kArchiveT64;
    // InstallShield 3 archives; the "\x1F\x9D" of a Unix compress file is no archive of members.
    if (StartsWith(h, "\x13\x5D\x65\x8C")) return kArchiveZ;
    if (StartsWith(h, "UHA")) return kArchiveUha;
    if (StartsWith(h, "7z\xBC\xAF\x27\x1C")) return kArchive7z;
    return kArchiveNone;
}

namespace {

// A self-extracting RAR is a program (Windows or Linux) with the archive behind it; the
// archive starts within the program's first MiB.
bool HasRarBehindProgram(platform::File& f, std::string_view head) {
    // The literal is split because the "E" would otherwise be read as a further digit of the hex
    // escape.
    if (!StartsWith(head, "MZ") && !StartsWith(head, "\x7F" "ELF")) return false;
    std::string start(size_t{1} << 20, '\0');
    // The caller has already read the head, so the search must go back to the start of the file.
    if (!f.Seek(0)) return false;
    const int64_t n = f.Read(start.data(), start.size());
    if (n <= 0) return false;
    start.resize(static_cast<size_t>(n));
    return start.find(std::string_view("Rar!\x1A\x07\x00", 7)) != std::string::npos ||
           start.find(std::string_view("Rar!\x1A\x07\x01\x00", 8)) != std::string::npos;
}

}  // namespace

int16_t Companion::testArchive(std::string_view path) const {
    platform::File f;
    if (!f.Open(path, platform::File::Mode::Read)) return kArchiveNone;
    char head[64];
    const int64_t n = f.Read(head, sizeof head);
    if (n <= 0) return kArchiveNone;
    const std::string_view start(head, static_cast<size_t>(n));
    const int16_t code = ArchiveCodeOfHeader(start);
    // A signature at the start settles the type, which spares most archives the slower searches
    // below.
    if (code != kArchiveNone) return code;
    // A ZIP is known by the directory at its end, so one behind a program or padding is one too.
    if (HasZipDirectory(path)) return kArchiveZip;
    if (HasRarBehindProgram(f, start)) return kArchiveRar;
    return code;
}

uint32_t Companion::TranslateColor(uint32_t colour) const {
    // A top byte of 0x80 marks an index into the system colours; other values are plain colours
    // and pass unchanged. 0x80000005 gives entry 5, 0xFFFFFF, and an index beyond the table gives
    // 0, black.
    if ((colour & 0xFF000000u) != 0x80000000u) return colour;
    // The standard Windows colours of the system colour indexes 0 to 30.
    static constexpr std::array<uint32_t, 31> kSystemColours = {
        0xC8D0D4, 0xA56E3A, 0x6A240A, 0x808080, 0xC8D0D4, 0xFFFFFF, 0x000000, 0x000000,
        0x000000, 0xFFFFFF, 0xC8D0D4, 0xC8D0D4, 0x808080, 0x6A240A, 0xFFFFFF, 0xC8D0D4,
        0x808080, 0x808080, 0x000000, 0xC8D0D4, 0xFFFFFF, 0x404040, 0xC8D0D4, 0x000000,
        0xE1FFFF, 0xB5B5B5, 0x800000, 0xF0CAA6, 0xC0C0C0, 0xFF9933, 0xF0F0F0};
    const uint32_t index = colour & 0xFF;
    return index < kSystemColours.size() ? kSystemColours[index] : 0;
}

double CMaxOf(double a, double b) { return a > b ? a : b; }

int32_t CRInStr(std::string_view text, std::string_view search) {
    // An empty search text would otherwise be found at the very end and give a position past the
    // text. Positions count from 1, with 0 for not found: the last "." of "a.b.c" gives 4.
    if (search.empty()) return 0;
    const size_t pos = text.rfind(search);
    return pos == std::string_view::npos ? 0 : static_cast<int32_t>(pos + 1);
}

std::string CRemoveSpaces(std::string_view text) { return RemoveSpaces(text); }

std::string CGMK(std::string_view numberText) { return FormatThousands(numberText); }

std::optional<uint64_t> CConvertToDez(std::string_view hex) {
    // A text that is empty or all spaces gives npos, which the minimum turns into the end of the
    // text, so the parser gets an empty range and the result is 0.
    const size_t start = std::min(hex.find_first_not_of(' '), hex.size());
    uint64_t value = 0;
    const std::errc error = std::from_chars(hex.data() + start, hex.data() + hex.size(), value, 16).ec;
    if (error == std::errc::result_out_of_range) return std::nullopt;
    // Parsing stops at the first character that is no hex digit: "1Fz" gives 31, and "0x1F" gives
    // 0 because it stops at the "x". Only a value beyond 64 bits gives an empty optional.
    return error == std::errc() ? value : 0;
}

// Red lies in the lowest byte, so 0xE1FFFF splits into red 255, green 255 and blue 225; the top
// byte is ignored.
void DeRGB(uint32_t colour, int32_t& red, int32_t& green, int32_t& blue) {
    red = static_cast<int32_t>(colour & 0xFF);
    green = static_cast<int32_t>((colour >> 8) & 0xFF);
    blue = static_cast<int32_t>((colour >> 16) & 0xFF);
}

}  // namespace zarvik::companion
