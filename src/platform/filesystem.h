#pragma once
// Windows file and drive services on POSIX. Paths are given and returned in their
// Windows form ("C:\dir\file.txt", "\\server\share\dir"); the drive map turns them
// into host paths at this edge and nowhere else.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/taken_entry.h"

namespace zarvik::platform {

// Attribute bits of the Windows file system.
enum FileAttribute : uint32_t {
    kAttrReadOnly = 0x1,
    kAttrHidden = 0x2,
    kAttrSystem = 0x4,
    kAttrDirectory = 0x10,
    kAttrArchive = 0x20,
    kAttrNormal = 0x80,
    kAttrCompressed = 0x800,
};

// 100-nanosecond intervals since 1 January 1601 UTC.
using FileTime = uint64_t;

// What find-first/find-next gives for one directory entry.
struct FindData {
    std::string Name;       // long name, as the program shows it
    std::string ShortName;  // generated 8.3 name, stable per directory; empty when Name is 8.3 already
    uint64_t Size = 0;
    uint32_t Attributes = 0;
    FileTime CreationTime = 0;
    FileTime LastAccessTime = 0;
    FileTime LastWriteTime = 0;
};

// ---- The drive map -------------------------------------------------------------------

struct DriveMapping {
    char Letter;            // upper case
    std::string HostRoot;   // absolute host directory, no trailing "/" except for "/"
};

// The current map: ZARVIK_DRIVES ("C=/;H=/home/me") or C: = /, H: = $HOME.
const std::vector<DriveMapping>& DriveMap();
// Replaces the map (tests, or a changed environment); an empty spec restores the default.
void SetDriveMap(std::string_view spec);
// Mount directory under which UNC paths "\\server\share\..." are found as
// <dir>/server/share/...; empty: UNC paths are not reachable.
void SetNetworkMountDir(std::string_view hostDir);
const std::string& NetworkMountDir();
// The server directories below the network mount directory (empty when none is set).
std::vector<std::string> NetworkMountServers();

// Program path to host path. Components that do not exist as written are looked up
// case-insensitively; the rest is kept as written (for files still to be made).
// nullopt when the path is on no mapped drive or an unreachable UNC path. Where several
// host names differ only in case, the exact one is taken; a spelling that is none of them
// reads the smallest, while every change below (delete, move, overwrite, opening to
// write, attributes, times, making or removing a directory) fails rather than guess.
// With a map without a drive for "/", a path whose symbolic links lead out of every
// mapped directory is not reachable (deleting or renaming the link itself still is).
std::optional<std::string> ToHostPath(std::string_view windowsPath);
// Host path to program path; nullopt when the host path lies outside every mapped drive.
std::optional<std::string> FromHostPath(std::string_view hostPath);

// ---- Enumeration and file facts ------------------------------------------------------

// Lists `windowsDir` with a find pattern of "*" and "?" (case-insensitive, "*.*" matches every
// name, as on Windows), without "." and "..", false when it cannot be listed; entries that
// vanish meanwhile are skipped. A link to a directory is listed as that directory, any other
// link as itself (its own size and times, never read-only). Without shortNames every ShortName
// stays empty (working them out takes much of a large directory's time). `meanwhile`, when
// given, runs now and then on the calling thread while a large directory is read.
bool FindFiles(std::string_view windowsDir, std::string_view pattern, std::vector<FindData>& out,
               bool shortNames = true, const std::function<void()>& meanwhile = nullptr);
// Every entry of `windowsDir` as FindFiles gives it for "*.*" without short names, handed
// over one at a time so that no list of them is held; `expect` first learns how many names
// the directory holds (from the names alone, before any is looked at). `meanwhile`, when
// given, runs now and then on the calling thread while names are counted or their facts
// looked up (a window keeps being drawn). False when the directory cannot be listed.
bool EachFile(std::string_view windowsDir, const std::function<void(size_t)>& expect,
              const std::function<void(FindData&&)>& take, const std::function<void()>& meanwhile = nullptr);
// One entry of a directory as a size count sees it. A symbolic link is never followed: it
// counts as itself (the length of its target text) and is never a directory, so a walk
// over links that lead back up ends.
struct SizeEntry {
    std::string Name;  // as the program shows it
    uint64_t Size = 0; // 0 for a directory
    bool IsDirectory = false;
    bool Link = false;
    bool ReadOnly = false;  // no write permission for its owner; never a link
    bool Special = false;   // a device, a pipe or a socket
    // The entry's device and inode where the walk looked at it (0 for a folder it only read
    // the kind of): what it is known by when it is reached again.
    EntryId Id{};
    // Its kind and permission bits (st_mode) where the walk looked at it, 0 where it did not:
    // a copy gives a folder it made the mode its source had when it was listed.
    uint32_t Mode = 0;
};
// The identity of a directory on the host, so that a walk can tell one it is already in.
using DirectoryIdentity = EntryId;
// One subdirectory as a walk over a tree meets it.
struct SubdirectoryName {
    std::string Name;   // as the program shows it
    bool Link = false;  // a symbolic link to a directory: listed, never walked into
};
// The top of a walk over a tree (TreeWalk, platform/tree_walk.h), held open: the folders
// below it are opened from their parents' descriptors by the walk.
class WalkedDirectory {
public:
    WalkedDirectory() = default;
    ~WalkedDirectory();
    WalkedDirectory(WalkedDirectory&& other) noexcept;
    WalkedDirectory& operator=(WalkedDirectory&& other) noexcept;
    WalkedDirectory(const WalkedDirectory&) = delete;
    WalkedDirectory& operator=(const WalkedDirectory&) = delete;

