#include "fileops/anchors.h"

#include <algorithm>
#include <cerrno>

#include "fileops/operation_results.h"
#include "platform/filesystem.h"
#include "shared/flag.h"
#include "shared/paths.h"

namespace zarvik {

Anchors::Anchors(std::span<const CopyListEntry> entries, Side side) : of_(entries.size(), -1) {
    std::string anchor;
    for (size_t i = 0; i < of_.size(); ++i) {
        const CopyListEntry& e = entries[i];
        const std::string& path = side == Side::Source ? e.Source : e.Target;
        if (IsSet(e.TopLevel) || anchor.empty()) anchor = ParentPath(path);
        if (!platform::EntryBelow::IsBelow(anchor, path)) continue;
        if (distinct_.empty() || distinct_.back() != anchor) distinct_.push_back(anchor);
        of_[i] = static_cast<int32_t>(distinct_.size() - 1);
    }
}

std::string_view Anchors::Of(int32_t entry) const {
    if (entry < 0 || static_cast<size_t>(entry) >= of_.size()) return {};
    const int32_t at = of_[static_cast<size_t>(entry)];
    return at < 0 ? std::string_view{} : std::string_view(distinct_[static_cast<size_t>(at)]);
}

bool KindAsListed(const CopyListEntry& entry, FoundKind now) {
    if (entry.Size == kDirectorySize) return now == FoundKind::Folder;
    switch (entry.Found) {
        case kFoundWritable:
        case kFoundReadOnly: return now == FoundKind::File;
        case kFoundLink: return now == FoundKind::Link;
        case kFoundSpecial: return now == FoundKind::Special;
        default: return now != FoundKind::Folder;
    }
}

int16_t WayNotTaken(int error) {
    if (error == ENOENT) return kStateSourceMissing;
    return error == ENOTDIR || error == ELOOP ? kStateChangedKind : kStateSourceNotOpened;
}

int16_t ListedEntryStands(std::string_view anchor, const CopyListEntry& entry, platform::EntryBelow::Way* way) {
    if (anchor.empty()) return 0;
    platform::EntryBelow below;
    errno = 0;
    if (!below.Open(anchor, entry.Source, way)) return WayNotTaken(errno);
    const auto facts = below.Look();
    if (!facts) return kStateSourceMissing;
    const FoundKind now = facts->Link        ? FoundKind::Link
                          : facts->Directory ? FoundKind::Folder
                          : facts->Regular   ? FoundKind::File
                                             : FoundKind::Special;
    return KindAsListed(entry, now) ? 0 : kStateChangedKind;
}

}  // namespace zarvik
