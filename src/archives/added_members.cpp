#include "archives/added_members.h"

#include <algorithm>
#include <unordered_map>

#include "archives/form_archive.h"
#include "platform/filesystem.h"
#include "shared/paths.h"
#include "shared/strings.h"

namespace zarvik {

namespace {

// The files below an open folder, named under `prefix`; each folder once, never through a
// link, and no deeper than a walk goes.
void CollectBelow(platform::WalkedDirectory& dir, const std::string& prefix, bool deep, size_t depth,
                  std::vector<platform::DirectoryIdentity>& inside, std::vector<AddedMember>& out) {
    std::vector<platform::SizeEntry> entries;
    platform::DirectoryIdentity self;
    if (!dir.Sizes(entries, self)) return;
    if (std::find(inside.begin(), inside.end(), self) != inside.end()) return;
    for (const platform::SizeEntry& e : entries) {
        if (e.IsDirectory || e.Special) continue;
        // A packer stores a link as the file it leads to or as the link itself.
        out.push_back({prefix + e.Name, e.Link ? -1.0 : static_cast<double>(e.Size)});
    }
    if (!deep || depth >= platform::kDeepestWalk) return;
    inside.push_back(self);
    for (const platform::SizeEntry& e : entries) {
        if (!e.IsDirectory) continue;
        platform::WalkedDirectory below;
        if (below.OpenBelow(dir, e.Name)) CollectBelow(below, prefix + e.Name + "/", deep, depth + 1, inside, out);
    }
    inside.pop_back();
}

std::string ListedForm(std::string_view name) {
    std::string n = UpperCase(name);
    std::replace(n.begin(), n.end(), '\\', '/');
    while (n.starts_with("./")) n.erase(0, 2);
    return n;
}

}  // namespace

std::vector<AddedMember> MembersToAdd(std::string_view sourceDir, const std::vector<ArchiveJob>& jobs, bool deep) {
    std::vector<AddedMember> out;
    for (const ArchiveJob& job : jobs) {
        const std::string path = JoinPath(sourceDir, job.Source);
        if (job.Target == "DIR") {
            platform::WalkedDirectory top;
            std::vector<platform::DirectoryIdentity> inside;
            // The row is the folder itself: a link put in its place since is not walked.
            if (top.OpenTop(path, true)) CollectBelow(top, job.Source + "/", deep, 0, inside, out);
            continue;
        }
        if (platform::IsSpecialFile(path)) continue;
        const auto facts = platform::IsSymbolicLink(path) ? std::nullopt : platform::GetFileInfo(path);
        out.push_back({job.Source, facts ? static_cast<double>(facts->Size) : -1.0});
    }
    return out;
}

std::vector<std::string> MembersNotHeld(const std::vector<ArchiveEntry>& listing, int32_t last,
                                        const std::vector<AddedMember>& added) {
    std::unordered_map<std::string, double> sizes;
    const int32_t end = std::min<int32_t>(last, static_cast<int32_t>(listing.size()) - 1);
    for (int32_t i = 0; i <= end; ++i) {
        const ArchiveEntry& e = listing[static_cast<size_t>(i)];
        if (e.IsDir == 0) sizes.emplace(ListedForm(e.Name), Int64ToDouble(e.SizeLow, e.SizeHigh));
    }
    std::vector<std::string> missing;
    for (const AddedMember& m : added) {
        const auto held = sizes.find(ListedForm(m.Name));
        if (held == sizes.end() || (m.Size >= 0 && held->second != m.Size)) missing.push_back(m.Name);
    }
    return missing;
}

}  // namespace zarvik