    // The top of the walk, reached as the path leads; false when it cannot be opened. With
    // `refuseLink`, a symbolic link at the path's end is not followed (the top is an entry
    // of a work list, which takes a link as itself).
    bool OpenTop(std::string_view windowsDir, bool refuseLink = false);
    bool IsOpen() const { return fd_ >= 0; }
    // Its device and inode; nullopt when it is not open.
    std::optional<DirectoryIdentity> Identity() const;
    // What was opened below it stays open.
    void Close();

private:
    friend class TreeWalk;
    int fd_ = -1;
};
// True when the directory exists and can be listed; reads no more than its first entry, so
// reachability checks stay cheap on very large directories.
bool CanListDirectory(std::string_view windowsDir);
// Facts of one path; nullopt when it does not exist.
std::optional<FindData> GetFileInfo(std::string_view windowsPath);
// GetFileInfo of the entry under its last name exactly as written (the folders above found
// without case, as ever): a name that differs from it only in case is another entry, as the
// host has it. For a target that must not land on its case twin.
std::optional<FindData> GetFileInfoAsWritten(std::string_view windowsPath);

std::optional<uint32_t> GetFileAttributes(std::string_view windowsPath);
// What a change of attributes came to.
enum class AttributeChange {
    Done,
    Failed,          // nothing changed; errno tells why
    // The file system keeps no extended attributes: read-only was set as asked, but the
    // hidden, system and archive bits stay what the name and the kind of entry make them.
    DosBitsNotKept,
};
AttributeChange ChangeFileAttributes(std::string_view windowsPath, uint32_t attributes);
// True when the entry shows exactly the attributes asked for.
bool SetFileAttributes(std::string_view windowsPath, uint32_t attributes);
// Gives `to` the permission bits and the user extended attributes (the DOS bits among them)
// of `from`, as cp -p does, so that a copy is never open to more users than its source.
// Neither path is followed through a link at its end.
bool CopyPermissions(std::string_view from, std::string_view to);
// The host keeps no settable creation time: `creation` is accepted and left as it is.
bool SetFileTimes(std::string_view windowsPath, std::optional<FileTime> creation,
                  std::optional<FileTime> access, std::optional<FileTime> write);

bool PathExists(std::string_view windowsPath);
bool IsDirectory(std::string_view windowsPath);
bool CreateDirectory(std::string_view windowsPath);
// A directory as this program's own last change in it left it: as long as it shows the same
// stamp, nobody else has made or removed an entry in it since (its change time moves with
// each of them, and with the program's own).
struct DirectoryStamp {
    EntryId Id{};
    int64_t ChangedNs = 0;
    bool operator==(const DirectoryStamp&) const = default;
};
// CreateDirectory, telling the new directory's stamp (HeldDirectory::TakeAsMade): one that
// matches nothing where it could not be had. `asWritten` makes it under its last name exactly
// as written, beside a directory whose name differs from it only in case.
bool CreateDirectory(std::string_view windowsPath, DirectoryStamp& made, bool asWritten = false);
// The process's file-creation mask, read without changing it.
uint32_t CurrentUmask();
// Makes the folder `name` in the open folder `parentFd` (AT_FDCWD: `name` is a host path)
// its owner's alone (0700, whatever the umask), as cp -a makes the folders it fills: while it
// is filled, and after a kill, it is open to nobody its source or archive keeps out. Whoever
// fills it gives it its final mode when it leaves it. The mode `mode` through the umask (the
// one a folder made so would have, which it is to get where it takes none from a source), or
// nullopt with errno where it could not be made. `umask`: the process's, where the caller
// read it already.
std::optional<uint32_t> MakeFolderToFill(int parentFd, const char* name, uint32_t mode = 0777,
                                         std::optional<uint32_t> umask = std::nullopt);
// Gives a folder made to be filled that takes no mode from a source (a folder of a disc
// image) the mode the umask gives a new folder, once it is full.
bool GiveFolderTheUmasksMode(std::string_view windowsPath);
bool RemoveDirectory(std::string_view windowsPath);
// As on Windows, a read-only file is not deleted (clear its attribute first).
bool DeleteFile(std::string_view windowsPath);
// Deletes a directory with everything below it, read-only entries included. A symbolic
// link is removed as a link, wherever it is met (`windowsDir` itself included), and
// nothing is read, changed or deleted through one, even when a directory is swapped for
// a link while the deletion runs. False when anything stays.
bool DeleteTree(std::string_view windowsDir);
struct WalkMiss;
// What a deletion of a tree asks on its way; an empty question is not asked.
struct TreeDeletion {
    // Before each entry below the top (`directory` for a directory, about to be entered):
    // true stops the walk there, and what is left stays.
    std::function<bool(const std::string& windowsPath, bool directory)> Stop;
    // A read-only file below the top: true when it may go.
    std::function<bool(const std::string& windowsPath)> MayDeleteReadOnly;
    // Where given, only what an operation took goes (what a move copied): this gives what the
    // entry of that device and inode (looked at from its folder's descriptor) was when it was
    // taken, or nullptr for one not taken. An entry goes only while it is as it was taken
    // (RemovalGuard, taken_entry.h); any other stays, with everything in it, and is told to
    // Stayed as NotCopied.
    std::function<const TakenEntry*(const DirectoryIdentity& entry)> Taken;
    // Where given, an entry taken goes only while this says that its copy stands as the
    // operation wrote it (a move's copy): asked with the entry's path, its host name in its
    // folder, whether it is a folder, and what it was when taken. One whose copy does not
    // stand stays, with everything in it, and is told to Stayed as CopyReplaced.
    std::function<bool(std::string_view path, const std::string& host, bool folder, const TakenEntry& taken)> CopyStands;
    // Each entry that stays, and why: one kept as asked (Kept), one not copied (NotCopied), a
    // folder the walk did not enter, or one whose removal failed (NotActed, with errno).
    std::function<void(const WalkMiss& stayed)> Stayed;
    // True for the user's own folders: none is opened up to reach its entries, so that one its
    // owner may not write into keeps them, each named (NotActed, with errno), as rm leaves
    // them; no mode is changed. False opens a folder closed to its owner and gives it its mode
    // back where it stays (what the program made itself and takes back).
    bool KeepFolderModes = false;
};
// DeleteTree, stopping and asking as told; the top itself (a file, a link or a directory)
// goes without a question.
bool DeleteTree(std::string_view windowsPath, const TreeDeletion& asks);

class File;
class FolderWay;

// One entry below a directory, reached from that directory's descriptor one component at a
// time and never through a symbolic link: a directory swapped for a link while a deletion
// runs cannot lead it elsewhere. The directory itself is taken as the user reached it.
class EntryBelow {
public:
    EntryBelow() = default;
    ~EntryBelow();
    EntryBelow(const EntryBelow&) = delete;
    EntryBelow& operator=(const EntryBelow&) = delete;

