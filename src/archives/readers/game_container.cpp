/*
 * Finds the parser that knows a game container's layout and has it hand the container's members to
 * a sink. The first eight bytes and the type text go into a probe, the layout table is walked from
 * the top, and the first entry that matches lists the file. The parsers read through a shared
 * reader, which yields no value for a field the file cannot fill and remembers when the sink wants
 * no more. Only names, offsets and sizes are collected here; the members' data are not copied.
 */
#include "archives/readers/game_container.h"

#include <algorithm>
#include <array>

#include "archives/readers/game_layouts.h"
#include "shared/textfile.h"
#include "shared/window_services.h"
#include "archives/readers/registry.h"

namespace zarvik {

namespace {

// Names are read in pieces of this size up to their zero byte.
constexpr int64_t kNamePiece = 256;

// `Matches` sees the probe alone, so choosing a layout reads nothing more from the file. Plain
// function pointers are enough because the table's lambdas capture nothing, which also lets the
// table be constexpr.
struct GameLayout {
    bool (*Matches)(const ContainerProbe& p);
    void (*List)(ContainerReader& r, const ContainerProbe& p);
};

// The order in which the layouts are tried: the first that matches lists the file.
constexpr GameLayout kLayouts[] = {
    {[](const ContainerProbe& p) { return p.Signature("IWAD") || p.Signature("PWAD"); }, ListWad},
    {[](const ContainerProbe& p) { return p.Signature("WAD2"); }, ListWad2},
    {[](const ContainerProbe& p) { return p.Type == ".BM"; }, ListBm},
    {[](const ContainerProbe& p) { return p.Signature("PACK"); }, ListPack},
    {[](const ContainerProbe& p) { return p.Signature("BIG4"); }, ListBig4},
    {[](const ContainerProbe& p) { return p.Signature("VXBG"); }, ListVxbg},
    {[](const ContainerProbe& p) { return p.Signature("DWFB") && p.V == 2; }, ListDwfb},
    {[](const ContainerProbe& p) { return p.M == 0x00006E71; }, ListCountedNames},
    // The published signature of these files is "KenSilverman"; four characters decide.
    {[](const ContainerProbe& p) { return p.Signature("KenS"); }, ListGrp},
    {[](const ContainerProbe& p) { return p.Head[0] == 'D' && p.Head[1] == 'T' && p.Head[2] == 'A'; }, ListDta},
    {[](const ContainerProbe& p) { return p.Signature("POD2"); }, ListPod2},
    {[](const ContainerProbe& p) { return p.Signature("rass"); }, ListRass},
    {[](const ContainerProbe& p) { return p.Type == "VFS1" || p.Type == "VFS2"; }, ListVfs},
    {[](const ContainerProbe& p) { return p.Type == "SLF"; }, ListSlf},
    {[](const ContainerProbe& p) { return p.Type == "MTF"; }, ListMtf},
    {[](const ContainerProbe& /*p*/) { return true; }, ListProbed},
};

}  // namespace

// A read cut short by the end of the file counts as no value: in a file of 10 bytes, `U32(8)` gets
// two bytes and returns nullopt instead of a number padded with zeros.
std::optional<uint32_t> ContainerReader::U32(int64_t at) {
    std::array<unsigned char, 4> b{};
    if (file_.ReadAt(at, b.data(), b.size()) != b.size()) return std::nullopt;
    return Little32(b.data());
}

// The bytes are widened before the shift, since an unsigned char would become a signed int and a
// first byte of 0x80 or more would reach its sign bit. 00 00 01 02 gives 258.
std::optional<uint32_t> ContainerReader::U32BigEndian(int64_t at) {
    std::array<unsigned char, 4> b{};
    if (file_.ReadAt(at, b.data(), b.size()) != b.size()) return std::nullopt;
    return static_cast<uint32_t>(b[0]) << 24 | static_cast<uint32_t>(b[1]) << 16 | static_cast<uint32_t>(b[2]) << 8 |
           b[3];
}

std::optional<uint16_t> ContainerReader::U16(int64_t at) {
    std::array<unsigned char, 2> b{};
    if (file_.ReadAt(at, b.data(), b.size()) != b.size()) return std::nullopt;
    return Little16(b.data());
}

// `max` counts name bytes without the closing zero. `next` stays untouched when nullopt is
// returned.
std::optional<std::string> ContainerReader::NulEnded(int64_t at, int64_t max, int64_t* next) {
    if (at < 0 || at >= Size()) return std::nullopt;
    std::string name;
    int64_t position = at;
    std::array<char, kNamePiece> piece{};
    while (static_cast<int64_t>(name.size()) < max) {
        // The last piece is cut so that the name never exceeds `max`: with 1001 the pieces are
        // 256, 256, 256 and 233 bytes.
        const auto wanted = static_cast<size_t>(std::min<int64_t>(kNamePiece, max - static_cast<int64_t>(name.size())));
        const size_t got = file_.ReadAt(position, piece.data(), wanted);
        if (got == 0) break;
        const auto nul = std::find(piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(got), '\0');
        name.append(piece.begin(), nul);
        position += nul - piece.begin();
        if (nul != piece.begin() + static_cast<std::ptrdiff_t>(got)) {
            ++position;  // the zero byte
            break;
        }
    }
    // `at` was taken by value, so a caller may pass the address of its own position both as the
    // start and as `next`.
    if (next != nullptr) *next = position;
    return name;
}

// The range is tested before the string is allocated, so a huge length field cannot ask for more
// memory than the file has bytes. Subtracting `at` from the size, instead of adding `count` to
// `at`, keeps the test free of overflow.
std::optional<std::string> ContainerReader::Bytes(int64_t at, int64_t count) {
    if (count < 0 || at < 0 || at > Size() || count > Size() - at) return std::nullopt;
    std::string bytes(static_cast<size_t>(count), '\0');
    if (file_.ReadAt(at, bytes.data(), bytes.size()) != bytes.size()) return std::nullopt;
    return bytes;
}

bool ContainerReader::Add(std::string name, double offset, double size, std::string info, int64_t entryPos,
                          int16_t isDir) {
    // Once the sink has refused a member it is not called again, even if a layout goes on adding.
    if (stopped_) return false;
    ListedMember m = NewMember(std::move(name), offset, size, std::move(info), entryPos);
    m.IsDir = isDir;
    stopped_ = !sink_(std::move(m));
    return !stopped_;
}

// The backslashes are replaced after the conversion: in UTF-8 that byte is never part of a longer
// character.
std::string ContainerName(std::string_view bytes, bool folders) {
    std::string name = StoredNameText(std::string(bytes));
    if (folders) std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

// `Bytes` must be above zero, or the loop would stand still, and the fields must lie inside the
// record. A last piece shorter than a record ends the list: with 16-byte records from 100 in a
// file of 140 bytes, those at 100 and 116 are listed and the 8 bytes at 132 are not.
void ListFixedRecords(ContainerReader& r, int64_t start, const FixedRecords& f) {
    for (int64_t at = start; at < r.Size(); at += f.Bytes) {
        const auto record = r.Bytes(at, f.Bytes);
        if (!record) return;
        const auto* b = reinterpret_cast<const unsigned char*>(record->data());
        const std::string_view name = UpToNul(b + f.NameAt, static_cast<size_t>(f.NameWidth));
        if (!r.Add(ContainerName(name, f.Folders), Little32(b + f.OffsetAt), Little32(b + f.SizeAt), "",
                   at + f.NameAt))
            return;
    }
}

// With `at` 16, a length of 6 and `spare` 4, the name takes 20 to 24, its zero byte is 25, the
// offset is at 26, the size at 34, and 38 is returned.
std::optional<int64_t> ListLengthPrefixed(ContainerReader& r, int64_t at, int64_t spare) {
    const auto length = r.U32(at);
    if (!length) return std::nullopt;
    const int64_t nameAt = at + 4;
    // A length of 0 is kept from wrapping round to 4294967295 when one is taken off; the name is
    // then empty.
    const auto name = r.Bytes(nameAt, *length > 0 ? *length - 1 : 0);
    if (!name) return std::nullopt;
    at = nameAt + static_cast<int64_t>(name->size()) + 1;
    const auto offset = r.U32(at);
    const auto size = r.U32(at + 4 + spare);
    if (!offset || !size) return std::nullopt;
    if (!r.Add(ContainerName(*name, true), *offset, *size, "", nameAt)) return std::nullopt;
    return at + 8 + spare;
}

void ListGameContainer(ByteSource& file, std::string_view typeText, const MemberSink& sink,
                       const std::function<void()>& sizesDiffer) {
    ContainerProbe p;
    p.Type = typeText;
    // `Head` starts as zeros, so a file shorter than eight bytes leaves zeros in the rest and the
    // read's result needs no test.
    file.ReadAt(0, p.Head.data(), p.Head.size());
    p.M = Little32(p.Head.data());
    p.V = Little32(p.Head.data() + 4);
    // The reader keeps references to the file, the sink and the callback, so it must not outlive
    // this call.
    ContainerReader reader(file, sink, sizesDiffer);
    const auto* layout = std::find_if(std::begin(kLayouts), std::end(kLayouts),
                                      [&](const GameLayout& l) { return l.Matches(p); });
    // The search cannot come back empty, because the last entry of the table matches everything.
    // That entry has to stay last: a layout placed after it would never be reached.
    layout->List(reader, p);
}

void ReadGameArchiveDirectory(App& app, std::string& fileName, const ArchiveFormat& /*reader*/,
                              std::string_view type) {
    // The listing is named "WAD" whichever layout matches. The lambda holds only a view of `type`,
    // so it is good only while the caller's text lives.
    ListIntoActiveSide(app, fileName, "WAD", [&app, type](ByteSource& file, const MemberSink& sink) {
        ListGameContainer(file, type, sink, [&app] { MessageBox(app, "Diff !!"); });
    });
}

// Game containers: members keep their folders, come out as byte ranges, are replaced and
// cleared in place.
constinit const ArchiveFormat kGameContainerFormat{
    .Name = "WAD", .Types = {"WAD", "VFS1", "VFS2"},
    .NameEndings = {"BIG", "GRP", "PAK", "MTF", "DTA", "POD", "SSA", "PBO", "SLF", "SYB", "RES", ".BM"},
    .CompanionCodes = {0, 14, 15}, .Read = ReadGameArchiveDirectory, .ToldTypeOfName = true, .Road = ExtractionRoad::Container,
    .KeepsFolders = true, .RewritableMembers = true, .ClearsMembers = true,
    .CopyOnto = CopyOntoListing::ExtractMembers, .Rename = RenameRule::Refused};

}  // namespace zarvik
