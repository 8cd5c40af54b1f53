#pragma once
// The one walk over a tree of folders. Every road that goes below a selection (the size count
// that makes a work list, the deletions, the extraction into a folder, the searches of a tree
// for a folder) is a visitor of it, and every operation that acts on what a walk listed
// reaches the folders again through a FolderWay. Both open each folder from its parent's
// descriptor with O_NOFOLLOW | O_DIRECTORY, never by a path from the top, so that a walk costs
// in proportion to its entries whatever the depth, and a folder swapped for a link while the
// walk runs leads it nowhere else. The stack is the walk's own (no recursion): a tree as deep
// as the file system holds is walked whole, as rm -r walks it. A runaway is stopped by
// identity: a folder whose device and inode is one the walk is already in further up (a bind
// mount leads back up) is a loop, named and not entered; a tree that grows under the walk is
// walked as each folder was when it was read. At most kHeldFolders descriptors of folders are
// open at once: one let go on a deep way down is found again from the folder below it by
// "..", as coreutils' fts finds it, and taken only while it shows the device and inode it had.
// The looks at the entries of a folder of many are shared out among a few threads, each entry's
// facts in its own place, so that the visitor gets what a look at each in turn gives.
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/filesystem.h"

namespace zarvik::platform {

// The most folders a walk or a way keeps open at once below its top: as few as coreutils' fts
// keeps, since an operation holds several walks and ways at once (its sources, its targets,
// the folders it makes) and each must stay within the descriptors a low limit of open files
// allows (`ulimit -n 64`). A folder further up is found again by ".." for one open and one
// look at its identity, so a walk back up costs as much as the walk down.
inline constexpr size_t kHeldFolders = 4;

// Why a walk left an entry.
enum class WalkMissReason {
    NotOpened,    // a folder that could not be opened or read (Error tells why)
    Loop,         // a folder the walk is already in further up: not entered
    ChangedKind,  // listed as a folder, and a link or a file now: not followed
    WayChanged,   // a folder let go on a deep way was not the one found again: the walk ended
    NotActed,     // a visitor could not do what it does to the entry (Error tells why)
    NotCopied,    // a move's removal found another entry than the one it copied: left in place
    CopyReplaced, // a move's copy is not what it wrote at the target any more: its source left in place
    Kept,         // a visitor kept the entry as it was asked to (a read-only file the user keeps)
};

// An entry a walk did not enter or a visitor could not act on: its path and why.
struct WalkMiss {
    std::string Path;  // as the program writes it
    WalkMissReason Why = WalkMissReason::NotOpened;
    int Error = 0;     // errno, where there is one
};

// One entry as the walk read it (a link as itself, never followed), with its host name, by
// which it is opened from its folder's descriptor.
struct WalkEntry : SizeEntry {
    std::string Host;
};

// A folder of the walk while a visitor is called: its descriptor is open for the call.
struct WalkFolder {
    int Fd = -1;                 // -1 only for the parent of a top that is a root
    std::string_view Path;       // as the program writes it
    std::string_view Host;       // its host path as it was reached
    DirectoryIdentity Identity;
    size_t Depth = 0;            // 0 for the top
};

// True when the entry of the folder is a symbolic link that leads to a folder (the link is
// followed for this look alone; the walk never follows it).
bool LeadsToFolder(const WalkFolder& folder, const WalkEntry& entry);

// Gives the folder `name` of the open folder `parentFd` (a link there is refused) back to its
// owner to read, write and search, its other bits kept, for a visitor's Refused: the mode it
// had, or nullopt where it could not be changed.
std::optional<uint32_t> OpenFolderToOwner(int parentFd, const char* name);

// Fills in the device, inode and mode of an entry the walk took by its kind alone (a folder), looked
// at from its folder's descriptor and never through a link; false where it is gone.
bool LookAtIdentity(const WalkFolder& folder, WalkEntry& entry);

// What a visitor tells the walk after a folder was read.
enum class WalkStep {
    Below,     // go on into its subfolders
    NotBelow,  // its subfolders are left unentered (Left still comes)
    End,       // the walk ends here; no further folder is left
};

class TreeVisitor {
public:
    virtual ~TreeVisitor() = default;
    // Before a folder (the top too) is opened: true ends the walk there. A visitor lets
    // pending events run and reads its cancel flag here.
    virtual bool Stop(std::string_view /*path*/) { return false; }
    // A folder opened and read: `entries` in the order the system gave them, its subfolders
    // among them (the visitor may reorder, drop or mark them: the walk enters the
    // subfolders left in it, in its order).
    virtual WalkStep Entered(const WalkFolder& /*folder*/, std::vector<WalkEntry>& /*entries*/) {
        return WalkStep::Below;
    }
    // A subfolder about to be opened: false passes it by.
    virtual bool Enter(const WalkFolder& /*parent*/, const WalkEntry& /*entry*/) { return true; }
    // A subfolder whose open was refused with `error` (EACCES): true when the visitor made it
    // open to its owner, and the walk tries once more.
    virtual bool Refused(const WalkFolder& /*parent*/, const WalkEntry& /*entry*/, int /*error*/) { return false; }
    // The folder and everything below it are done; its parent is open too (for the top, the
    // folder it lies in). The folder's entry as its parent listed it.
    virtual void Left(const WalkFolder& /*folder*/, const WalkFolder& /*parent*/, const WalkEntry& /*entry*/) {}
    // False for a visitor whose Left uses neither folder's descriptor: the walk then climbs
    // back by ".." only to folders that still have subfolders to enter, and passes the others
    // to Left with a descriptor of -1 (a chain's way back costs no call per folder).
    virtual bool LeftUsesFolders() const { return true; }
    // False for a visitor whose Left reads nothing of the entry it is given (an empty one
    // comes): the walk then keeps no entry of the folders on its way down.
    virtual bool LeftUsesEntry() const { return true; }
    // A subfolder the walk did not enter, and why (also in TreeWalk::Missed). A folder that
    // took a link's or a file's place comes here as ChangedKind with its entry as listed.
    virtual void Missed(const WalkMiss& /*miss*/, const WalkFolder& /*parent*/, const WalkEntry& /*entry*/) {}
};

// Where a walk starts.
struct WalkTop {
    std::string_view Path;    // the top folder, as the program writes it
    bool RefuseLink = false;  // a link at the top's own name is not followed (an entry of a list)
    bool ForChange = false;   // found as a change finds it: no guess among names alike in case
    // Entries other than folders taken by the kind the system tells, not looked at (no size,
    // no permissions): a walk for the folders alone.
    bool FoldersOnly = false;
};

class TreeWalk {
public:
    explicit TreeWalk(TreeVisitor& visitor);
    ~TreeWalk();
    TreeWalk(const TreeWalk&) = delete;
    TreeWalk& operator=(const TreeWalk&) = delete;
    // Walks the folder at the path and everything below it: false, with errno, when the top
    // cannot be opened or read (a link there with RefuseLink: ELOOP or ENOTDIR).
    bool Run(const WalkTop& top);
    // Walks below a folder already open (its descriptor is taken), named `path`; Left of the
    // top comes with a parent of descriptor -1.
    bool Run(WalkedDirectory top, std::string_view path);
    // Walks the folder `hostName` of the open folder `parentFd` (never through a link there),
    // named `path` for the visitor.
    bool RunAt(int parentFd, std::string_view hostName, std::string_view path);
    // True when the walk ended before it was through (Stop, End, or a way that changed).
    bool Ended() const { return ended_; }
    // Everything the walk did not enter and every entry a visitor could not act on, in order.
    const std::vector<WalkMiss>& Missed() const { return missed_; }
    // A visitor's own: an entry it could not act on.
    void Note(WalkMiss miss) { missed_.push_back(std::move(miss)); }
    // What the reading of each folder keeps from one folder to the next (tree_walk.cpp).
    struct Reading;

private:
    bool Walk(int parentFd, int topFd, WalkEntry topEntry, std::string path, std::string host);
    TreeVisitor& visitor_;
    bool foldersOnly_ = false;
    bool ended_ = false;
    std::vector<WalkMiss> missed_;
    std::unique_ptr<Reading> reading_;
};

// The way from a top folder down to one folder below it, kept open from one call to the next:
// the folders the next folder shares with the last stay open, so that going through the
// folders of a list in the order a walk listed them opens each folder once, from its parent's
// descriptor, never through a link. At most kHeldFolders folders below the top stay open (the
// deepest); one let go is found again by ".." from the folder below it, checked by identity.
class FolderWay {
public:
    FolderWay() = default;
    ~FolderWay();
    FolderWay(const FolderWay&) = delete;
    FolderWay& operator=(const FolderWay&) = delete;

