#pragma once
// What a walk listed is opened again from the folder its selected row lies in, the one the
// user chose: each folder below it from its parent's descriptor and never through a link, so
// that a folder swapped for a link since the walk leads nowhere else. An entry that is no
// longer the kind it was listed as is named, never followed.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fileops/fileops_state.h"
#include "platform/filesystem.h"
#include "platform/tree_walk.h"

namespace zarvik {

// For each entry of a list the folder it is reached from: the one its selected row lies in.
// None for an entry not below it. The entries share the few such folders a selection has,
// each held once.
class Anchors {
public:
    // The folders of the sources, or those the targets are written in (the top entry's
    // target folder).
    enum class Side { Source, Target };
    explicit Anchors(std::span<const CopyListEntry> entries, Side side = Side::Source);
    std::string_view Of(int32_t entry) const;

private:
    std::vector<std::string> distinct_;
    std::vector<int32_t> of_;
};

// The folders a list's entries lie in, held one at a time: each reached from the entry's
// anchor through the folders the last entry's way shares with it, never through a link, so
// that a run through a tree's entries opens each folder once, from its parent.
class ListedFolders {
public:
    explicit ListedFolders(std::span<const CopyListEntry> entries, Anchors::Side side = Anchors::Side::Source)
        : anchors_(entries, side) {}
    // True when the entry has an anchor; one without goes by its path.
    bool Anchored(int32_t index) const { return !anchors_.Of(index).empty(); }
    // The folder the anchored entry `index` (at `path`) lies in, held open until the next
    // call; nullptr, with errno (WayNotTaken names it), where it cannot be reached so.
    const platform::HeldDirectory* Hold(int32_t index, std::string_view path);
    // The entry's name in the folder Hold gives.
    static std::string_view NameOf(std::string_view path);

private:
    Anchors anchors_;
    platform::FolderWay way_;
    platform::HeldDirectory folder_;
};

// The kind of entry a walk finds now.
enum class FoundKind { Folder, File, Link, Special };

// What stands at a listed entry's place now, as a look from its folder's descriptor finds it:
// its kind, and its device and inode (0 where the look does not tell them).
struct EntryNow {
    FoundKind Kind = FoundKind::File;
    platform::EntryId Id{};
};
EntryNow NowOf(const platform::EntryBelow::Facts& facts);
// Of facts that found something (Info given).
EntryNow NowOf(const platform::SourceFacts& facts);

// The one test of every road that acts on what a walk listed: true while the entry reached now
// is the entry the list holds. It is the kind the walk saw (a folder for a folder entry; for
// any other the file, link or special file the walk found, or, where the list does not say,
// anything but a folder), and, where both the list and the look tell them, it has the device
// and inode it had then: a folder or file put in its place since is another entry.
bool AsListed(const CopyListEntry& entry, const EntryNow& now);

// The entry looked at again from its anchor (none: 0): 0 while it is what the list saw, else
// the state that names it: kStateSourceMissing where it is gone, kStateChangedKind where it
// is not the entry listed (AsListed) or a folder on its way is of another kind now,
// kStateSourceNotOpened where the way cannot be taken (no permission).
// With a way, the entries' folders are reached from the folders the last one's way shares.
int16_t ListedEntryStands(std::string_view anchor, const CopyListEntry& entry, platform::EntryBelow::Way* way = nullptr);
// The same, with the whole path of the entry's source as the caller made it already.
int16_t ListedEntryStands(std::string_view anchor, const CopyListEntry& entry, std::string_view source,
                          platform::EntryBelow::Way* way);

// Notes in `Found` what each selected entry that is no folder is now (the walk that lists a
// selection looks only below its folders), so that a file of the selection that becomes a
// link or anything else before its turn is known for one that changed kind. An entry with
// no anchor, or none there now, stays unknown.
void NoteSelectedKinds(std::span<CopyListEntry> entries, const Anchors& anchors);

// The state for a way down from an anchor that could not be taken, from its errno.
int16_t WayNotTaken(int error);

}  // namespace zarvik
