#pragma once
// The companion library: system facts, archiver-library state, drive figures, the network
// list file, archive recognition, checksums and a few number and text routines. Texts go
// in and come back as std::string (UTF-8), never as NUL-ended buffers.
//
// The routines that ask the machine are members of `Companion`, which the App holds, so
// that a test can put in its own (one that reports an old version, say). The sorts of
// listing records are in sort.h.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zarvik::platform {
struct MountEntry;
class File;
}

namespace zarvik::companion {

// The version this library reports; the program needs 80 or more.
inline constexpr int16_t kCompanionVersion = 80;

// What `OSVersion` reports here: a system after the last one the program names, so no
// Windows tag is added to the caption, and the newer code paths are taken.
inline constexpr int16_t kOSVersionCode = 11;

// Codes of `CDriveIsFat32`.
enum FileSystemCode : int16_t {
    kFsUnknown = 0,  // the root cannot be reached
    kFsFat = 1,
    kFsFat32 = 2,
    kFsNtfs = 3,
    kFsExFat = 4,
    kFsOther = 5,  // any other file system (ext4, btrfs, tmpfs, network ...)
};

// Codes of `testArchive` for the formats recognised by their contents.
enum ArchiveCode : int16_t {
    kArchiveNone = 0,
    kArchiveZip = 1,
    kArchiveCab = 2,
    kArchiveArj = 3,
    kArchiveRar = 4,
    kArchiveLha = 5,
    kArchiveAce = 7,
    kArchiveT64 = 8,
    kArchiveZ = 9,
    kArchiveUha = 13,
    kArchive7z = 16,
};

class Companion {
public:
    virtual ~Companion() = default;

    virtual int16_t DLLVersion() const { return kCompanionVersion; }

    // Marks in `state` (six letters for RAR, ZIP, ACE, ARJ, LHA, CAB; shorter texts are
    // filled up with "A") which formats an archiver library reads: "B" present, "A"
    // missing. libarchive stands behind RAR, ZIP, LHA and CAB; ACE and ARJ have none.
    // The temporary directory is not needed by libarchive.
    virtual void InitArchiverDLLs(std::string& state, std::string_view tempDir);
    // Nothing stays loaded between calls, so there is nothing to release.
    virtual void FreeArchiverDLLs() {}

    // Where progress texts go (the status line); empty: they are dropped.
    void SetOutputHWND(std::function<void(std::string_view)> statusLine) { output_ = std::move(statusLine); }
    void ReportProgress(std::string_view text) const {
        if (output_) output_(text);
    }

    // 1: the NT family (a multi-user system with Unicode names), as Linux is.
    virtual int16_t CheckNT() const { return 1; }
    virtual int16_t OSVersion() const { return kOSVersionCode; }

    // A value of the emulated registry; nullopt when there is none.
    virtual std::optional<std::string> RegistryRead(uint32_t root, std::string_view subKey,
                                                    std::string_view valueName) const;

    // The three memory figures of the caption, in bytes: free physical memory, total
    // physical memory, total swap space. The version code is not needed here.
    struct MemoryFigures {
        uint64_t FreePhysical = 0;
        uint64_t TotalPhysical = 0;
        uint64_t TotalSwap = 0;
    };
    virtual MemoryFigures GetAvailableMemory(int16_t versionCode) const;

    // File-system code of a drive root (FileSystemCode), and its name ("FAT32", "NTFS",
    // "ext4" ...; empty when the root cannot be reached).
    virtual int16_t CDriveIsFat32(std::string_view root) const;
    virtual std::string CGetFileSystemName(std::string_view root) const;
    // Free bytes for the caller, total bytes and free bytes of the path's volume; returns
    // 1, or 0 on failure (the figures are then 0).
    virtual int16_t MyGetDiskFreeSpace(std::string_view path, double& freeToCaller, double& total,
                                       double& free) const;
    // Writes the cached data of the path's file system to the medium: 1, or -1 on failure.
    virtual int16_t ClearDriveCache(std::string_view path) const;
    // The bytes the file occupies on disk, in 16-bit quarters: returns the lowest and sets
    // a, b, c (most significant first). On failure the result and c are both 65535.
    virtual int32_t MyGetCompressedSize(std::string_view path, int32_t& a, int32_t& b, int32_t& c) const;

    // Writes the network list file: for every computer a line "\\server", followed by
    // lines "\\server\share", CR-LF ended. The computers and shares are the network file
    // systems of the mount table and, when a network mount directory is set, the
    // directories below it (<dir>/server/share). The first two arguments are unused.
    // Returns 1, or 0 when the file cannot be written.
    virtual int16_t DoDisplayNetworkDrives(int32_t reserved1, int32_t reserved2, std::string_view listFile) const;

    // The archive type of a file by its first bytes (ArchiveCode); 0 when not recognised.
    virtual int16_t testArchive(std::string_view path) const;

    // The RGB value (0x00BBGGRR) of a colour: a system colour (0x80000000 + index) gives the
    // standard Windows colour of that index; any other value comes back as it is.
    virtual uint32_t TranslateColor(uint32_t colour) const;

private:
    std::function<void(std::string_view)> output_;
};

// ---- Number and text routines ---------------------------------------------------------

double CMaxOf(double a, double b);
// 1-based position of the last occurrence of `search` in `text`; 0 when absent (and for
// an empty search text).
int32_t CRInStr(std::string_view text, std::string_view search);
// The text with every blank removed.
std::string CRemoveSpaces(std::string_view text);
// The number text with its digits in groups of three, separated by ",".
std::string CGMK(std::string_view numberText);
// The value of the text's leading hexadecimal number (blanks skipped, either case), 0 when it
// begins with none; nullopt for a number past 64 bits.
std::optional<uint64_t> CConvertToDez(std::string_view hex);
// The red, green and blue parts of an RGB value (0x00BBGGRR).
void DeRGB(uint32_t colour, int32_t& red, int32_t& green, int32_t& blue);

// ---- Checksums of files ---------------------------------------------------------------

// CRC-32 (as zip writes it) of a file's contents; nullopt when it cannot be read.
std::optional<uint32_t> CalcCRC32(std::string_view windowsPath);
// The same for a file already open, read from its position on.
std::optional<uint32_t> CalcCRC32(platform::File& file);
// MD5 digest of a file's contents as 32 lower-case hexadecimal digits; nullopt when the
// file cannot be read.
std::optional<std::string> MD5(std::string_view windowsPath);

// ---- The transformation of encoding ---------------------------------------------------

// Transforms the bytes in place with the key: XORed with the key stream of AES-256 in
// counter mode, whose key is the SHA-256 digest of the key's bytes and whose counter starts
// at zero for every call. A second call with the same key and bytes gives them back. Files
// encoded with it are the user's data: the README gives the format, and it never changes.
// False (the bytes untouched) when the cipher cannot be had.
bool DeNCode(std::span<uint8_t> bytes, std::string_view key);

// ---- Pieces, for tests ----------------------------------------------------------------

// The network list text for a mount table and a listing of the network mount directory
// (pairs of server and share names).
std::string NetworkListText(const std::vector<platform::MountEntry>& mounts,
                            const std::vector<std::pair<std::string, std::string>>& mountDirShares);
// The archive type of a file's first bytes (at least 64 when the file has them).
int16_t ArchiveCodeOfHeader(std::string_view head);

}  // namespace zarvik::companion
