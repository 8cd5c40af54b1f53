#include "archives/added_members.h"

#include <algorithm>
#include <unordered_map>

#include "archives/form_archive.h"
#include "platform/filesystem.h"
#include "platform/tree_walk.h"
#include "shared/paths.h"
#include "shared/strings.h"

namespace zarvik {

namespace {

// The files below a folder of a row, named under the row's name: each folder entered by the
// one walk, never through a link, and a folder the walk is already in not again.
class MemberCollection : public platform::TreeVisitor {
public:
    MemberCollection(std::string_view top, std::string_view row, bool deep, std::vector<AddedMember>& out)
        : top_(top.size()), row_(row), deep_(deep), out_(out) {}

    platform::WalkStep Entered(const platform::WalkFolder& folder, std::vector<platform::WalkEntry>& entries) override {
        std::string prefix = row_;
        prefix += folder.Path.substr(std::min(top_, folder.Path.size()));
        std::replace(prefix.begin(), prefix.end(), '\\', '/');
        prefix += '/';
        for (const platform::WalkEntry& e : entries) {
            if (e.IsDirectory || e.Special) continue;
            // A packer stores a link as the file it leads to or as the link itself.
            out_.push_back({prefix + e.Name, e.Link ? -1.0 : static_cast<double>(e.Size)});
        }
        return deep_ ? platform::WalkStep::Below : platform::WalkStep::NotBelow;
    }

private:
    size_t top_;
    std::string row_;
    bool deep_;
    std::vector<AddedMember>& out_;
};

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
            // The row is the folder itself: a link put in its place since is not walked.
            MemberCollection collect(path, job.Source, deep, out);
            platform::TreeWalk walk(collect);
            walk.Run({.Path = path, .RefuseLink = true});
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
