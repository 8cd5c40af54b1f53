#pragma once
// The parts the layouts of game data containers share (game_container.cpp), and the layouts
// themselves: those known by a signature (game_layouts.cpp) and those known by the type of
// the file's name or found by probing (game_layouts_typed.cpp).
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "archives/readers/reader_support.h"

namespace zarvik {

// What chooses the layout: the first eight bytes (zeros past the end) and the type text.
struct ContainerProbe {
    std::array<unsigned char, 8> Head{};
    uint32_t M = 0;  // the u32 at 0
    uint32_t V = 0;  // the u32 at 4
    std::string_view Type;

    bool Signature(std::string_view four) const {
        return std::string_view(reinterpret_cast<const char*>(Head.data()), 4) == four;
    }
};

// Reads fields at named positions and hands members on. A field that lies past the end of
// the file is no field: the layouts stop where a read finds no data, so that no member is
// made of bytes the file does not hold and no loop runs beyond the file.
class ContainerReader {
public:
    ContainerReader(ByteSource& file, const MemberSink& sink, const std::function<void()>& sizesDiffer)
        : file_(file), sink_(sink), sizesDiffer_(sizesDiffer) {}

    int64_t Size() const { return file_.Size(); }
    std::optional<uint32_t> U32(int64_t at);
    std::optional<uint32_t> U32BigEndian(int64_t at);
    std::optional<uint16_t> U16(int64_t at);
    // The bytes from `at` up to the first zero byte, at most `max` of them and no further
    // than the end; `next` becomes the position after the zero byte, or after the bytes
    // read when there was none. nullopt when `at` lies at or past the end.
    std::optional<std::string> NulEnded(int64_t at, int64_t max, int64_t* next = nullptr);
    // Exactly `count` bytes, or nullopt.
    std::optional<std::string> Bytes(int64_t at, int64_t count);

    // One member; false once the sink has stopped the listing.
    bool Add(std::string name, double offset, double size, std::string info, int64_t entryPos, int16_t isDir = 0);
    bool Stopped() const { return stopped_; }
    void SizesDiffer() const {
        if (sizesDiffer_) sizesDiffer_();
    }

private:
    ByteSource& file_;
    const MemberSink& sink_;
    const std::function<void()>& sizesDiffer_;
    bool stopped_ = false;
};

// A stored name as listed: UTF-8 (Windows-1252 when the bytes are not UTF-8), every "\"
// made "/" when `folders` is set.
std::string ContainerName(std::string_view bytes, bool folders);

// A directory of fixed records from `start` to the end of the file: the name field of
// `NameWidth` bytes at `NameAt` (NUL-padded), the data offset and the size at theirs.
struct FixedRecords {
    int64_t Bytes;
    int64_t NameAt;
    int64_t NameWidth;
    int64_t OffsetAt;
    int64_t SizeAt;
    bool Folders = false;  // "\" in a name separates folders
};
void ListFixedRecords(ContainerReader& r, int64_t start, const FixedRecords& f);

// One entry of the form: name length (u32, counting the closing zero byte), the name, the
// zero byte, the data offset (u32), `spare` unused bytes, the size (u32); "\" separates
// folders. The position after it, or nullopt when the file ends inside it or the listing
// was stopped.
std::optional<int64_t> ListLengthPrefixed(ContainerReader& r, int64_t at, int64_t spare);

// The layouts known by their signature.
void ListWad(ContainerReader& r, const ContainerProbe& p);
void ListWad2(ContainerReader& r, const ContainerProbe& p);
void ListPack(ContainerReader& r, const ContainerProbe& p);
void ListBig4(ContainerReader& r, const ContainerProbe& p);
void ListVxbg(ContainerReader& r, const ContainerProbe& p);
void ListDwfb(ContainerReader& r, const ContainerProbe& p);
void ListCountedNames(ContainerReader& r, const ContainerProbe& p);  // the bytes 71 6E 00 00
void ListGrp(ContainerReader& r, const ContainerProbe& p);
void ListDta(ContainerReader& r, const ContainerProbe& p);
void ListPod2(ContainerReader& r, const ContainerProbe& p);
void ListRass(ContainerReader& r, const ContainerProbe& p);

// The layouts known by the type text, and the probes when nothing else matched.
void ListBm(ContainerReader& r, const ContainerProbe& p);
void ListVfs(ContainerReader& r, const ContainerProbe& p);
void ListSlf(ContainerReader& r, const ContainerProbe& p);
void ListMtf(ContainerReader& r, const ContainerProbe& p);
void ListProbed(ContainerReader& r, const ContainerProbe& p);

}  // namespace zarvik
