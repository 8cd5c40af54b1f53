#pragma once
// A path of the work list, kept as its folder and its name: the folders are kept once for all
// the entries in them, each as its parent and its own part, so that a list of a tree thousands
// of folders deep costs what a flat folder of as many entries costs, not the sum of every
// entry's whole path (the square of the depth). It reads as the whole path, made where it is
// read; an entry given a whole path keeps it as it is.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shared/compact_text.h"

namespace zarvik {

struct ListedFolder;

// A counted hold on a listed folder, the count kept in the folder itself: a chain thousands of
// folders deep holds one folder record for each on either side, and a shared_ptr's block took a
// fifth of each. A folder goes when its last hold does, and the folders above it that it alone
// held go with it one after another, not each inside the last one's release (a chain as deep
// as a file system holds would have run out of stack).
class FolderRef {
public:
    FolderRef() = default;
    FolderRef(std::nullptr_t) {}  // NOLINT: as a pointer takes nullptr
    // Takes a folder just made, which nothing holds yet.
    static FolderRef Made(ListedFolder* folder);
    FolderRef(const FolderRef& other) noexcept : folder_(other.folder_) { Hold(); }
    FolderRef(FolderRef&& other) noexcept : folder_(std::exchange(other.folder_, nullptr)) {}
    FolderRef& operator=(const FolderRef& other) noexcept {
        FolderRef(other).swap(*this);
        return *this;
    }
    FolderRef& operator=(FolderRef&& other) noexcept {
        FolderRef(std::move(other)).swap(*this);
        return *this;
    }
    ~FolderRef() { Release(folder_); }
    void swap(FolderRef& other) noexcept { std::swap(folder_, other.folder_); }
    void reset() noexcept { FolderRef().swap(*this); }

    const ListedFolder* get() const noexcept { return folder_; }
    const ListedFolder* operator->() const noexcept { return folder_; }
    const ListedFolder& operator*() const noexcept { return *folder_; }
    explicit operator bool() const noexcept { return folder_ != nullptr; }
    friend bool operator==(const FolderRef& a, const FolderRef& b) noexcept { return a.folder_ == b.folder_; }
    friend bool operator==(const FolderRef& a, std::nullptr_t) noexcept { return a.folder_ == nullptr; }

private:
    void Hold() const noexcept;
    static void Release(ListedFolder* folder) noexcept;
    ListedFolder* folder_ = nullptr;
};

// A folder of listed paths: its parent's path followed by its own part, which ends in the
// separator ("C:\", "Games\"). Kept small: a chain thousands of folders deep holds one for
// each, on either side; its text lies in the same block of the heap, right after it (Make).
struct ListedFolder {
    FolderRef Parent;
    // The hash of its whole path (ListedPathHash), carried on from its parent's over its part,
    // so that an entry's is its folder's carried on over its name.
    uint64_t Hash = 0;
    uint32_t Length = 0;  // of its whole path
    uint32_t Depth = 0;   // folders above it
    // The holds on it (FolderRef): the walk's list is read by the threads a delete hands
    // removals to.
    mutable std::atomic<uint32_t> Holds{0};

    // A folder of `text` (its part, or its whole path where it keeps that), which nothing
    // holds yet: the text follows the record in one block.
    static ListedFolder* Make(std::string_view text);
    static void Free(ListedFolder* folder) noexcept;
    ListedFolder(const ListedFolder&) = delete;
    ListedFolder& operator=(const ListedFolder&) = delete;

