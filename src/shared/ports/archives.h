#pragma once
// Archives and disc images shown as directories, the archive requester and archive commands.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fileops/fileops_state.h"
#include "shared/ports/port.h"

namespace zarvik {

class ArchivesPort : public Port {
public:
    explicit ArchivesPort(App& app) : Port("Archives and images"), app_(app) {}
    // The archive requester's boxes `CheckWait`, `CheckKey`, `CheckForce`, `TextAH` and `ComboArchiver` (whose click runs).
    virtual void SetArchiveWait(int16_t value) = 0;
    virtual void SetArchiveKeypress(int16_t value) = 0;
    virtual void SetArchiveForce(int16_t value) = 0;
    virtual void SetArchiveOptionText(std::string_view text) = 0;
    virtual void SelectArchiver(std::string_view name) = 0;
    // Reads an archive or image file (a name in the active side's directory, or a full
    // path, which may be put in its place) into the active side's listing.
    virtual void ReadArchive(std::string& fileName) = 0;
    // Shows the folder of the active side's archive or image listing.
    virtual void DisplayArchiveInWindow(const std::string& archivePath) = 0;
    // The side's stack of nested archives: 1 push, 2 fill the top level, 3 pop back to the
    // outer archive, 4 clear; the texts are used by 2 only.
    virtual void CallArchiveNestingStack(int side, int operation, const std::string& extractedPath,
                                         const std::string& archiveFile, const std::string& pathInside,
                                         const std::string& archiveType) = 0;
    // ISO and FCD images: the directory at the byte offset of the image file into the active
    // side's listing, in the layout found when the image was opened.
    virtual void ReadIsoDirectory(const std::string& imageFile, int64_t offset) = 0;
    // Extracts the selected members below base and points the side at the copy; `direct`:
    // base is the destination itself. False, the side's path kept, when there is nothing to
    // work on.
    virtual bool ExtractSelectedFromArchive(const std::string& base, bool direct) = 0;
    // The selection of an image listing as a work list against the path; nothing when the
    // user stopped it (or, with `checkSpace`, declined for want of room).
    virtual std::optional<std::vector<CopyListEntry>> CollectImageSelection(const std::string& path,
                                                                            bool checkSpace) = 0;
    virtual void RenameInsideArchive() = 0;
    // Adds the selection to the archive shown on the other side, or says why it cannot.
    virtual void AddToArchiveOnOtherSide() = 0;
    virtual void ExtractContainerEntries(bool clear) = 0;
    // The archive requester; runs `PresetAction` at once when it is set.
    virtual void InvokeArchiveRequester() = 0;
    virtual void InternalNullifyFilesInISO() = 0;
protected:
    App& app_;
};

}  // namespace zarvik
