#include "support/extracted_tree.h"

#include <sys/stat.h>
#include <zlib.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "support/scoped_env.h"

namespace zarvik::test {

namespace fs = std::filesystem;

namespace {

// A file larger than this (a sparse member of gigabytes) is held by its length and checksum.
constexpr off_t kLargestHeld = off_t{64} << 20;
std::string Digest(const fs::path& file, off_t size) {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> block(1 << 20);
    uLong crc = crc32(0L, Z_NULL, 0);
    while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0)
        crc = crc32(crc, reinterpret_cast<const Bytef*>(block.data()), static_cast<uInt>(in.gcount()));
    return std::to_string(size) + " bytes, CRC " + std::to_string(crc);
}

}  // namespace

namespace {

TreeNode NodeOf(const fs::path& path, const struct stat& st, time_t madeFrom) {
    TreeNode n;
    n.Mode = st.st_mode & 07777;
    n.Modified = st.st_mtime >= madeFrom ? 0 : st.st_mtime;
    if (S_ISLNK(st.st_mode)) {
        n.Kind = 'l';
        n.Mode = 0;  // a link's own mode means nothing on Linux
        n.Data = fs::read_symlink(path).string();
    } else if (S_ISDIR(st.st_mode)) {
        n.Kind = 'd';
    } else if (!S_ISREG(st.st_mode)) {
        n.Kind = 's';  // a device or pipe bsdtar makes and the program does not: never read
    } else {
        n.Kind = 'f';
        // A file its owner may not read is read as root would read it, its mode given back.
        const bool closed = (st.st_mode & S_IRUSR) == 0 && ::chmod(path.c_str(), (st.st_mode & 07777) | S_IRUSR) == 0;
        n.Data = st.st_size <= kLargestHeld ? ReadHostFile(path) : Digest(path, st.st_size);
        if (closed) ::chmod(path.c_str(), st.st_mode & 07777);
    }
    return n;
}

// The entries below `folder` into `out`. A folder whose mode keeps its owner out (0644, 0000)
// is opened to him while it is read and given its mode back (which leaves its time as it
// was), so that an ordinary user reads what root would.
void ReadBelow(const fs::path& root, const fs::path& folder, time_t madeFrom, Tree& out) {
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const fs::path path = it->path();
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) continue;
        // Lexically: a link must not be named by the path it points to.
        out[path.lexically_relative(root).string()] = NodeOf(path, st, madeFrom);
        if (!S_ISDIR(st.st_mode)) continue;
        const bool closed = (st.st_mode & (S_IRUSR | S_IXUSR)) != (S_IRUSR | S_IXUSR);
        if (closed && ::chmod(path.c_str(), (st.st_mode & 07777) | S_IRUSR | S_IXUSR) != 0) continue;
        ReadBelow(root, path, madeFrom, out);
        if (closed) ::chmod(path.c_str(), st.st_mode & 07777);
    }
}

}  // namespace

Tree TreeBelow(const fs::path& root, time_t madeFrom) {
    Tree out;
    if (fs::exists(root)) ReadBelow(root, root, madeFrom, out);
    return out;
}

void Unlock(const fs::path& root) {
    if (fs::exists(root)) Shell("chmod -R u+rwx '" + root.string() + "' 2>/dev/null");
}

std::string Describe(const TreeNode& n) {
    std::ostringstream s;
    s << n.Kind << " " << std::oct << n.Mode << std::dec << " t=" << n.Modified;
    if (n.Kind == 'f') s << " " << n.Data.size() << " bytes";
    if (n.Kind == 'l') s << " -> " << n.Data;
    return s.str();
}

std::string Differences(const Tree& program, const Tree& reference, const std::string& referenceName) {
    std::string out;
    for (const auto& [name, node] : reference) {
        const auto there = program.find(name);
        TreeNode kept = there != program.end() ? there->second : TreeNode{};
        if (node.Kind == 'd' && node.Modified == 0) kept.Modified = 0;
        if (there == program.end())
            out += "  missing " + name + " (" + Describe(node) + ")\n";
        else if (!(kept == node))
            out += "  " + name + ": " + Describe(there->second) + ", " + referenceName + " " + Describe(node) + "\n";
    }
    for (const auto& [name, node] : program)
        if (!reference.contains(name)) out += "  extra " + name + " (" + Describe(node) + ")\n";
    return out;
}

std::multiset<std::string> Contents(const Tree& t) {
    std::multiset<std::string> out;
    for (const auto& [name, node] : t)
        if (node.Kind == 'f') out.insert(node.Data);
    return out;
}

std::string FoldersWiderThan(const fs::path& root, unsigned mode) {
    std::string wider;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(root, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & 077 & ~mode) != 0)
            wider += it->path().string() + " " + std::to_string(st.st_mode & 07777) + "\n";
    }
    return wider;
}

}  // namespace zarvik::test
