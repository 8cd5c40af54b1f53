#include "fileops/listed_path.h"

#include <algorithm>
#include <cstring>

namespace zarvik {

namespace {

// Calls `part` for each part of a folder's whole path, the last first, up to a folder that
// keeps its whole path, which comes as the first part.
template <class Part>
void EachPartFromTheEnd(const ListedFolder* folder, Part part) {
    for (; folder != nullptr; folder = folder->Parent.get()) {
        part(folder->Text(), folder->Length);
        if (folder->KeepsWhole()) return;
    }
}

}  // namespace

void ListedPath::PathInto(std::string& out) const {
    out.resize(size());
    char* data = out.data();
    EachPartFromTheEnd(folder_.get(), [data](std::string_view part, size_t end) {
        std::memcpy(data + end - part.size(), part.data(), part.size());
    });
    const std::string_view text = text_.view();
    if (!text.empty()) std::memcpy(data + out.size() - text.size(), text.data(), text.size());
}

std::string ListedPath::Path() const {
    std::string path;
    PathInto(path);
    return path;
}

bool ListedPath::Is(std::string_view other) const {
    if (other.size() != size()) return false;
    const std::string_view text = text_.view();
    if (!other.ends_with(text)) return false;
    bool same = true;
    EachPartFromTheEnd(folder_.get(), [&](std::string_view part, size_t end) {
        same = same && other.substr(end - part.size(), part.size()) == part;
    });
    return same;
}

bool operator==(const ListedPath& a, const ListedPath& b) {
    if (a.folder_ == b.folder_) return a.text_ == b.text_;
    return a.size() == b.size() && a.Hash() == b.Hash() && a.Is(b.Path());
}

bool ListedPath::starts_with(std::string_view s) const {
    if (s.size() > size()) return false;
    if (!folder_) return text_.starts_with(s);
    return std::string_view(Path()).starts_with(s);
}

bool ListedPath::ends_with(std::string_view s) const {
    if (s.size() <= text_.size()) return text_.ends_with(s);
    return std::string_view(Path()).ends_with(s);
}

size_t ListedPath::rfind(char c) const {
    const size_t in = text_.rfind(c);
    if (in != std::string::npos) return (folder_ ? folder_->Length : 0) + in;
    size_t found = std::string::npos;
    EachPartFromTheEnd(folder_.get(), [&](std::string_view part, size_t end) {
        const size_t at = found == std::string::npos ? part.rfind(c) : std::string_view::npos;
        if (at != std::string_view::npos) found = end - part.size() + at;
    });
    return found;
}

namespace {

// How many bytes the two begin with alike, eight at a time: a walk's paths share all but
// their last parts, and a chain's are thousands of bytes long.
size_t SameStart(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    if (std::memcmp(a.data(), b.data(), n) == 0) return n;
    size_t at = 0;
    for (uint64_t x = 0, y = 0; at + 8 <= n; at += 8) {
        std::memcpy(&x, a.data() + at, 8);
        std::memcpy(&y, b.data() + at, 8);
        if (x != y) break;
    }
    while (at < n && a[at] == b[at]) ++at;
    return at;
}

}  // namespace

ListedPath ListedPaths::Take(std::string_view path) {
    const size_t slash = path.rfind('\\');
    if (slash == std::string_view::npos || slash + 1 == path.size()) return ListedPath(path);
    const std::string_view folder = path.substr(0, slash + 1);
    // The folders held that the path shares stay; the rest go.
    const size_t same = SameStart(folder, path_);
    while (held_ != nullptr && held_->Length > same) held_ = held_->Parent;
    path_.resize(held_ == nullptr ? 0 : held_->Length);
    // The rest of the folder, a part at a time.
    while (path_.size() < folder.size()) {
        const size_t end = folder.find('\\', path_.size()) + 1;
        const std::string_view part = folder.substr(path_.size(), end - path_.size());
        const uint32_t depth = held_ == nullptr ? 0 : held_->Depth + 1;
        path_.append(part);
        ListedFolder* made = ListedFolder::Make(ListedFolder::KeepsWholeAt(depth) ? std::string_view(path_) : part);
        made->Length = static_cast<uint32_t>(end);
        made->Depth = depth;
        made->Hash = ListedPathHash(part, held_ == nullptr ? kPathHashStart : held_->Hash);
        made->Parent = std::move(held_);
        held_ = FolderRef::Made(made);
    }
    return ListedPath(held_, path.substr(slash + 1));
}

bool ListedPath::Names(const ListedFolder& folder) const {
    const std::string_view ownPart = folder.Part();
    if (folder.Length != size() + 1 || !ownPart.ends_with('\\')) return false;
    const std::string_view part = ownPart.substr(0, ownPart.size() - 1);
    if (folder.Parent == folder_ && part == text_.view()) return true;
    std::string whole;
    ListedPath(folder.Parent, part).PathInto(whole);
    return Is(whole);
}

const std::string& WholePaths::Of(const ListedPath& path) {
    const ListedFolder* folder = path.Folder().get();
    if (folder != nullptr && folder_ != nullptr &&
        (folder == folder_.get() || folder->Parent == folder_ || folder_->Parent.get() == folder)) {
        // The same folder, one just below it or the one above it (a walk back up): its part
        // and the name are all that change.
        whole_.resize(std::min<size_t>(folder_->Length, folder->Length));
        if (folder->Parent == folder_) whole_.append(folder->Part());
    } else if (folder != nullptr) {
        ListedPath(path.Folder(), std::string_view()).PathInto(whole_);
    } else {
        whole_.clear();
    }
    folder_ = path.Folder();
    whole_.append(path.Text());
    return whole_;
}

std::string_view WholePaths::FolderOf(const ListedPath& path) {
    const std::string_view whole = Of(path);
    const size_t slash = whole.rfind('\\');
    return slash == std::string_view::npos ? std::string_view() : whole.substr(0, slash);
}

void ListedPaths::Clear() {
    held_.reset();
    path_.clear();
}

}  // namespace zarvik
