#pragma once
// Archives and disc images shown as directories, the archive requester and archive commands.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/ports/port.h"

namespace zarvik {

class ArchivesPort : public Port {
public:
    explicit ArchivesPort(App& app, bool null = true) : Port("Archives and images", null), app_(app) {}
    // The archive requester's boxes `CheckWait`, `CheckKey`, `CheckForce`, `TextAH` and `ComboArchiver` (whose click runs).
    virtual void SetArchiveWait(int16_t /*value*/) {}
    virtual void SetArchiveKeypress(int16_t /*value*/) {}
    virtual void SetArchiveForce(int16_t /*value*/) {}
    virtual void SetArchiveOptionText(std::string_view /*text*/) {}
    virtual void SelectArchiver(std::string_view /*name*/) {}
    // Shows the folder of the active side's archive or image listing.
    virtual void DisplayArchiveInWindow(const std::string& /*archivePath*/) {
        NotAvailable(app_, "Archive folders");
    }
    // ISO and FCD images: the directory of a member into the active side's listing.
    virtual void ReadImageDirectory(const std::string& /*memberName*/) {
        NotAvailable(app_, "Image folders");
    }
    // Extracts the selected members below base and points the side at the copy (the former path in `SavedPath`).
    virtual void ExtractSelectedFromArchive(const std::string& /*base*/) {
        NotAvailable(app_, "Extracting archive members");
    }
    // Puts the selection of an image listing into the work list against the path.
    virtual void CollectImageSelection(const std::string& /*path*/, bool /*checkSpace*/) {
        NotAvailable(app_, "Image members");
    }
    virtual void RenameInsideArchive() {
        NotAvailable(app_, "Renaming archive members");
    }
    virtual void AddToArchiveOnOtherSide() {
        NotAvailable(app_, "Adding to an archive");
    }
    virtual void ExtractContainerEntries(bool /*clear*/) {
        NotAvailable(app_, "Container entries");
    }
    // The archive requester; runs `PresetAction` at once when it is set.
    virtual void InvokeArchiveRequester() {
        NotAvailable(app_, "*!Archive");
    }
    virtual void InternalNullifyFilesInISO() {
        NotAvailable(app_, "*!NullifyFilesInISO");
    }
protected:
    App& app_;
};

}  // namespace zarvik
