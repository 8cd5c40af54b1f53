#pragma once
#include <cstddef>
#include <filesystem>
#include <string>

namespace zarvik::test {

// A fresh directory below the host's temporary directory, removed with everything in it
// when the object goes out of scope.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }

    // Writes a file below the directory (parents made as needed) and returns its path.
    std::filesystem::path write(const std::string& relative, const std::string& content = {}) const;
    std::filesystem::path mkdir(const std::string& relative) const;

private:
    std::filesystem::path path_;
};

// How many descriptors the process holds open now.
size_t OpenDescriptors();

// A chain of `depth` folders below `top` (made as needed), each named `name` and holding the next; its deepest.
// With `file`, each folder of the chain also holds a file of that name whose text is its depth
// (1 for the first folder). Made from each folder's descriptor, so a deep chain is made fast.
std::filesystem::path MakeFolderChain(const std::filesystem::path& top, const std::string& name, size_t depth,
                                      const std::string& file = {});
// How many folders of a chain hold the file `file` with their depth as its text, counted from
// the top down to the first that does not.
size_t FilesInChain(const std::filesystem::path& top, const std::string& name, const std::string& file);
// How many folders of such a chain stand below `top`.
size_t FolderChainDepth(const std::filesystem::path& top, const std::string& name);
// Removes such a chain below `top` with everything in its folders, one folder at a time from
// its top: a walk down a chain of a thousand folders would hold a descriptor for each.
void RemoveFolderChain(const std::filesystem::path& top, const std::string& name);

}  // namespace zarvik::test