    // The top the way starts from, opened as the user reached it (a link on its way followed,
    // as a path follows it); false when it cannot be opened.
    bool Start(std::string_view windowsTop);
    // The top as an open folder (its descriptor is duplicated), named `name` for Reach.
    bool Start(int dirFd, std::string_view name);
    // The top it was started from; empty before.
    const std::string& Top() const { return top_; }
    // The folder `windowsFolder` (the top, or a folder below it, as the program writes it): its
    // descriptor, which stays the way's own until the next call. A name not there as written
    // is found as a path finds it (without case, or by its short name). -1 with errno: EINVAL
    // for a folder not below the top, ENOTDIR where a folder on the way is a link or a file
    // now, ENOENT where it is gone, ESTALE where a folder let go was not found again as it
    // was.
    int Reach(std::string_view windowsFolder);
    // The host path of the folder reached last, as it was reached.
    const std::string& Host() const { return host_; }
    void Close();

private:
    // The descriptor of level `i`, -1 for one let go.
    int FdAt(size_t i) const { return i >= heldFrom_ ? heldFds_[i % kHeldFolders] : -1; }
    // The device and inode of level `i`.
    DirectoryIdentity IdentityAt(size_t i) const;
    void Push(const DirectoryIdentity& identity);
    // The levels from `count` down go, and their parts of reached_ and host_.
    void KeepLevels(size_t count);
    bool Up();
    int topFd_ = -1;
    std::string top_;
    std::string topHost_;
    // The host path of the folder reached last: the top's, and a part for each level.
    std::string host_;
    // The path below the top of the folder reached last, as the program wrote it: a part for
    // each level, which ends where the next begins (a separator), so that a level needs no
    // note of where its paths end.
    std::string reached_;
    // The inode of each folder on the way, the top's first child first. Kept small: a way down
    // a chain holds one for each of its thousands of folders. Grown a block at a time: a vector
    // doubled for a deep chain held its old levels beside the new ones and room for as many
    // again, a fifth of a deep copy's peak above a flat one.
    std::deque<uint64_t> levels_;
    // The device of the levels from each one on, up to the next: a way crosses few mounts, and
    // each level kept the same device beside its inode.
    std::vector<std::pair<size_t, uint64_t>> devices_;
    // The folders held open are always the deepest, from level heldFrom_ down, at most
    // kHeldFolders of them: their descriptors are kept here, each at its level's place modulo
    // kHeldFolders, not one in each level.
    std::array<int, kHeldFolders> heldFds_{};
    size_t heldFrom_ = 0;
};

}  // namespace zarvik::platform