    // True when `path` lies below `base` (it begins with base and a backslash).
    static bool IsBelow(std::string_view base, std::string_view path);
    // The way down to the directory the last entry was found in, kept open for the next
    // entries of a run (a FolderWay): a deletion meets thousands in a row, and each reaches
    // its directory from the folders the last one's way shares with it, not afresh from the
    // top. What was opened stays the directory it was, whatever takes its name meanwhile.
    class Way {
    public:
        Way();
        ~Way();
        Way(const Way&) = delete;
        Way& operator=(const Way&) = delete;
        // The folders it holds open are let go.
        void Close();

    private:
        friend class EntryBelow;
        std::unique_ptr<FolderWay> folders_;
    };

    // False when `path` does not lie below `base`, or a directory on the way is no directory
    // any more (a link now, or gone). With a way, a directory it holds open is taken from it,
    // and the one reached is left in it.
    bool Open(std::string_view base, std::string_view path, Way* way = nullptr);

    // The entry itself, a link as a link; nullopt when nothing is there.
    struct Facts {
        bool Link = false;
        bool Directory = false;
        bool Regular = false;
        bool ReadOnly = false;  // a file or directory without its owner's write permission
        uint64_t Size = 0;
        uint64_t Names = 1;  // the file's names on the host (hard links)
        EntryId Id{};
    };
    std::optional<Facts> Look() const;
    // Whether the unlink of the entry can succeed now, asked before anything is done to it that
    // cannot be undone (zeros over it): Refusal 0 where it can, else the error the unlink would
    // meet: EACCES where its folder is not writable and searchable for the user, EPERM for the
    // sticky rule or an immutable or append-only flag on the file or its folder (where the file
    // system refuses to tell the flags, they are taken as not set), EBUSY for a mount point.
    // Names counts the file's names on the host. Nullopt where nothing is there.
    struct Removal {
        int Refusal = 0;
        uint64_t Names = 1;
    };
    std::optional<Removal> LookBeforeRemoval() const;
    // Removes the file, link or special file while it is as `taken` (RemovalGuard::Unlink).
    RemovalGuard::Verdict UnlinkAsTaken(const TakenEntry& taken, RemovalGuard& guard, bool& failed);
    // Runs `open` (an open of the file to write over it) with the owner's write permission
    // given to a regular file that lacks it for that moment alone: the file has its mode back
    // once `open` returns. Its result; false with errno where the permission could not be given.
    bool OwnerWritesWhile(const std::function<bool()>& open);
    // Gives the entry these access and write times; a link is left as it is (false).
    bool SetTimes(FileTime access, FileTime write);
    // Gives the entry the attributes `change` makes of those it shows (as GetFileAttributes
    // tells them), read and changed on the entry opened once and never through a link, as
    // ChangeFileAttributes changes them. Failed where it is not of the kind `directory` says
    // (errno ELOOP for a link, EISDIR or ENOTDIR), or gone; `change` is not called then.
    AttributeChange ChangeAttributes(bool directory, const std::function<uint32_t(uint32_t shown)>& change);
    // Opens a regular file for reading and writing; never a link or anything else.
    bool OpenForWriting(File& file);
    // Removes a file, a special file or a link (as a link); as on Windows never a directory
    // and never a read-only file (clear its attribute first).
    bool Delete();
    // Removes the name of a file, a special file or a link, read-only or not, for a caller
    // that has settled whether it may go (the unlink asks nothing of the file's own mode, and
    // changes none). A directory that took the name meanwhile stays.
    bool Unlink();
    // Removes an empty directory; a link that stands in its place goes as a link.
    bool RemoveDirectory();

private:
    // The entry not found as written: true when a name in another case, or a short name, finds
    // it as a path would, which is then taken.
    bool Respelled() const;
    int parent_ = -1;
    bool borrowed_ = false;  // the way's directory: not closed here
    mutable std::string leaf_;
    std::string program_;  // the entry's own name as the program writes it
    std::string parentHost_;
    const std::string* wayHost_ = nullptr;  // the way's host path, while its folder is lent
};

// Never replaces another file; a change of case only is allowed. Across file systems (one
// drive letter may span several) a file, a link or a whole directory is copied, links as
// links, and the source removed only once the copy is complete.
// With `replace`, a file or link at `to` that the user gave up (never a directory) is replaced
// by one rename, so that the name never stands empty and a rename that fails leaves it there;
// a folder takes a file's place by an exchange of the two, the file then removed while it is
// the one given up. Across file systems it goes before the copy, as mv removes it.
bool MoveFile(std::string_view from, std::string_view to, bool replace = false);
// True when the path's last component is a symbolic link (listings follow it to a folder).
bool IsSymbolicLink(std::string_view windowsPath);
// The device and inode of the entry at the path, a link as itself; nullopt where nothing is
// there (or its name is not found as a change finds it).
// `mode`, where given, takes its kind and permission bits (st_mode) from the same look.
std::optional<DirectoryIdentity> EntryIdentityOf(std::string_view windowsPath, uint32_t* mode = nullptr);
// Makes a symbolic link at `to` (which must not exist) that reads as the link at `from`: a
// link is copied as a link, and what it names is not read.
bool CopySymbolicLink(std::string_view from, std::string_view to);
// Gives the file at `existing` the further name `to` (which must not exist), as a hard link;
// false where the file system cannot (another one, or none that keeps links).
bool CreateHardLink(std::string_view existing, std::string_view to);
// True for a device, a named pipe or a socket (links followed): no data to copy.
bool IsSpecialFile(std::string_view windowsPath);
// What a copy asks of its source before it opens it, with one walk of its path: the answers
// of IsSymbolicLink and IsSpecialFile, and the facts GetFileInfo gives (no short name), of a
// link the link's own, as FindFiles lists it; Info is nullopt when nothing is there.
struct SourceFacts {
    bool Link = false;
    bool Special = false;
    std::optional<FindData> Info;
    // Info's attributes leave out the stored DOS bits, which were not read: the open file
    // tells them (File::Attributes) once its permissions were taken for a copy.
    bool DosUnread = false;
    // The file on the host and how many names it has (no names are counted for a link, which
    // is not looked through, and a link looked at by a path has no identity here): names of
    // one file are found again by it.
    struct FileIdentity {
        EntryId Id{};
        uint32_t Names = 0;
    } Identity;
    // The entry as an operation takes it (a link as itself); not Known() where nothing is there.
    TakenEntry Taken;
};
SourceFacts LookAtSource(std::string_view windowsPath);

// A directory held open while a run of its files is copied: each file is then reached by its
// name alone instead of a walk of its whole path, and stays in the directory that was opened
// whatever takes that directory's path meanwhile.
class HeldDirectory {
public:
    HeldDirectory() = default;
    ~HeldDirectory();
    HeldDirectory(const HeldDirectory&) = delete;
    HeldDirectory& operator=(const HeldDirectory&) = delete;

