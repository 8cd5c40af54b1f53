#pragma once
// The resource tree of a Windows executable or library image (PE32 and PE32+), read through a
// byte reader: every offset and count comes from the file, so each is checked against the
// resource section before anything is read.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "shared/fileinfo.h"

namespace zarvik {

// Resource types the program looks for.
inline constexpr uint32_t kResourceTypeIcon = 3;
inline constexpr uint32_t kResourceTypeGroupIcon = 14;
inline constexpr uint32_t kResourceTypeVersion = 16;

// Reads from bytes in memory; the bytes must outlive the reader.
ByteReader SpanByteReader(std::span<const uint8_t> bytes);

class PeResources {
public:
    // One entry of a directory level, in the order the file keeps them (named entries first).
    struct Entry {
        uint32_t Name = 0;        // the ID, or the offset of the name with the top bit set
        uint32_t Target = 0;      // offset in the tree of a subdirectory or of a data entry
        bool Directory = false;   // Target is a subdirectory
        bool Named() const { return (Name & 0x80000000u) != 0; }
    };

    // The tree of the image, or nullopt for anything that is no image or has no resources.
    // The reader must outlive the object.
    static std::optional<PeResources> Open(const ByteReader& read);

    // The entries of the directory at that offset of the tree (0: the root); nullopt when the
    // directory does not lie inside the tree.
    std::optional<std::vector<Entry>> Directory(uint32_t offset) const;
    // The bytes of a data entry, when they lie in the file and are at most maxSize.
    std::optional<std::vector<uint8_t>> Data(uint32_t offset, uint32_t maxSize) const;

    // The first entry of the directory that the test takes, or nullopt.
    template <class Test>
    std::optional<Entry> First(uint32_t directory, Test test) const {
        auto entries = Directory(directory);
        if (!entries) return std::nullopt;
        for (const Entry& e : *entries)
            if (test(e)) return e;
        return std::nullopt;
    }
    // The bytes of a resource named by an entry of the name level: its first language's data,
    // when it is at most maxSize.
    std::optional<std::vector<uint8_t>> ResourceData(const Entry& name, uint32_t maxSize) const;

private:
    struct Section {
        uint32_t VirtualAddress, VirtualSize, RawSize, RawOffset;
    };
    PeResources(const ByteReader& read, std::vector<Section> sections, uint32_t rva, uint32_t size)
        : read_(&read), sections_(std::move(sections)), rva_(rva), size_(size) {}
    std::optional<uint64_t> RvaToOffset(uint32_t rva, uint32_t length) const;
    // The file offset of bytes at an offset of the tree.
    std::optional<uint64_t> InTree(uint32_t offset, uint32_t length) const;

    const ByteReader* read_;
    std::vector<Section> sections_;
    uint32_t rva_ = 0;   // where the tree starts
    uint32_t size_ = 0;  // and its size
};

}  // namespace zarvik
