/*
 * Carries a listing from an opened file to the active side's table. ListIntoActiveSide resolves
 * the path, opens the file and hands the format's walk a sink from Adder; the walk passes members
 * to that sink, which appends them and reports cancellation. The name helpers turn stored bytes
 * into text the table can show.
 */
#include "archives/readers/reader_support.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "app/app.h"
#include "archives/read_archive.h"
#include "dirwindows/listing_access.h"
#include "platform/io_buffer.h"
#include "shared/paths.h"
#include "shared/textfile.h"

namespace zarvik {

namespace {

int CharacterCount(std::string_view utf8) {
    int n = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so "é" (C3 A9) counts as
    // one.
    for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
    return n;
}

}  // namespace

ListedMember NewMember(std::string name, double packed, double size, std::string info, int64_t entryPos) {
    ListedMember m;
    // Measured before the move below empties `name`.
    m.NameLength = std::min(CharacterCount(name), 255);
    m.Name = std::move(name);
    m.Packed = packed;
    m.Size = size;
    m.Info = std::move(info);
    m.EntryPos = entryPos;
    return m;
}

std::string ArchiveNameText(std::string_view bytes) {
    std::string name = StoredNameText(std::string(bytes));
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

std::string SafeImageName(std::string utf8) {
    for (char& c : utf8)
        if (c == '\\' || c == '/' || c == ':') c = '_';
    // The length is kept where there is one: ".." gives "__", while "" gives "_".
    if (utf8.empty() || utf8 == "." || utf8 == "..") utf8 = std::string(std::max<size_t>(utf8.size(), 1), '_');
    return utf8;
}

std::string ImageNameText(std::string_view bytes) { return SafeImageName(ArchiveNameText(bytes)); }

// The view borrows the caller's bytes and copies nothing; without a NUL it spans all `max` bytes,
// which must be readable.
std::string_view UpToNul(const unsigned char* p, size_t max) {
    const char* s = reinterpret_cast<const char*>(p);
    const void* nul = std::memchr(s, 0, max);
    return {s, nul != nullptr ? static_cast<size_t>(static_cast<const char*>(nul) - s) : max};
}

SideState& ActiveSideState(App& app) { return app.Sides[static_cast<size_t>(app.ActiveSide)]; }

ArchiveListing& ActiveArchive(App& app) { return app.ArchiveListings[static_cast<size_t>(app.ActiveSide)]; }

std::vector<ArchiveEntry>& ActiveEntries(App& app) {
    return app.ArchiveEntries[static_cast<size_t>(app.ActiveSide)];
}

void StartReader(App& app, std::string_view type) {
    ArchiveListing& v = ActiveArchive(app);
    v.ArchiveType = std::string(type);
    v.ArchiveLast = 0;
}

// The sink holds `app` and `count` by reference, so both must outlive it.
MemberSink Adder(App& app, int32_t& count) {
    return [&app, &count](ListedMember&& m) {
        AddArchiveEntry(app, count, std::move(m.Name), m.Packed, m.Size, std::move(m.Info), m.NameLength, m.IsDir);
        ArchiveEntry& e = ActiveEntries(app)[static_cast<size_t>(count - 1)];
        e.EntryPos = m.EntryPos;
        if (m.ImageOffset != 0) e.ImageOffsetLow = m.ImageOffset;
        // Tested after the append, so the member in hand when the user cancels stays listed.
        return !IsSet(app.UserAbort);
    };
}

void EmptyEntryZero(App& app) {
    ArchiveEntry& e = ActiveEntries(app).front();
    e = ArchiveEntry{};
}

void ReserveEntries(App& app, uint64_t most) {
    std::vector<ArchiveEntry>& table = ActiveEntries(app);
    try {
        // The cap is applied before the cast and the addition, so a huge `most` cannot overflow;
        // 20 members reserve 21 places.
        table.reserve(static_cast<size_t>(std::min(most, kMaxReservedMembers)) + 1);
    } catch (const std::bad_alloc&) {
        // A failed reserve leaves the table unchanged, and listing goes on.
        return;
    }
    // Filled from its start: a page fault for each 2 MiB instead of each 4 KiB.
    platform::AdviseHugePages(table.data(), table.capacity() * sizeof(ArchiveEntry));
}

void ListIntoActiveSide(App& app, std::string& fileName, std::string_view type, const ByteLister& list,
                        int64_t memberBytes, const ByteCheck& noneOfType) {
    StartReader(app, type);
    fileName = JoinPath(ActiveSideState(app).CurrentPath, fileName);
    int32_t count = 0;
    FileSource file;
    ArchiveListing& v = ActiveArchive(app);
    if (!file.Open(fileName)) {
        v.ReadFailure = kUnreadableFile;
    } else if (noneOfType != nullptr) {
        v.ReadFailure = noneOfType(file);
    }
    if (v.ReadFailure.empty()) {
        // A file of 10,240 bytes with a floor of 512 gives room for 20 members.
        if (memberBytes > 0) ReserveEntries(app, static_cast<uint64_t>(file.Size() / memberBytes));
        list(file, Adder(app, count));
    }
    SetDirType(app, app.ActiveSide, kDirTypeArchive);
    // Index of the last member, so -1 when none was found.
    ActiveArchive(app).ArchiveLast = count - 1;
    if (count == 0) EmptyEntryZero(app);
}

}  // namespace zarvik
