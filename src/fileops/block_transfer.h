#pragma once
// The block loops that move file data for the progress window's operations: cut a length
// into blocks, update the file's progress before each, stop when the file is skipped.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "fileops/conflicts.h"
#include "platform/extraction_target.h"
#include "platform/filesystem.h"

namespace zarvik {

class FormCopy;

// An open file as the loops see it. Failures return -1 or false and leave errno set.
class BlockFile {
public:
    virtual ~BlockFile() = default;
    virtual int64_t Read(void* buffer, size_t bytes) = 0;
    virtual int64_t Write(const void* buffer, size_t bytes) = 0;
    virtual bool Seek(int64_t position) = 0;
    virtual int64_t Position() const = 0;
    // Closes the file and opens it again for reading and writing.
    virtual bool Reopen(std::string_view path) = 0;
    // Copies from the source's position to this file's inside the kernel: the bytes copied,
    // or -1 where the two files do not allow it (then the loops read and write).
    virtual int64_t CopyFrom(BlockFile& /*source*/, size_t /*bytes*/) { return -1; }
    // Whether the file has holes (stretches never written, read as zeros, taking no room);
    // the first offset at or after `at` that holds data (the size when only a hole is left);
    // and setting the length, which a hole at the end needs.
    virtual bool HasHoles() const { return false; }
    virtual int64_t DataFrom(int64_t at) const { return at; }
    virtual bool SetLength(int64_t /*length*/) { return false; }
    // A copy's permissions, times and shown attributes, carried on the open files as the
    // platform's file carries them; false or nullopt where this file cannot (the copy then
    // goes by path). `mode`, where given, are the permission bits the copy takes instead of
    // the source's.
    virtual bool TakePermissionsOf(const BlockFile& /*source*/, std::optional<uint32_t> /*mode*/ = std::nullopt) {
        return false;
    }
    // The file is to be read through from here, as a copy reads its source.
    virtual void ReadsThrough() {}
    virtual bool SetTimes(platform::FileTime /*access*/, platform::FileTime /*write*/) { return false; }
    virtual std::optional<uint32_t> Attributes(std::string_view /*name*/) const { return std::nullopt; }
    // What the file written is now (platform::File::Written); nullopt where it is no file of
    // the host's.
    virtual std::optional<platform::TakenEntry> Written() const { return std::nullopt; }
    // What the file was as the last write into it left it (platform::File::LastWrite).
    virtual std::optional<platform::TakenEntry> LastWrite() const { return std::nullopt; }
};

struct FileToOpen;

// The platform layer's 64-bit file.
class PlatformBlockFile final : public BlockFile {
public:
    bool Open(std::string_view path, platform::File::Mode mode) { return file_.Open(path, mode); }
    bool OpenIn(const platform::HeldDirectory& directory, std::string_view name, platform::File::Mode mode) {
        return file_.OpenIn(directory, name, mode);
    }
    // FileToOpen::Looked given: the regular file opened and looked at as OpenRegular does.
    bool OpenIn(const FileToOpen& file, platform::File::Mode mode);
    void Close() { file_.Close(); }
    int64_t Read(void* buffer, size_t bytes) override { return file_.Read(buffer, bytes); }
    int64_t Write(const void* buffer, size_t bytes) override { return file_.Write(buffer, bytes); }
    bool Seek(int64_t position) override { return file_.Seek(position); }
    int64_t Position() const override { return file_.Position(); }
    bool Reopen(std::string_view path) override { return file_.Open(path, platform::File::Mode::ReadWrite); }
    // A file reached below a directory without passing a link, opened to be written.
    bool OpenBelow(platform::EntryBelow& entry) { return entry.OpenForWriting(file_); }
    bool CreateBelow(platform::ExtractionTarget& target, std::string_view relative) {
        return target.CreateFileInto(relative, file_);
    }
    int64_t CopyFrom(BlockFile& source, size_t bytes) override {
        auto* platformSource = dynamic_cast<PlatformBlockFile*>(&source);
        return platformSource != nullptr ? file_.CopyFrom(platformSource->file_, bytes) : -1;
    }
    int64_t Size() const { return file_.Size(); }
    bool HasHoles() const override { return file_.HasHoles(); }
    int64_t DataFrom(int64_t at) const override { return file_.DataFrom(at); }
    bool SetLength(int64_t length) override { return file_.Truncate(length); }
    bool TakePermissionsOf(const BlockFile& source, std::optional<uint32_t> mode = std::nullopt) override {
        const auto* platformSource = dynamic_cast<const PlatformBlockFile*>(&source);
        return platformSource != nullptr && file_.TakePermissionsOf(platformSource->file_, mode);
    }
    void ReadsThrough() override { file_.ReadsThrough(); }
    bool SetTimes(platform::FileTime access, platform::FileTime write) override { return file_.SetTimes(access, write); }
    std::optional<uint32_t> Attributes(std::string_view name) const override { return file_.Attributes(name); }
    std::optional<platform::TakenEntry> Written() const override { return file_.Written(); }
    std::optional<platform::TakenEntry> LastWrite() const override { return file_.LastWrite(); }

private:
    platform::File file_;
};

// A file to open: its program path and, where the caller holds its directory open, that
// directory and the file's name in it, so that the path need not be walked again. Openers
// that go by the path take it as the path.
struct FileToOpen {
    FileToOpen(std::string_view path) : Path(path) {}
    FileToOpen(const std::string& path) : Path(path) {}
    FileToOpen(const char* path) : Path(path) {}
    FileToOpen(std::string_view path, const platform::HeldDirectory& directory, std::string_view name)
        : Path(path), Directory(&directory), Name(name) {}
    operator std::string_view() const { return Path; }

