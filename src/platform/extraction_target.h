#pragma once
// Writing extracted members below one folder and nowhere else. Every part of a path is
// opened relative to the folder's descriptor without following a symbolic link, so neither
// a hostile name nor a link that an archive made earlier (or that lay there before) can
// lead a write outside the folder.
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/filesystem.h"
#include "platform/taken_entry.h"

namespace zarvik::platform {

class File;

class ExtractionTarget {
public:
    // The folder (program form) must exist; IsOpen() says whether it could be opened.
    // Every folder the target makes is its owner's alone while it is filled, whatever the
    // umask (see MakeFolderToFill); when the target goes, each has the mode the umask gives
    // it, or the one SetFolderOrLink gave it.
    explicit ExtractionTarget(std::string_view windowsFolder);
    ~ExtractionTarget();
    ExtractionTarget(const ExtractionTarget&) = delete;
    ExtractionTarget& operator=(const ExtractionTarget&) = delete;

    bool IsOpen() const { return fd_ >= 0; }

    // Paths below are relative, "/" between parts, without "." or ".." parts.
    enum class Kind { Missing, File, Directory, Link, Other };
    Kind KindOf(std::string_view relative) const;

    // True when a part of the path, the last one included, is a symbolic link (or a folder
    // part is a file): whatever is written there by path would land elsewhere.
    bool Blocked(std::string_view relative) const;
    // Makes the folder and the ones above it; false when a part is a link or a file.
    bool MakeDirectory(std::string_view relative);
    // A folder member whose contents follow it: made as MakeDirectory makes it (or found
    // there) and entered, so that the members below it find it open. Its mode (through the
    // umask) and time are known now, and it takes them through the descriptor held for it
    // when the target leaves it for another folder (or when the target is left), with no
    // look and no second open; one whose mode takes from its owner the right to fill it
    // takes it when the target is left, deepest first. A folder left and entered again (a
    // link made in it last, a member that comes back to it) is its owner's alone again until
    // it is left again.
    bool MakeFolderMember(std::string_view relative, uint32_t mode, std::optional<int64_t> modified);
    // A descriptor for writing a new file (an existing file or link at that place is removed,
    // never written through); -1 when the place cannot be reached without leaving the folder.
    // Unless `replace`, -1 with errno EEXIST where anything lies at the place. The file has
    // its mode from the start, the archive's permission bits through the umask as `tar` gives
    // them, never wider: a mode changed afterwards costs every member a call.
    int CreateFile(std::string_view relative, uint32_t mode, bool replace = true);
    // Writes the bytes at `offset` of a file CreateFile gave; false when not all of them could
    // be written.
    static bool WriteAt(int fd, const void* bytes, size_t size, int64_t offset);
    // Gives a written file its length (a file whose end is a hole is no shorter than its
    // member) and its modification time (seconds since 1970, negative before it; none when
    // not given), and closes it. False when one of them failed.
    // `written`: where the bytes written end, when the caller knows (else it is looked up).
    // `left`, where given, gets the file as the finish left it, looked at just before its
    // close: what the caller may take back (RemoveOwn) where the member is not to stay.
    // Touches nothing of the target: a thread of FinishesAhead may call it for the writer.
    static bool FinishFile(int fd, int64_t length, std::optional<int64_t> modified, int64_t written = -1,
                           TakenEntry* left = nullptr);
    // CreateFile into `file`, with the mode a new file gets (0666 through the umask) at once:
    // for a copy that writes the member through the file and closes it itself.
    bool CreateFileInto(std::string_view relative, File& file);
    // Gives the folder or link at the place its modification time and, unless it is a link,
    // its mode through the umask; nothing below it is followed. Made after its contents, so
    // that a folder without write permission is still filled and its time stays as stored.
    // A mode that takes from the owner the right to read, write or search the folder comes
    // when the target is left, deepest first, so that every folder stays open to what is
    // still given its own mode below it.
    bool SetFolderOrLink(std::string_view relative, uint32_t mode, std::optional<int64_t> modified);
    // Takes from the file or folder at the place (never a link) what the archive's mode
    // through the umask does not allow: for what an archiver program made, which may have
    // ignored the mode (a read-only folder made 0755). False when nothing could be changed.
    bool NarrowMode(std::string_view relative, uint32_t mode);
    // Removes the symbolic link at the place, where one lies there now, and nothing else: one in
    // the way of a member that is written in its place.
    void RemoveLink(std::string_view relative);
    // Removes the file at the place only while it is the one written (RemoveOwnWriting): a
    // half-written file goes, another program's put at its name stays.
    OwnRemoval RemoveOwn(std::string_view relative, const TakenEntry& written, RemovalGuard& guard);
    // A symbolic link with the target as it stands; nothing is made when the place is taken.
    bool MakeLink(std::string_view relative, std::string_view target);
    // A file as the target wrote it: its device and inode.
    using FileIdentity = EntryId;
    // For a tree the program reads back itself (members extracted for a command that copies
    // them on): every file the target writes stays its owner's to read and every folder his
    // to read, write and search, whatever the archive's mode and the umask take from him;
    // the mode each would have had is kept, by its identity, for LeaveFolders.
    void KeepOpenToOwner() { keepOpen_ = true; }
    // Gives the folders made their final modes now, as leaving the target does (with
    // KeepOpenToOwner: keeps them instead), and returns what KeepOpenToOwner kept.
    std::map<FileIdentity, uint32_t> LeaveFolders();
    // The identity of a file CreateFile gave, while it is open; nullopt where it cannot be had.
    static std::optional<FileIdentity> IdentityOf(int fd);
    // The identity of the plain file or link at the place (not followed); nullopt where none
    // lies there.
    std::optional<FileIdentity> IdentityAt(std::string_view relative) const;
    // A copy of a file written earlier below the folder (a hard-link member). Where `wrote` is
    // given, only while the file at `from` is still that one: false with errno ESTALE when
    // another file took its place. A copy that fails is taken back while it is the one
    // written; false with errno EEXIST where another program's file took its name meanwhile,
    // which stays.
    bool CopyWithin(std::string_view from, std::string_view to, const std::optional<FileIdentity>& wrote = std::nullopt);
    // A second name for a file below the folder (a hard-link member), as `tar -x` makes it: a
    // file or link at the place is replaced, a folder is not. Only a plain file is linked,
    // never through or to a link, and only the file of `wrote` (the one the extraction wrote
    // there): the file is opened and looked at once, and that very file is linked, so that
    // another put in its place meanwhile (a second name of a file outside the folder) gets no
    // name here; false with errno ESTALE then. False otherwise where the file system makes no
    // hard links, or the file has as many names as it can have.
    bool LinkWithin(std::string_view from, std::string_view to, const FileIdentity& wrote);
    // Moves everything below the folder `relative` (made by an archiver) to the same places
    // below this folder: files and links replace what lies there, folders merge, and
    // `relative` is gone afterwards. Links are moved as links, never followed. Where
    // `carried` is given, only what it takes goes (asked with each path below `relative`,
    // "/" between folders; a folder it leaves out is not entered): the rest goes with
    // `relative`.
    using Carried = std::function<bool(std::string_view)>;
    bool MoveTreeUp(std::string_view relative, const Carried& carried = {});
    // Moves the plain file at `from` (an archiver's, below this folder) to `to`, making the
    // folders on its way; a file or link there is replaced, a folder is not. False, nothing
    // moved, where `from` is no plain file or a part of either path is a link.
    bool MoveFileWithin(std::string_view from, std::string_view to);

private:
    // The descriptor of the folder that holds the last part, made when `create`; -1 when a
    // part is missing (and not made), a link or no folder. `leaf` gets the last part, and
    // parentNode_ the folder's place in the tree of places (nodes_). The target keeps it and
    // the folders above it (callers never close them): the members of one folder come one
    // after another, and the next one finds its folder open without a call, or opens only the
    // parts that differ. Only MoveTreeUp moves or removes folders, and it forgets the kept ones.
    int OpenParent(std::string_view relative, bool create, std::string& leaf) const;
    void ForgetFolder() const;
    // Makes the folder `name` in `dir` (the folder of the place `parent`) to be filled; it is
    // given its mode when the target is left. `look`: its identity is read at once (a folder
    // whose mode comes with the target's end, reached again by its path); else the target
    // reads it only where it lets go of the folder without giving it its mode.
    bool MakeFolder(int dir, const char* name, uint32_t parent, bool look = true) const;
    // The target lets go of the descriptor `fd` of the place `node`: `leaving` where it
    // leaves the folder (it goes on to another one), not only lets go of a folder above.
    void LetGo(int fd, uint32_t node, bool leaving) const;
    // The place `node` opened again by `fd` after it was given its mode: its owner's alone
    // while it is filled again.
    void Reenter(int fd, uint32_t node) const;
    void GiveFolderModes();
    // A member's mode as `tar` gives it: the archive's permission bits through the umask.
    mode_t Permitted(uint32_t mode) const;
    mutable std::string folder_;  // the kept folder's path, each part followed by "/"
    // A descriptor for each of its parts, the kept folder's last: -1 for one deeper than the
    // target keeps (the last is always open); and the place of each.
    mutable std::vector<int> chain_;
    mutable std::vector<uint32_t> chainNodes_;
    // The folders below the target that were opened or made, as a tree of places: each knows
    // its own name and its parent's place, never its whole path, so that a chain thousands of
    // folders deep costs as much as its names. Node 0 is the target's folder.
    struct Place {
        uint32_t Parent = 0;
        uint32_t FirstChild = 0;  // 0: none (node 0 is nobody's child)
        uint32_t Next = 0;        // its parent's next child
        std::string Name;
        DirectoryIdentity Made;   // the folder it was made or given a mode as
        std::optional<int64_t> Time;  // the modification time it is given with its mode
        mode_t Mode = 0;
        int8_t SetGid = -1;       // it holds the set-group-ID bit (its new folders inherit it); -1 unknown
        bool Identified = false;  // Made holds its identity
        bool Pending = false;     // its mode comes when the target is left
        bool Known = false;       // its mode and time are its member's: given when it is left
        bool Given = false;       // it was given them when it was left
        bool MadeHere = false;    // this target made it
    };
    // The place `name` in the place `parent`: made with `create`, else 0 where there is none.
    uint32_t PlaceIn(uint32_t parent, std::string_view name, bool create) const;
    mutable std::vector<Place> nodes_;
    mutable std::unordered_multimap<size_t, uint32_t> placesByName_;  // by parent and name
    mutable uint32_t parentNode_ = 0;
    int fd_ = -1;
    uint32_t umask_ = 022;
    bool keepOpen_ = false;
    std::map<FileIdentity, uint32_t> openedModes_;
};

// The files and links below a folder, each as it stands (a link as itself) and its place below
// the folder ("/" between parts, host names), by identity.
struct WrittenEntry {
    TakenEntry Taken;
    std::string Place;
};
using WrittenEntries = std::map<EntryId, WrittenEntry>;
// What KeepOpenToOwner keeps, for a tree another writer made (an archiver program's, moved
// into the folder): every file below the folder (program form) its owner may not read is
// opened to him to read, every folder to read, write and search, and the modes they had are
// returned by their identities. Links are never followed.
// `files`, where given, gets the identity of every plain file and link below the folder.
std::map<ExtractionTarget::FileIdentity, uint32_t> OpenTreeToOwner(std::string_view windowsFolder, WrittenEntries* files = nullptr);
// Every file and link below the folder (program form) as it stands, nothing changed: what an
// archiver program wrote, taken before anything of it is moved.
WrittenEntries EntriesBelow(std::string_view windowsFolder);

}  // namespace zarvik::platform
