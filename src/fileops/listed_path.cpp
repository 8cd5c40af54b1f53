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
        if (!folder->Whole.empty()) {
            part(folder->Whole.view(), folder->Length);
            return;
        }
        part(folder->Part.view(), folder->Length);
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
    return a.size() == b.size() && a.Is(b.Path());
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

ListedPath ListedPaths::Take(std::string_view path) {
    const size_t slash = path.rfind('\\');
    if (slash == std::string_view::npos || slash + 1 == path.size()) return ListedPath(path);
    const std::string_view folder = path.substr(0, slash + 1);
    // The folders held that the path shares stay; the rest go.
    const size_t n = std::min(folder.size(), path_.size());
    const size_t same = static_cast<size_t>(std::mismatch(folder.begin(), folder.begin() + static_cast<ptrdiff_t>(n), path_.begin()).first - folder.begin());
    while (!held_.empty() && held_.back()->Length > same) held_.pop_back();
    path_.resize(held_.empty() ? 0 : held_.back()->Length);
    // The rest of the folder, a part at a time.
    while (path_.size() < folder.size()) {
        const size_t end = folder.find('\\', path_.size()) + 1;
        auto made = std::make_shared<ListedFolder>();
        made->Parent = held_.empty() ? nullptr : held_.back();
        made->Part = folder.substr(path_.size(), end - path_.size());
        made->Length = end;
        made->Depth = held_.empty() ? 0 : held_.back()->Depth + 1;
        path_.append(folder.substr(path_.size(), end - path_.size()));
        if (made->Depth % ListedFolder::kWholeEvery == ListedFolder::kWholeEvery - 1) made->Whole = path_;
        held_.push_back(std::move(made));
    }
    return ListedPath(held_.back(), path.substr(slash + 1));
}

void ListedPaths::Clear() {
    held_.clear();
    path_.clear();
}

}  // namespace zarvik
