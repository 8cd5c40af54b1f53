#pragma once
// What the own archive readers read from: a file, or bytes in memory (fuzzing, tests). Every
// read names its position, so a reader never trusts where a previous read left it.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/filesystem.h"

namespace zarvik {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual int64_t Size() const = 0;
    // Reads up to `bytes` at `position`; returns how many were read (0 at or past the end).
    virtual size_t ReadAt(int64_t position, void* buffer, size_t bytes) = 0;
};

class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
    int64_t Size() const override { return static_cast<int64_t>(bytes_.size()); }
    size_t ReadAt(int64_t position, void* buffer, size_t bytes) override;

private:
    std::string_view bytes_;
};

class FileSource final : public ByteSource {
public:
    // False when the file cannot be opened for reading.
    bool Open(std::string_view windowsPath);
    int64_t Size() const override { return size_; }
    size_t ReadAt(int64_t position, void* buffer, size_t bytes) override;

private:
    size_t ReadDirect(int64_t position, void* buffer, size_t bytes);

    platform::File file_;
    int64_t size_ = 0;
    // Readers take small records one after another: they come from one block read ahead.
    std::vector<char> block_;
    int64_t blockStart_ = 0;
};

}  // namespace zarvik
