#pragma once
// The one guard of every removal of what an operation took (the source a move copied, the file
// a comparison found alike or missing on the other side): an entry goes only while it is still
// the one taken, as it was taken. A file is known by its device and inode, its size, and its
// modification and change times: a file deleted and written anew under a number the system
// freed a moment ago (an editor's save, a sync tool) shows another change time, and bytes
// written or added since show another size or modification time. A folder is known by its
// device and inode alone, since removing what it holds changes its times.
//
// What the guard cannot do: the look and the unlink are two calls, since the system removes a
// name without asking which file it names. A file renamed over the taken one in the moment
// between them goes in its place, as it does under `mv` across file systems, which looks and
// unlinks the same way. Both calls go through the folder's descriptor, one after the other,
// so that the moment is as short as the system makes it.
//
// A removal changes no mode: on this system an unlink needs no write permission on the file,
// and a file that stays (under a further name, or where the unlink fails) keeps its own.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string_view>
#include <utility>

struct stat;

namespace zarvik::platform {

// Which entry of the system a name reached: its device and inode, nothing of its state. The
// key of every table of entries (copies made, files written, folders seen); whether an entry
// is still as it was is TakenEntry's question, never this one's.
struct EntryId {
    uint64_t Device = 0;
    uint64_t Inode = 0;
    bool Known() const { return Inode != 0; }
    auto operator<=>(const EntryId&) const = default;
};
struct EntryIdHash {
    size_t operator()(const EntryId& id) const noexcept { return std::hash<uint64_t>{}(id.Inode * 0x9E3779B97F4A7C15ULL ^ id.Device); }
};
EntryId IdFromStat(const struct ::stat& st);

// What an entry was when an operation took it; Known() false where it was not looked at.
struct TakenEntry {
    uint64_t Device = 0;
    uint64_t Inode = 0;
    uint64_t Size = 0;
    int64_t ModifiedNs = 0;
    int64_t ChangedNs = 0;
    bool Known() const { return Inode != 0; }
    EntryId Id() const { return {Device, Inode}; }
    // A folder is known by its device and inode alone.
    static TakenEntry OfFolder(const EntryId& id) { return {.Device = id.Device, .Inode = id.Inode}; }
    bool operator==(const TakenEntry&) const = default;
};

// The one answer to "is what stands there now still the entry taken, as it was taken?": the
// same device and inode, and for anything but a folder the same size, modification time and
// change time. `ownChangedNs` is a change time the program itself gave the file since (taking
// one of its further names), which stands for the one taken.
bool StillTheOne(const TakenEntry& now, const TakenEntry& taken, bool folder, std::optional<int64_t> ownChangedNs = std::nullopt);

// The removals of one operation, each through an open folder and never through a link.
class RemovalGuard {
public:
    // What stands at a name now, against what was taken there.
    enum class Verdict {
        Stands,   // the entry taken, as it was taken
        Changed,  // another entry, or this one changed since: it stays
        Gone,     // nothing there (errno ENOENT), or it could not be looked at (errno)
    };
    // The entry `name` of the open folder `dirFd`, looked at as itself (a link as a link);
    // `folder` compares device and inode alone.
    Verdict Look(int dirFd, const char* name, const TakenEntry& taken, bool folder) const;
    // Removes the file, link or special file `name` of the open folder while it stands as
    // taken. Stands once it is gone; Changed where it stays as it was; Gone where nothing was
    // there; and Stands is not given, errno set, where the removal itself failed (`failed`
    // true).
    Verdict Unlink(int dirFd, const char* name, const TakenEntry& taken, bool& failed);
    // True while `now` (a file, a link or a special file) is the entry taken, as it was taken.
    bool Stands(const TakenEntry& now, const TakenEntry& taken) const { return Matches(now, taken, false); }

private:
    // A file of several names changes its change time as the removal takes one of its names:
    // the time it shows after that, by device and inode, stands for the one taken.
    std::map<EntryId, int64_t> ownChange_;
    bool Matches(const TakenEntry& now, const TakenEntry& taken, bool folder) const;
};

// What the program removes of its own writing (a take-back, a partial file, a piece) goes by
// the identity the entry had when the program's write of it ended, through its folder's
// descriptor: a file only while it is that file, a folder only while it is the one made and
// empty. What another program put at the name stays.
enum class OwnRemoval {
    Removed,  // it was the program's own and is gone
    Gone,     // nothing stands at the name
    NotOwn,   // another entry stands there, or the one written changed since: it stays
    Failed,   // the program's own, but it could not go (errno: a folder not empty, say)
};
// The entry at `windowsPath`, its last name taken as written.
OwnRemoval RemoveOwnWriting(std::string_view windowsPath, const TakenEntry& written, bool folder, RemovalGuard& guard);
// What the entry at `windowsPath` (its last name as written, a link as a link) is now.
std::optional<TakenEntry> WrittenEntryAt(std::string_view windowsPath);

// What the entry a stat describes is now (platform sources), and the open file's.
TakenEntry TakenFromStat(const struct ::stat& st);
std::optional<TakenEntry> TakenFromOpen(int fd);

}  // namespace zarvik::platform