    // Its part, or its whole path where it keeps that (KeepsWhole): the part is then the
    // whole path's end, and is not kept twice.
    std::string_view Text() const noexcept { return {reinterpret_cast<const char*>(this + 1), TextSize}; }
    // Every kWholeEvery-th folder down keeps its whole path, so that a path is made from at
    // most that many parts where it is made anew (WholePaths makes most from the last one,
    // and a walk through a list makes almost none anew). The paths so kept add up to
    // 1/kWholeEvery of the square of the depth.
    static constexpr size_t kWholeEvery = 2048;
    static constexpr bool KeepsWholeAt(uint32_t depth) { return depth % kWholeEvery == kWholeEvery - 1; }
    bool KeepsWhole() const { return KeepsWholeAt(Depth); }
    std::string_view Part() const {
        const std::string_view text = Text();
        return KeepsWhole() ? text.substr(text.size() - (Length - (Parent ? Parent->Length : 0))) : text;
    }

private:
    explicit ListedFolder(uint32_t textSize) : TextSize(textSize) {}
    ~ListedFolder() = default;
    uint32_t TextSize = 0;
};

inline ListedFolder* ListedFolder::Make(std::string_view text) {
    void* block = ::operator new(sizeof(ListedFolder) + text.size());
    auto* folder = new (block) ListedFolder(static_cast<uint32_t>(text.size()));
    if (!text.empty()) std::memcpy(static_cast<char*>(block) + sizeof(ListedFolder), text.data(), text.size());
    return folder;
}

inline void ListedFolder::Free(ListedFolder* folder) noexcept {
    folder->~ListedFolder();
    ::operator delete(static_cast<void*>(folder));
}

inline FolderRef FolderRef::Made(ListedFolder* folder) {
    FolderRef made;
    made.folder_ = folder;
    made.Hold();
    return made;
}

inline void FolderRef::Hold() const noexcept {
    if (folder_ != nullptr) folder_->Holds.fetch_add(1, std::memory_order_relaxed);
}

inline void FolderRef::Release(ListedFolder* folder) noexcept {
    while (folder != nullptr && folder->Holds.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        ListedFolder* parent = std::exchange(folder->Parent.folder_, nullptr);
        ListedFolder::Free(folder);
        folder = parent;
    }
}

// A hash of a whole path that is the same however the path is kept: of a folder and its name
// it is the folder's hash carried on over the name, so that a tree's entries are hashed for
// their names alone (FNV-1a, which goes a byte at a time).
inline constexpr uint64_t kPathHashStart = 14695981039346656037ull;
inline uint64_t ListedPathHash(std::string_view more, uint64_t from = kPathHashStart) {
    for (const char c : more) from = (from ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return from;
}

class ListedPath {
public:
    ListedPath() = default;
    // A whole path (a std::string, a view, a literal), kept as it is.
    template <class T>
        requires Textual<T>
    ListedPath(const T& path) : text_(path) {}  // NOLINT: a path takes its place as it is
    // The entry `name` of a folder.
    ListedPath(FolderRef folder, std::string_view name)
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
    const FolderRef& Folder() const { return folder_; }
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
    // ListedPathHash of the whole path, for its name alone where its folder is kept.
    uint64_t Hash() const { return ListedPathHash(text_.view(), folder_ ? folder_->Hash : kPathHashStart); }
    // The whole path is the folder's followed by a separator (a folder of the list is the
    // entry that names it): compared part by part where the list keeps them so.
    bool Names(const ListedFolder& folder) const;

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
    FolderRef folder_;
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
    // The deepest folder held; those above it are held through it. A list of pointers to
    // them all would cost a chain's depth again.
    FolderRef held_;
    std::string path_;  // the whole path of the deepest folder held
};

// The whole paths of a list's entries as a walk through them reads them, each made from the
// last one's: an entry in the same folder, in a folder just below it or in the one above it
// costs its name and that folder's part, not its whole path again (a chain thousands of folders deep had each
// entry's path made from its parts several times over).
class WholePaths {
public:
    // The whole path of `path`, until the next call.
    const std::string& Of(const ListedPath& path);
    // The whole path of the folder `path` lies in, without the separator that ends it (its
    // own whole path where it has no folder kept): as DirectoryOf reads a whole path.
    std::string_view FolderOf(const ListedPath& path);

private:
    std::string whole_;
    FolderRef folder_;  // the folder whole_ begins with, where one is kept
};

}  // namespace zarvik
