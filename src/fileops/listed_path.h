#pragma once
// A path of the work list, kept as its folder and its name: the folders are kept once for all
// the entries in them, each as its parent and its own part, so that a list of a tree thousands
// of folders deep costs what a flat folder of as many entries costs, not the sum of every
// entry's whole path (the square of the depth). It reads as the whole path, made where it is
// read; an entry given a whole path keeps it as it is.
#include <cstddef>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "shared/compact_text.h"

namespace zarvik {

// A folder of listed paths: its parent's path followed by its own part, which ends in the
// separator ("C:\", "Games\").
struct ListedFolder {
    std::shared_ptr<const ListedFolder> Parent;
    CompactText Part;
    size_t Length = 0;  // of its whole path
    size_t Depth = 0;   // folders above it
    // Every kWholeEvery-th folder down keeps its whole path too, so that a path is made from
    // at most that many parts: a deep chain's paths, made for each entry part by part, took a
    // fifth of a delete's time. The paths so kept add up to 1/kWholeEvery of the square.
    static constexpr size_t kWholeEvery = 128;
    CompactText Whole;
};

class ListedPath {
public:
    ListedPath() = default;
    // A whole path (a std::string, a view, a literal), kept as it is.
    template <class T>
        requires Textual<T>
    ListedPath(const T& path) : text_(path) {}  // NOLINT: a path takes its place as it is
    // The entry `name` of a folder.
    ListedPath(std::shared_ptr<const ListedFolder> folder, std::string_view name)
        : folder_(std::move(folder)), text_(name) {}
    template <class T>
        requires Textual<T>
    ListedPath& operator=(const T& path) {
        folder_.reset();
        text_ = path;
        return *this;
    }

    // The text appended (a result text grows so); the whole path is kept from then on.
    ListedPath& operator+=(std::string_view more) { return *this = Path().append(more); }

    // The whole path.
    std::string Path() const;
    operator std::string() const { return Path(); }  // NOLINT: reads as the whole path
    // The whole path written into `out`, whose room is used again.
    void PathInto(std::string& out) const;
    // The folder the entry lies in where the list keeps it so; without one the text is the
    // whole path.
    const std::shared_ptr<const ListedFolder>& Folder() const { return folder_; }
    std::string_view Text() const { return text_.view(); }

    size_t size() const { return (folder_ ? folder_->Length : 0) + text_.size(); }
    bool empty() const { return size() == 0; }
    void clear() { *this = std::string_view(); }
    bool starts_with(std::string_view s) const;
    bool ends_with(std::string_view s) const;
    std::string substr(size_t from, size_t count = std::string::npos) const { return Path().substr(from, count); }
    size_t rfind(char c) const;
    // True when the whole path is `other`, compared where it is kept.
    bool Is(std::string_view other) const;

    friend bool operator==(const ListedPath& a, const ListedPath& b);
    template <class T>
        requires Textual<T>
    friend bool operator==(const ListedPath& a, const T& b) {
        return a.Is(std::string_view(b));
    }
    friend std::string operator+(const ListedPath& a, std::string_view b) { return a.Path().append(b); }
    friend std::string operator+(const ListedPath& a, char b) { return a.Path() + b; }
    friend std::ostream& operator<<(std::ostream& out, const ListedPath& p) { return out << p.Path(); }

private:
    std::shared_ptr<const ListedFolder> folder_;
    CompactText text_;
};

// Makes the paths of a list that comes a folder at a time (in a walk's order) into folders and
// names: the folders of the path taken last stay held, a path shares what it can of them, and
// each folder is made once while the paths stay in it or below it.
class ListedPaths {
public:
    ListedPath Take(std::string_view path);
    void Clear();

private:
    std::vector<std::shared_ptr<const ListedFolder>> held_;
    std::string path_;  // the whole path of the deepest folder held
};

}  // namespace zarvik
