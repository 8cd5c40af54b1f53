/*
 * Ties each entry of a copy list to the folder its selected row lies in, its anchor, and checks
 * whether the entry found there now is still the one listed. The anchors are worked out once from
 * the list's order and then looked up by index, both for holding an entry's folder open and for
 * looking at a single entry. A look is reduced to a kind and an id, which are compared with what
 * the list recorded; a failed way down becomes a state code through its errno. An empty anchor
 * means the entry has no such check, and the functions that return a state then give 0.
 */
#include "fileops/anchors.h"

#include <algorithm>
#include <cerrno>
#include <optional>

#include "fileops/operation_results.h"
#include "platform/filesystem.h"
#include "shared/flag.h"
#include "shared/paths.h"

namespace zarvik {

Anchors::Anchors(std::span<const CopyListEntry> entries, Side side) : of_(entries.size(), -1) {
    std::string anchor;
    WholePaths whole;
    for (size_t i = 0; i < of_.size(); ++i) {
        const CopyListEntry& e = entries[i];
        const std::string& path = whole.Of(side == Side::Source ? e.Source : e.Target);
        // Entries must come in walk order: a row that is not top-level takes the anchor of the
        // last top-level row before it. The first entry sets one in any case, so the anchor is not
        // left unset.
        if (IsSet(e.TopLevel) || anchor.empty()) anchor = ParentPath(path);
        if (!platform::EntryBelow::IsBelow(anchor, path)) continue;
        // Only the last stored folder is compared, so a run of rows with the same anchor shares
        // one string.
        if (distinct_.empty() || distinct_.back() != anchor) distinct_.push_back(anchor);
        of_[i] = static_cast<int32_t>(distinct_.size() - 1);
    }
}

// The view points into this object's own strings and must not outlive it. An index out of range
// and an entry without an anchor both give an empty view.
std::string_view Anchors::Of(int32_t entry) const {
    if (entry < 0 || static_cast<size_t>(entry) >= of_.size()) return {};
    const int32_t at = of_[static_cast<size_t>(entry)];
    return at < 0 ? std::string_view{} : std::string_view(distinct_[static_cast<size_t>(at)]);
}

const platform::HeldDirectory* ListedFolders::Hold(int32_t index, std::string_view path) {
    const std::string_view anchor = anchors_.Of(index);
    const size_t slash = path.rfind('\\');
    if (anchor.empty() || slash == std::string_view::npos) {
        // Set by hand because no system call has failed here; WayNotTaken turns EINVAL into
        // kStateSourceNotOpened.
        errno = EINVAL;
        return nullptr;
    }
    std::string_view directory = path.substr(0, slash);
    // For "C:\\x" the cut leaves "C:", two characters against the three of the anchor "C:\\", so
    // the anchor itself is opened.
    if (directory.size() < anchor.size()) directory = anchor;  // the anchor is a root ("C:\\")
    // The base must match as well as the path, since the same folder may have been reached from
    // another anchor.
    const bool held = folder_.IsOpen() && folder_.Path() == directory && folder_.Base() == anchor;
    if (!held && !folder_.OpenBelow(anchor, directory, way_)) return nullptr;
    return &folder_;
}

std::string_view ListedFolders::NameOf(std::string_view path) {
    const size_t slash = path.rfind('\\');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

EntryNow NowOf(const platform::EntryBelow::Facts& facts) {
    // Link is tested first, so an entry flagged both link and directory counts as a link and never
    // matches a listed folder.
    const FoundKind kind = facts.Link        ? FoundKind::Link
                           : facts.Directory ? FoundKind::Folder
                           : facts.Regular   ? FoundKind::File
                                             : FoundKind::Special;
    return {kind, facts.Id};
}

EntryNow NowOf(const platform::SourceFacts& facts) {
    const bool folder = facts.Info && (facts.Info->Attributes & platform::kAttrDirectory) != 0;
    const FoundKind kind = facts.Link      ? FoundKind::Link
                           : folder        ? FoundKind::Folder
                           : facts.Special ? FoundKind::Special
                                           : FoundKind::File;
    return {kind, facts.Identity.Id};
}

bool AsListed(const CopyListEntry& entry, const EntryNow& now) {
    bool kind = false;
    if (entry.Size == kDirectorySize) {
        kind = now.Kind == FoundKind::Folder;
    } else {
        switch (entry.Found) {
            // Both map to a plain file, so a change of the read-only flag alone does not make it
            // another entry.
            case kFoundWritable:
            case kFoundReadOnly: kind = now.Kind == FoundKind::File; break;
            case kFoundLink: kind = now.Kind == FoundKind::Link; break;
            case kFoundSpecial: kind = now.Kind == FoundKind::Special; break;
            default: kind = now.Kind != FoundKind::Folder; break;
        }
    }
    if (!kind) return false;
    // With an id missing on either side, the matching kind alone decides.
    if (!entry.Id.Known() || !now.Id.Known()) return true;
    return entry.Id == now.Id;
}

int16_t WayNotTaken(int error) {
    if (error == ENOENT) return kStateSourceMissing;
    return error == ENOTDIR || error == ELOOP ? kStateChangedKind : kStateSourceNotOpened;
}

namespace {

// The entry as it stands now, reached from its anchor; nullopt, with `state` naming why, where
// it cannot be looked at.
std::optional<platform::EntryBelow::Facts> FactsNow(std::string_view anchor, std::string_view path, int16_t& state,
                                                    platform::EntryBelow::Way* way = nullptr) {
    platform::EntryBelow below;
    // Cleared so that a failure that sets no errno is not named after an older one; 0 ends as
    // kStateSourceNotOpened.
    errno = 0;
    if (!below.Open(anchor, path, way)) {
        state = WayNotTaken(errno);
        return std::nullopt;
    }
    auto facts = below.Look();
    if (!facts) state = kStateSourceMissing;
    return facts;
}

}  // namespace

int16_t ListedEntryStands(std::string_view anchor, const CopyListEntry& entry, platform::EntryBelow::Way* way) {
    // Tested before the call so that the source path is not built for nothing.
    if (anchor.empty()) return 0;
    return ListedEntryStands(anchor, entry, entry.Source.Path(), way);
}

int16_t ListedEntryStands(std::string_view anchor, const CopyListEntry& entry, std::string_view source,
                          platform::EntryBelow::Way* way) {
    if (anchor.empty()) return 0;
    int16_t state = 0;
    const auto facts = FactsNow(anchor, source, state, way);
    if (!facts) return state;
    return AsListed(entry, NowOf(*facts)) ? 0 : kStateChangedKind;
}

void NoteSelectedKinds(std::span<CopyListEntry> entries, const Anchors& anchors) {
    // The selected rows share their folder: it is opened once.
    platform::EntryBelow::Way way;
    for (size_t i = 0; i < entries.size(); ++i) {
        CopyListEntry& e = entries[i];
        const std::string_view anchor = anchors.Of(static_cast<int32_t>(i));
        if (!IsSet(e.TopLevel) || e.Size < 0 || e.Found != 0 || anchor.empty()) continue;
        int16_t state = 0;
        const auto facts = FactsNow(anchor, e.Source.Path(), state, &way);
        // Gone or a folder already: the row's own look settles it when its turn comes.
        if (!facts) continue;
        switch (NowOf(*facts).Kind) {
            case FoundKind::File: e.Found = facts->ReadOnly ? kFoundReadOnly : kFoundWritable; break;
            case FoundKind::Link: e.Found = kFoundLink; break;
            case FoundKind::Special: e.Found = kFoundSpecial; break;
            // Found stays 0, for which AsListed accepts anything but a folder, so this row is
            // later reported as changed kind if the folder is still there.
            case FoundKind::Folder: break;
        }
    }
}

}  // namespace zarvik
