#pragma once
// Writing extracted members below one folder and nowhere else. Every part of a path is
// opened relative to the folder's descriptor without following a symbolic link, so neither
// a hostile name nor a link that an archive made earlier (or that lay there before) can
// lead a write outside the folder.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zarvik::platform {

class ExtractionTarget {
public:
    // The folder (program form) must exist; IsOpen() says whether it could be opened.
    explicit ExtractionTarget(std::string_view windowsFolder);
    ~ExtractionTarget();
    ExtractionTarget(const ExtractionTarget&) = delete;
    ExtractionTarget& operator=(const ExtractionTarget&) = delete;

    bool IsOpen() const { return fd_ >= 0; }

    // Paths below are relative, "/" between parts, without "." or ".." parts.
    enum class Kind { Missing, File, Directory, Link, Other };
    Kind KindOf(std::string_view relative) const;

    // Makes the folder and the ones above it; false when a part is a link or a file.
    bool MakeDirectory(std::string_view relative);
    // A descriptor for writing a new file (an existing file or link at that place is removed,
    // never written through); -1 when the place cannot be reached without leaving the folder.
    int CreateFile(std::string_view relative, uint32_t mode);
    // The same where nothing lies at the place; -1 with errno EEXIST where anything does.
    int CreateNewFile(std::string_view relative, uint32_t mode);
    // Sets a written file's modification time (seconds since 1970) and closes it.
    static void FinishFile(int fd, int64_t modified);
    // Removes a file or link at the place (a half-written file, say).
    void Remove(std::string_view relative);
    // A symbolic link with the target as it stands; nothing is made when the place is taken.
    bool MakeLink(std::string_view relative, std::string_view target);
    // A copy of a file written earlier below the folder (a hard-link member).
    bool CopyWithin(std::string_view from, std::string_view to);
    // Moves everything below the folder `relative` (made by an archiver) to the same places
    // below this folder: files and links replace what lies there, folders merge, and
    // `relative` is gone afterwards. Links are moved as links, never followed.
    bool MoveTreeUp(std::string_view relative);

private:
    // The descriptor of the folder that holds the last part, made when `create`; -1 when a
    // part is missing (and not made), a link or no folder. `leaf` gets the last part.
    int OpenParent(std::string_view relative, bool create, std::string& leaf) const;
    // The members of one folder come one after another: the folder that held the last one
    // stays open, so that the next one does not open each part of its path again. The same
    // descriptor as OpenParent's, but kept by the target (callers do not close it). Its path
    // (parts each followed by "/") and descriptor; -1 when none is kept.
    int KeptFolder(std::string_view relative, bool create, std::string& leaf) const;
    void ForgetFolder() const;
    mutable std::string folder_;
    mutable int folderFd_ = -1;
    int fd_ = -1;
};

}  // namespace zarvik::platform