    // Opens the directory the program path leads to, found as a read finds it or, for a
    // change, as a change does (a guess among names that differ only in case is refused).
    bool Open(std::string_view windowsDir, bool forChange);
    // OpenBelow, the directory reached through `way` (started at `base`, or started there
    // now): the folders it shares with the way's last directory are not opened again.
    bool OpenBelow(std::string_view base, std::string_view windowsDir, FolderWay& way);
    // Open, the directory reached through `way` where it lies at or below `top` (the way
    // started there, or started now): for a target, whose folders this program makes.
    bool OpenThrough(std::string_view top, std::string_view windowsDir, FolderWay& way);
    // Opens the directory `windowsDir` at or below `base` to read what a walk listed there:
    // `base` as the user reached it, each folder below from its parent's descriptor and never
    // through a link. Its entries are then looked at, opened and read by their names alone,
    // never by a path and never through a link. False, errno ENOTDIR where a folder on the
    // way is a link or a file now (ENOENT where it is gone).
    bool OpenBelow(std::string_view base, std::string_view windowsDir);
    // The base it was opened below; empty when it was opened by its path.
    const std::string& Base() const { return base_; }
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    // The program path it was opened by.
    const std::string& Path() const { return path_; }
    // True while it is open and is the folder `identity` (one this program made, say).
    bool Is(const DirectoryIdentity& identity) const;
    // What stands at `name` here now, a link as a link, with one look through the open
    // folder; nullopt where nothing has that very name.
    std::optional<TakenEntry> TakenAt(std::string_view name) const;
    // LookAtSource for the entry `name` in this directory, DosUnread; an entry that is not
    // there as written, or a link, is looked at by its whole path as LookAtSource does
    // (opened below a base: a link as itself, and nothing is what is not there as written).
    SourceFacts Look(std::string_view name) const;
    // Makes a symbolic link at `to` (which must not exist) that reads as the link `name`
    // here, with the link's own times: what it names is not read.
    bool CopyLink(std::string_view name, std::string_view to) const;
    // CopyLink to `toName` in the directory `into` over what stands there (anything but a
    // directory), as File::CopyReplacing replaces it.
    bool CopyLinkReplacing(std::string_view name, const HeldDirectory& into, std::string_view toName) const;
    // True when no entry here has `name` without case, so that a file made under it is new.
    bool NameIsFree(std::string_view name) const;
    // Takes the directory as one this program made and left as `made`, whose further entries
    // it makes through this object, under names that differ from each other without case.
    // While the directory shows no change by anyone else, a file made new in it (File::OpenIn,
    // CreateNew) and a directory made in it (MakeDirectory) need no look at the names there:
    // they are the program's own. After another's change, or a file made here as written
    // (CreateAsWritten, which needs no such look and takes none), they are looked up as anywhere.
    void TakeAsMade(const DirectoryStamp& made);
    // Makes the directory `name` (new, empty, as CreateDirectory makes one as written) in a
    // directory taken as made: the new directory's stamp (one that matches nothing where it
    // could not be had). The make is exclusive, so the name was free as written; the directory
    // stays taken as showing only the program's changes where it showed no other before.
    // nullopt, with nothing made, where anything stands at the name or the new one cannot be
    // made; the caller then goes by the path.
    std::optional<DirectoryStamp> MakeDirectory(std::string_view name);
    // Opens the regular file `name` here for reading, as it is written and never through a
    // link, and looks at it through the open file: Look's facts with one call less, and the
    // file is the one they describe. False, with nothing open, for anything else there (a
    // link, a directory, a special file, a name found only without case) or nothing: the
    // caller looks at it by its name then.
    bool OpenRegular(std::string_view name, File& file, SourceFacts& facts) const;

private:
    friend class File;
    friend class CopiesAhead;
    // The entry `leaf` of the open folder `dirFd` opened to be read as a listed file is (see
    // OpenRegular), never through a link; -1 with errno where it cannot be.
    static int OpenListed(int dirFd, const std::string& leaf);
    // The file open as `fd` (named `leaf`) taken into `file` with the facts OpenRegular gives,
    // where it is a regular file; otherwise it is closed (false).
    static bool TakeRegular(int fd, const std::string& leaf, File& file, SourceFacts& facts);
    std::string PathOf(std::string_view name) const;
    // The host name of `name` when it is one component of this directory.
    std::optional<std::string> HostLeaf(std::string_view name) const;
    // Opened below a base, where `name` was not found as written (errno ENOENT): the host name
    // that a name in another case, or a short name, finds, as a path would.
    std::optional<std::string> Respelled(std::string_view name) const;
    // True while the directory taken as made shows only this program's changes; a change by
    // anyone else ends that for good.
    bool Unchanged() const;
    // The program has just made an entry here: the directory's stamp now.
    void Restamp() const;
    // The mask new files are made through, read once.
    uint32_t Umask() const;
    int fd_ = -1;
    std::string path_;
    std::string host_;
    std::string base_;
    mutable std::optional<DirectoryStamp> made_;
    bool takenAsMade_ = false;  // TakeAsMade came since it was opened, whatever changed it since
    mutable std::optional<uint32_t> umask_;
};
// True when `path` (where it does not exist yet, its nearest existing folder) is the
// directory `dir` or lies below it on the host, whichever drive letters, links and mounts
// lead there: a folder is known by its device and inode, so a bind mount of one of the
// tree's folders elsewhere leads into the tree too.
bool IsWithin(std::string_view dir, std::string_view path);
// True when a folder below the open directory `top` is one of `wanted`: the tree walked by
// descriptors and never through a link, each folder once (a bind mount can show one in two
// places, or lead back up).
bool TreeHoldsAny(WalkedDirectory top, const std::vector<DirectoryIdentity>& wanted);
// Makes the folder `windowsDir` (below `top`) unless a folder stands there already, in its
// parent reached through `way` (started at `top`, or started there now) from the folders it
// shares with the way's last folder, never through a link. False where the parent cannot be
// reached so or the folder cannot be made.
// A folder made new is its owner's alone until it is given its mode (GiveMadeFolderItsMode);
// `made` takes its device and inode then, and is left as it was where one stood there already.
// With `parent`, the folder it is made in must be that one (a folder made earlier): another put
// in its place gets nothing (false, errno ESTALE).
bool MakeDirectoryThrough(FolderWay& way, std::string_view top, std::string_view windowsDir,
                          DirectoryIdentity* made = nullptr, const DirectoryIdentity* parent = nullptr);
// A folder this program made and filled, given its final mode once it is full: `to` (at or
// below `toTop`) reached through its way from the folders it shares with the way's last folder,
// never through a link, and changed only while it is the folder `made` (the device and inode
// it was made with); one put in its place is left as it stands (false, errno ESTALE).
struct MadeFolder {
    std::string_view Top;
    std::string_view Path;
    DirectoryIdentity Made;
};
// Its source, as it was listed: its mode then is the one the copy takes (never a new look,
// which could find a link, a pipe or another folder put in its place since); its extended
// attributes and, with `Times`, its access and write times are taken from it only while the
// folder reached is still the one listed (`Listed`).
struct ListedSource {
    std::string_view Top;
    std::string_view Path;
    DirectoryIdentity Listed;
    std::optional<uint32_t> Mode;  // none where the list read none
    bool Times = false;
};
// True when the made folder shows the source's listed mode (set-user and set-group bits are
// not carried: the copy belongs to whoever made it) and the facts it could take; false where
// the made folder cannot be reached or is another one now.
bool CopyFolderFacts(FolderWay& fromWay, const ListedSource& from, FolderWay& toWay, const MadeFolder& to);
// Gives the made folder `to` the mode `mode` (its set-group bit as mkdir left it), reached and
// checked as CopyFolderFacts reaches it: a folder that takes no mode from a source.
bool GiveMadeFolderItsMode(FolderWay& toWay, const MadeFolder& to, uint32_t mode);
// True when both paths exist and name one file on the host (links followed): two spellings,
// two drive letters over one directory, or a hard link.
bool SameFile(std::string_view a, std::string_view b);

// 64-bit file access.
class File {
public:
    // CreateNew fails when anything of that name exists. CreateAsWritten makes a new file
    // under the last name exactly as written (the folders above found without case, as ever),
    // never through a link: it fails when something has that very name, and leaves a name
    // that differs from it only in case as it is.
    enum class Mode { Read, ReadWrite, CreateAlways, OpenOrCreate, CreateNew, CreateAsWritten };
    File() = default;
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Whether the last component of the path may be a symbolic link. Files the program
    // keeps in a shared directory (the temporary directory) refuse one, and a file owned
    // by another user, so that nobody can make the program write elsewhere.
    enum class Links { Follow, Refuse };