    std::string_view Path;
    const platform::HeldDirectory* Directory = nullptr;
    std::string_view Name;
    // To read in the held directory: where given, only a regular file is opened, and these
    // are its facts as the open file tells them (HeldDirectory::OpenRegular). An opener that
    // does not fill them in has opened it as any other file.
    platform::SourceFacts* Looked = nullptr;
    // To make new in the held directory: the file whose permissions the new one starts with,
    // where the opener can give them (File::OpenIn).
    const BlockFile* PermissionsOf = nullptr;
};

// How the operations open their files; tests put in one that fails on purpose.
using BlockFileOpener = std::function<std::unique_ptr<BlockFile>(const FileToOpen& file, platform::File::Mode mode)>;
// Opens a platform file; nullptr when it cannot be opened (errno tells why).
std::unique_ptr<BlockFile> OpenPlatformFile(std::string_view path, platform::File::Mode mode);
// The same, in the file's open directory where it has one.
std::unique_ptr<BlockFile> OpenPlatformFileIn(const FileToOpen& file, platform::File::Mode mode);
// How the deletions open a file they reach below a directory to write over it.
using BlockFileOpenerBelow = std::function<std::unique_ptr<BlockFile>(platform::EntryBelow& entry)>;
std::unique_ptr<BlockFile> OpenPlatformFileBelow(platform::EntryBelow& entry);

// The byte the recovery writes where the source could not be read.
inline constexpr uint8_t kUnreadableFiller = 0xAA;

// Both copies keep the holes of a sparse source: a block that lies wholly in one is passed
// over in both files instead of being read and written.
// Copies through the 64-bit files, recovering unreadable blocks piece by piece, completing
// partial writes and offering a retry of a failed write. 0, kShortRead, kShortWrite, or
// kSalvagedCopy when filler stands in the copy for data that could not be read. With a drive
// root, the drive's cache is written out every 50 blocks.
int32_t CopyBlocksDLL(FormCopy& window, double length, BlockFile& source, BlockFile& destination,
                      std::string_view driveRoot);
// Reads without writing: 0, or kShortRead with the file skipped.
int32_t ReadBlocksDLL(FormCopy& window, double length, BlockFile& source);
// Writes length zero bytes: 0, or kShortWrite at the first write that stores less than its
// block (a full drive), which ends the loop.
int32_t FillBlocksDLL(FormCopy& window, double length, BlockFile& destination);
// The same with every byte the fill byte.
int32_t WritePatternBlocksDLL(FormCopy& window, double length, BlockFile& destination, uint8_t fill);
// The plain copy: a failed call ends the loop and comes back for `HandleFileError`.
std::optional<RunTimeError> CopyBlocks(FormCopy& window, double length, BlockFile& source, BlockFile& destination);
// Reads from the source and writes to the destination, each when given; a destination alone
// gets zeros.
std::optional<RunTimeError> ReadWriteBlocks(FormCopy& window, double length, BlockFile* source,
                                            BlockFile* destination);

// Opens a file for the running list's entry at `index`: with the companion access a failure
// becomes the entry's `state` and skips the entry; with plain access it goes to the error
// handler, and the open is tried again where the user asked for it (nullptr: skipped).
std::unique_ptr<BlockFile> OpenEntryFile(FormCopy& window, int32_t index, const FileToOpen& path,
                                         platform::File::Mode mode, int32_t state, bool companion);

// Fills the buffer from the file's position: nullopt, or the run-time error of a failed or
// short read.
std::optional<RunTimeError> ReadBlock(BlockFile& file, std::span<uint8_t> buffer);

// What comparing two files found.
struct BlockComparison {
    double FirstDifference = -1;          // offset of the first byte that differs; -1 none found
    int32_t Status = 0;                   // companion access: 0, kShortRead or kDestinationUnreadable
    std::optional<RunTimeError> Error;    // plain access: the read that failed
};
// Reads both files in blocks of `block` bytes and compares them over `length` bytes, up to the
// first difference; a destination block is read only after its source block was.
BlockComparison CompareBlocks(FormCopy& window, double length, int block, BlockFile& source,
                              BlockFile& destination, bool companion);

// The encoding loops move fixed blocks, whatever the block size setting: the transformation
// works on each block of the file on its own, so a file decodes only cut where it was encoded.
inline constexpr int kEncodeBlockSize = 32768;
// The plain loop with every block transformed with the key on its way; a failed call ends it.
std::optional<RunTimeError> EncodeBlocks(FormCopy& window, double length, BlockFile& source, BlockFile& destination,
                                         std::string_view key);
// The same through the 64-bit files: every block is tried, and the result is the first
// failure (kShortRead, kShortWrite) or 0.
int32_t EncodeBlocksDLL(FormCopy& window, double length, BlockFile& source, BlockFile& destination,
                        std::string_view key);

}  // namespace zarvik
