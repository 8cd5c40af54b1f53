#include "archives/readers/d64.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <unordered_set>

#include "app/app.h"
#include "platform/extraction_target.h"
#include "platform/filesystem.h"
#include "shared/paths.h"
#include "shared/strings.h"
#include "shared/window_services.h"
#include "archives/readers/registry.h"

namespace zarvik {

namespace {

constexpr int64_t kBlock = 256;
constexpr int64_t kBlockData = 254;
constexpr int kDirectoryTrack = 18;
constexpr size_t kEntriesPerSector = 8;
constexpr size_t kD64EntryBytes = 32;
constexpr int kMaxListed = 200;
// A real file fits on the disk; a longer chain runs in a circle.
constexpr int64_t kMaxMeasured = 180000;
constexpr int64_t kMaxExtracted = 200000;

}  // namespace

std::string CommodoreNameBytes(const unsigned char* field, bool keepPadding) {
    std::string bytes;
    for (size_t i = 0; i < 16 && field[i] != 0; ++i) {
        if (field[i] == 0xA0 && !keepPadding) continue;
        bytes += field[i] == '/' ? '~' : static_cast<char>(field[i]);
    }
    return bytes;
}

int64_t D64SectorOffset(int track, int sector) {
    if (sector >= 26) sector = 0;
    int64_t start = 0;
    if (track <= 0)
        start = 0;
    else if (track <= 17)
        start = (track - 1) * 5376LL;
    else if (track <= 24)
        start = track * 4864LL + 3840;
    else if (track <= 30)
        start = track * 4608LL + 10240;
    else
        start = track * 4352LL + 18176;
    return start + sector * kBlock;
}

int64_t WalkD64Chain(ByteSource& image, int64_t first, int64_t limit,
                     const std::function<void(std::span<const unsigned char>)>& take) {
    std::array<unsigned char, kBlock> block{};
    int64_t total = 0;
    for (int64_t at = first;;) {
        const size_t got = image.ReadAt(at, block.data(), block.size());
        if (got < 2) break;
        // The last block's sector byte counts its used bytes and one more.
        const bool last = block[0] == 0;
        const int64_t data = last && block[1] > 1 ? block[1] - 1 : kBlockData;
        const auto n = static_cast<size_t>(std::min<int64_t>(data, static_cast<int64_t>(got) - 2));
        take(std::span<const unsigned char>(block.data() + 2, n));
        total += static_cast<int64_t>(n);
        if (last || total > limit) break;
        at = D64SectorOffset(block[0], block[1]);
    }
    return total;
}

void ListD64(ByteSource& image, const MemberSink& sink) {
    std::array<unsigned char, 2> link{};
    image.ReadAt(D64SectorOffset(kDirectoryTrack, 0), link.data(), link.size());
    int track = link[0];
    int sector = link[1];
    if (track == 0 || track > 45) {
        track = kDirectoryTrack;
        sector = 1;
    }
    int listed = 0;
    std::array<unsigned char, kBlock> block{};
    for (bool lastSector = false; !lastSector;) {
        const int64_t at = D64SectorOffset(track, sector);
        if (image.ReadAt(at, block.data(), block.size()) != block.size()) break;
        // The first entry's two bytes link the next directory sector.
        if (block[0] > 40 || listed >= kMaxListed) break;
        lastSector = block[0] == 0;
        for (size_t i = 0; i < kEntriesPerSector; ++i) {
            const unsigned char* entry = block.data() + i * kD64EntryBytes;
            const unsigned char type = entry[2];
            const int firstTrack = entry[3];
            const int firstSector = entry[4];
            if (lastSector && type == 0 && (firstTrack == 0 || firstTrack > 45 || firstSector > 30)) return;
            // The mark of a scratched program is part of the name made safe: a blank name
            // scratched is "_", not an underscore for the blank as well.
            std::string name = ImageNameText((type == 0 ? "_" : "") + CommodoreNameBytes(entry + 5, false));
            const int64_t data = D64SectorOffset(firstTrack, firstSector);
            const int64_t size = WalkD64Chain(image, data, kMaxMeasured, [](std::span<const unsigned char>) {});
            const int64_t namePosition = at + static_cast<int64_t>(i * kD64EntryBytes) + 5;
            ++listed;
            if (!sink(NewMember(std::move(name), static_cast<double>(data), static_cast<double>(size),
                                NumberText(namePosition), namePosition)))
                return;
        }
        track = block[0];
        sector = block[1];
    }
}

void ReadD64Directory(App& app, std::string& fileName, const ArchiveFormat& /*reader*/, std::string_view /*type*/) {
    // A disk has no signature; one too short to hold its directory track is none.
    const auto tooShort = [](ByteSource& image) {
        return image.Size() < D64SectorOffset(kDirectoryTrack, 1) + kBlock
                   ? std::string("It is no D64 image: it is shorter than a disk's directory track.")
                   : std::string();
    };
    ListIntoActiveSide(app, fileName, "D64", ListD64, 0, tooShort);
}

std::vector<std::string> ExtractFromD64(App& app) {
    SetBusyPointer(app, true);
    const SideState& s = ActiveSideState(app);
    const ArchiveListing& v = ActiveArchive(app);
    const std::vector<ArchiveEntry>& table = ActiveEntries(app);
    FileSource image;
    const bool open = image.Open(v.ArchiveFile);
    // Each program is made under its own name in the folder: a name that matches another
    // only without case, or a link at its place, is never written through.
    platform::ExtractionTarget place(s.CurrentPath);
    std::vector<std::string> notWritten;
    const int32_t lastRow = std::min<int32_t>(s.LastEntry, static_cast<int32_t>(s.DirEntries.size()) - 1);
    const int32_t lastEntry = std::min<int32_t>(v.ArchiveLast, static_cast<int32_t>(table.size()) - 1);
    std::unordered_set<std::string> chosen;
    for (int32_t row = 0; row <= lastRow; ++row)
        if (const DirEntry& r = s.DirEntries[static_cast<size_t>(row)]; r.Selected == kTrue) chosen.insert(r.Name);
    // A disk may hold a name twice: a program whose place an earlier one of this run took is
    // named, never written over it. Names that differ only in case are two files.
    std::unordered_set<std::string> made;
    for (int32_t i = 0; i <= lastEntry; ++i) {
        const ArchiveEntry& e = table[static_cast<size_t>(i)];
        if (!chosen.contains(e.Name)) continue;
        std::string target = JoinPath(s.CurrentPath, e.Name);
        if (!open || e.UnsafeName || !place.IsOpen() || made.contains(e.Name) ||
            (place.KindOf(e.Name) != platform::ExtractionTarget::Kind::Missing && app.FileOps->KillFile(target) <= 0)) {
            notWritten.push_back(e.Name);
            continue;
        }
        platform::File out;
        if (!place.CreateFileInto(e.Name, out)) {
            notWritten.push_back(e.Name);
            continue;
        }
        made.insert(e.Name);
        bool written = true;
        WalkD64Chain(image, static_cast<int64_t>(Int64ToDouble(e.PackedLow, e.PackedHigh)), kMaxExtracted,
                     [&](std::span<const unsigned char> data) {
                         written = written && out.Write(data.data(), data.size()) == static_cast<int64_t>(data.size());
                     });
        const std::optional<platform::TakenEntry> left = out.Written();
        out.Close();
        // A file the disk could not take whole is no copy of the program. It goes while it is
        // the one written: another program's put at its name meanwhile stays, named.
        if (!written) {
            platform::RemovalGuard guard;
            const bool others = place.RemoveOwn(e.Name, left.value_or(platform::TakenEntry{}), guard) ==
                                platform::OwnRemoval::NotOwn;
            made.erase(e.Name);
            notWritten.push_back(others ? e.Name + ", what stands at " + target +
                                              " now is not what this operation wrote there: left in place"
                                        : e.Name);
        }
    }
    SetBusyPointer(app, false);
    return notWritten;
}

// A C64 disk keeps its directory order; a name is at most 16 characters, padded with
// shifted blanks.
constinit const ArchiveFormat kD64Format{.Name = "D64", .Types = {"D64"}, .Read = ReadD64Directory,
                                         .Road = ExtractionRoad::DiskImage, .KeepsListedOrder = true,
                                         .NameRule = {.Longest = 16, .Pad = U'\u00A0', .TildeIsSlash = true}};

}  // namespace zarvik