    // Modes other than Read refuse a read-only file.
    bool Open(std::string_view windowsPath, Mode mode, Links links = Links::Follow);
    // Open for the file `name` in an open directory. Read (never through a link at the name),
    // CreateNew (only where no name equals it without case) and CreateAsWritten (beside a name
    // that differs from it only in case) go by the name alone; the
    // rest, and whatever the name alone cannot settle, go by the whole path as Open does;
    // in a directory opened below a base, Read goes by the name alone whatever it finds.
    // A file made new by name is open to no more users than `permissionsOf` from the start,
    // where that is given and opened by HeldDirectory::OpenRegular (its owner may still write
    // its attributes; TakePermissionsOf settles the mode).
    bool OpenIn(const HeldDirectory& directory, std::string_view name, Mode mode, const File* permissionsOf = nullptr);
    bool IsOpen() const { return fd_ >= 0; }
    void Close();
    // Bytes read or written; -1 on error.
    int64_t Read(void* buffer, size_t bytes);
    int64_t Write(const void* buffer, size_t bytes);
    // Bytes read from `position` on, without moving the file's position: fewer only where the
    // file ends; -1 when an error comes before the first byte.
    int64_t ReadAt(int64_t position, void* buffer, size_t bytes) const;
    // Copies bytes from the source's position to this file's position inside the kernel
    // (copy_file_range), both positions moving on: the bytes copied, short at the source's
    // end; -1 with errno when nothing could be copied (EXDEV, EINVAL or ENOSYS where the
    // two files do not allow it).
    int64_t CopyFrom(File& source, size_t bytes);
    bool Seek(int64_t position);
    int64_t Position() const;
    int64_t Size() const;
    bool Truncate(int64_t size);
    // Whether the file has holes, and the first offset at or after `at` that holds data (the
    // size when only a hole is left; `at` itself where the file system cannot tell). Neither
    // moves the position.
    bool HasHoles() const;
    int64_t DataFrom(int64_t at) const;
    // What CopyPermissions, SetFileTimes and GetFileAttributes do by path, on the open
    // files: a copy that has its source and target open walks neither path again. The
    // attributes are those the file shows under `name` (a leading "." makes it hidden).
    // `mode`, where given, are the permission bits taken instead of the source's (a member
    // whose extracted copy was left open to its owner to be read).
    bool TakePermissionsOf(const File& source, std::optional<uint32_t> mode = std::nullopt);
    // The file is to be read from here to its end, as a copy reads it: the system reads
    // further ahead.
    void ReadsThrough() const;
    bool SetTimes(std::optional<FileTime> access, std::optional<FileTime> write);
    std::optional<uint32_t> Attributes(std::string_view name) const;
    // What the open file is now: taken where a write of it ends, so that only this file is
    // removed again by the name it was written under (RemoveOwnWriting).
    std::optional<TakenEntry> Written() const { return TakenFromOpen(fd_); }
    // What the file was as the program's last write into it left it (its size and the times
    // that write gave it): a partial file is the program's own only while it is still so, so
    // that one another program wrote into since stays. A file nothing was written into yet
    // is the program's own only while it is empty; nullopt where it is not.
    std::optional<TakenEntry> LastWrite() const;
    // A plain file copy of this file, open for reading, to `name` in the directory `into`,
    // whatever file stood there: its bytes (holes kept) and permission bits go under a name of
    // their own beside it, which is then renamed over it, so that a failed copy leaves the old
    // target as it was. The file is read from where it was opened (its folder's descriptor),
    // whatever its path leads to now. False, errno EINVAL, where the target is this very file.
    bool CopyReplacing(const HeldDirectory& into, std::string_view name) const;

private:
    friend class EntryBelow;
    friend class ExtractionTarget;
    friend class HeldDirectory;
    friend class CopiesAhead;
    // What the file is known to be since OpenIn or TakePermissionsOf found it out, so that
    // a copy does not ask again: made new by this file (so nothing is stored on it that was
    // not put there); its type and permission bits, length and room (Stat); and its stored
    // DOS bits once its extended attributes were listed (its mode known too).
    struct Known {
        bool MadeNew = false;
        std::optional<uint32_t> MadeMode;  // the permission bits it was made with, the umask applied
        bool Stat = false;
        uint32_t Mode = 0;
        int64_t Size = 0;
        int64_t Blocks = 0;
        bool DosListed = false;
        std::optional<uint32_t> Dos;
    };
    // Taken through the open file after each write, before anything else can run.
    void NoteWrite() { lastWrite_ = TakenFromOpen(fd_); }
    int fd_ = -1;
    mutable std::optional<Known> known_;
    std::optional<TakenEntry> lastWrite_;
};

// Bytes the file occupies on disk (allocated blocks); nullopt when it cannot be had.
std::optional<uint64_t> AllocatedSize(std::string_view windowsPath);
// Writes the cached data of the file system that holds the path to its medium.
bool SyncFileSystem(std::string_view windowsPath);

// Whole-file helpers for small files (settings, language, requester files). Only a regular
// file is read, opened without waiting (a named pipe cannot hang the program, a device
// cannot feed it without end), and only when it holds at most `maxBytes`.
inline constexpr uint64_t kMaxWholeFileBytes = uint64_t{512} << 20;
std::optional<std::string> ReadWholeFile(std::string_view windowsPath, uint64_t maxBytes = kMaxWholeFileBytes);
// The same for a host path (the registry's text file).
std::optional<std::string> ReadWholeHostFile(const std::string& hostPath, uint64_t maxBytes = kMaxWholeFileBytes);
// Writes a temporary file beside the target and renames it over the target.
bool WriteWholeFile(std::string_view windowsPath, std::string_view content);

// ---- Drives --------------------------------------------------------------------------

enum class DriveType { Unknown = 0, NoRootDir = 1, Removable = 2, Fixed = 3, Remote = 4, CdRom = 5, RamDisk = 6 };

// Roots of the mapped drives in letter order ("C:\", "H:\").
std::vector<std::string> LogicalDrives();
DriveType GetDriveType(std::string_view root);
struct VolumeInfo {
    std::string Label;
    std::string FileSystem;  // "ext4", "vfat", "NTFS" ...
    uint32_t Serial = 0;
};
std::optional<VolumeInfo> GetVolumeInformation(std::string_view root);
// Labels a mapped drive ("C:\"). The label is the drive map's own record for the letter
// and its directory, kept for the process: the label of a host file system needs rights
// that the program does not ask for. False for a root that is no mapped drive.
bool SetVolumeLabel(std::string_view root, std::string_view label);
struct DiskSpace {
    uint64_t FreeToCaller = 0;
    uint64_t Total = 0;
    uint64_t Free = 0;
    uint32_t ClusterSize = 4096;
    uint64_t Device = 0;  // the file system's device number, which tells file systems apart
};
std::optional<DiskSpace> GetDiskFreeSpace(std::string_view windowsPath);

}  // namespace zarvik::platform
