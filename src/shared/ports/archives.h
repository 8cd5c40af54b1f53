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
    explicit ArchivesPort(App& app, bool null = false) : Port("Archives and images", null), app_(app) {}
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
    virtual void AddToArchiveOnOtherSide() = 0;
    virtual void ExtractContainerEntries(bool clear) = 0;
    // The archive requester; runs `PresetAction` at once when it is set.
    virtual void InvokeArchiveRequester() = 0;
    virtual void InternalNullifyFilesInISO() = 0;
protected:
    App& app_;
};

// The stand-in while no archive provider is connected. Test doubles derive from it (not
// null) to keep these answers for what they leave out.
class NullArchives : public ArchivesPort {
public:
    explicit NullArchives(App& app, bool null = true) : ArchivesPort(app, null) {}
    void SetArchiveWait(int16_t /*value*/) override {}
    void SetArchiveKeypress(int16_t /*value*/) override {}
    void SetArchiveForce(int16_t /*value*/) override {}
    void SetArchiveOptionText(std::string_view /*text*/) override {}
    void SelectArchiver(std::string_view /*name*/) override {}
    void ReadArchive(std::string& /*fileName*/) override { NotConnected(app_, "Archives"); }
    void DisplayArchiveInWindow(const std::string& /*archivePath*/) override {
        NotConnected(app_, "Archive folders");
    }
    void CallArchiveNestingStack(int /*side*/, int /*operation*/, const std::string& /*extractedPath*/,
                                 const std::string& /*archiveFile*/, const std::string& /*pathInside*/,
                                 const std::string& /*archiveType*/) override {}
    void ReadIsoDirectory(const std::string& /*imageFile*/, int64_t /*offset*/) override {
        NotConnected(app_, "Image folders");
    }
    bool ExtractSelectedFromArchive(const std::string& /*base*/, bool /*direct*/) override {
        NotConnected(app_, "Extracting archive members");
        return false;
    }
    std::optional<std::vector<CopyListEntry>> CollectImageSelection(const std::string& /*path*/,
                                                                    bool /*checkSpace*/) override {
        NotConnected(app_, "Image members");
        return std::vector<CopyListEntry>{};
    }
    void RenameInsideArchive() override { NotConnected(app_, "Renaming archive members"); }
    void AddToArchiveOnOtherSide() override { NotConnected(app_, "Adding to an archive"); }
    void ExtractContainerEntries(bool /*clear*/) override { NotConnected(app_, "Container entries"); }
    void InvokeArchiveRequester() override { NotConnected(app_, "*!Archive"); }
    void InternalNullifyFilesInISO() override { NotConnected(app_, "*!NullifyFilesInISO"); }
};

}  // namespace zarvik
