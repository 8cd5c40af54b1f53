/*
 * Gives tests scratch folders on the real file system, and makes, measures and removes chains of
 * nested folders. A TempDir owns one folder for its lifetime, and its other methods put files and
 * folders below it. The chain functions share no state in memory, only the layout on disk:
 * MakeFolderChain can leave a file with its depth in each folder, and ChainDepth later counts the
 * folders, with HoldsItsDepth reading those files back where they matter.
 */
#include "support/temp_dir.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <system_error>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zarvik::test {

size_t OpenDescriptors() {
    size_t n = 0;
    // The descriptor that lists the folder is counted too, in every call alike, so compare two
    // counts and don't read one alone.
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

TempDir::TempDir() {
    // mkdtemp overwrites the six X's in place, so it needs a writable buffer, and `path_` is taken
    // only afterwards.
    std::string templ = (std::filesystem::temp_directory_path() / "zarvik-test-XXXXXX").string();
    if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
    path_ = templ;
}

TempDir::~TempDir() {
    std::error_code ec;
    // Tests may have taken write permission away; give it back so the tree can go.
    for (auto it = std::filesystem::recursive_directory_iterator(
             path_, std::filesystem::directory_options::skip_permission_denied, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        // Comes before the increment that would enter this entry, so a locked folder is opened up
        // before the walk goes down into it.
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    }
    std::filesystem::remove_all(path_, ec);
}

// `relative` must not be absolute, or the join would drop `path_`. The stream closes on return, so
// the caller finds the content on disk.
std::filesystem::path TempDir::write(const std::string& relative, const std::string& content) const {
    auto p = path_ / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << content;
    return p;
}

std::filesystem::path TempDir::mkdir(const std::string& relative) const {
    auto p = path_ / relative;
    std::filesystem::create_directories(p);
    return p;
}

// Both walk the chain by descriptors, one folder at a time: a path of a thousand folders is
// taken apart again for every look by it.
std::filesystem::path MakeFolderChain(const std::filesystem::path& top, const std::string& name, size_t depth,
                                      const std::string& file) {
    std::filesystem::create_directories(top);
    int at = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::string deepest = top.string();
    for (size_t i = 0; i < depth && at >= 0; ++i) {
        // Fails on a folder that already exists, so the chain must be new below `top`.
        if (::mkdirat(at, name.c_str(), 0777) != 0) throw std::runtime_error("mkdirat failed");
        // Opened relative to `at`, which can therefore be closed only after this; no more than two
        // folders are open at once.
        const int next = ::openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(at);
        at = next;
        deepest += "/" + name;
        if (!file.empty() && at >= 0) {
            const int f = ::openat(at, file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            // `i` starts at 0, so the first folder's file holds "1" and the twelfth's "12", with
            // no newline.
            const std::string text = std::to_string(i + 1);
            const bool written = f >= 0 && ::write(f, text.data(), text.size()) == static_cast<ssize_t>(text.size());
            if (f >= 0) ::close(f);
            if (!written) throw std::runtime_error("a file of the chain cannot be written");
        }
    }
    if (at < 0) throw std::runtime_error("a folder of the chain cannot be opened");
    ::close(at);
    return deepest;
}

namespace {

// How many folders of a chain stand below `top`, counted down to the first that is missing or
// that `holds` refuses.
size_t ChainDepth(const std::filesystem::path& top, const std::string& name, bool (*holds)(int, size_t, const std::string&),
                  const std::string& file) {
    size_t depth = 0;
    int at = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (at >= 0) {
        const int next = ::openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(at);
        at = next;
        if (at < 0) break;
        // This folder is not counted yet, hence `depth + 1`. If the third folder is refused, the
        // result is 2.
        if (holds != nullptr && !holds(at, depth + 1, file)) {
            ::close(at);
            break;
        }
        ++depth;
    }
    return depth;
}

// The whole text must match: at depth 3 "3" passes, but "03" or "3" with a newline does not. A
// missing or empty file fails too. `folder` stays open for the caller to close.
bool HoldsItsDepth(int folder, size_t depth, const std::string& file) {
    char text[32] = {};
    const int f = ::openat(folder, file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    const ssize_t got = f >= 0 ? ::read(f, text, sizeof text - 1) : -1;
    if (f >= 0) ::close(f);
    return got > 0 && std::string(text, static_cast<size_t>(got)) == std::to_string(depth);
}

}  // namespace

size_t FolderChainDepth(const std::filesystem::path& top, const std::string& name) {
    return ChainDepth(top, name, nullptr, {});
}

size_t FilesInChain(const std::filesystem::path& top, const std::string& name, const std::string& file) {
    return ChainDepth(top, name, HoldsItsDepth, file);
}

void RemoveFolderChain(const std::filesystem::path& top, const std::string& name) {
    const std::filesystem::path first = top / name;
    const std::filesystem::path rest = top / (name + ".rest");
    // With a/a/a, the inner a/a moves to a.rest, the outer folder goes with its files, and a.rest
    // becomes a again, one folder shorter. The `.rest` name must be free in `top`.
    while (std::filesystem::exists(first)) {
        if (std::filesystem::exists(first / name)) std::filesystem::rename(first / name, rest);
        std::filesystem::remove_all(first);
        if (std::filesystem::exists(rest)) std::filesystem::rename(rest, first);
    }
}

}  // namespace zarvik::test
