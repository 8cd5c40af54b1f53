#pragma once
// The null providers: each answers as if its provider were missing. An action the user asked
// for says in the status line that the provider is not connected and writes the debug log; a
// step of a larger action is left out and a question gets the neutral answer (nothing found,
// nothing chosen). The program itself always runs with every provider connected; these are
// for a test that looks at what happens without one, and test doubles derive from some of
// them to keep these answers for what they leave out.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/app.h"
#include "fileops/progress_window.h"

namespace zarvik::test {

// "<what>: <provider> is not connected" in the status line, and the debug log.
void NotConnected(App& app, const Port& provider, std::string_view what);

// Every file passes, nothing is counted.
class NullFileOperations : public FileOperationsPort {
public:
    explicit NullFileOperations(App& app) : FileOperationsPort(app) {}
    bool MemberMatchesFilter(std::string_view /*name*/, double /*size*/, std::string_view /*filter*/) override {
        return true;
    }
    bool MatchesFilter(std::string_view /*path*/, std::string_view /*filter*/, int /*prefix*/) override {
        return true;
    }
    double CountDirectory(std::string_view /*path*/, int32_t /*row*/) override { return 0; }
    bool ProgressWindowBuilt() const override { return false; }
    void CountClustersNeeded(std::span<const CopyListEntry> /*entries*/) override {}
    // Nothing runs: the entries come back as they were given.
    OperationOutcome RunOperation(FileOperation operation) override {
        NotConnected(app_, *this, "File operations");
        return {.Failed = true, .Entries = std::move(operation.RunningCopyList)};
    }
    void ShowOperationErrors(OperationOutcome& /*outcome*/) override {}
    void InternalCompare() override { NotConnected(app_, *this, "*!Compare"); }
    void InternalRename() override { NotConnected(app_, *this, "*!Rename"); }
    void InternalCopy() override { NotConnected(app_, *this, "*!Copy"); }
    void InternalMove() override { NotConnected(app_, *this, "*!Move"); }
    // Writes over nothing: an existing file is kept (4, as Cancel).
    int16_t CheckOverwrite(std::string_view path) override;
    // Deletes nothing.
    int16_t KillFile(std::string& path) override;
};

class NullArchives : public ArchivesPort {
public:
    explicit NullArchives(App& app) : ArchivesPort(app) {}
    void SetArchiveWait(int16_t /*value*/) override {}
    void SetArchiveKeypress(int16_t /*value*/) override {}
    void SetArchiveForce(int16_t /*value*/) override {}
    void SetArchiveOptionText(std::string_view /*text*/) override {}
    void SelectArchiver(std::string_view /*name*/) override {}
    void ReadArchive(std::string& /*fileName*/) override { NotConnected(app_, *this, "Archives"); }
    void DisplayArchiveInWindow(const std::string& /*archivePath*/) override {
        NotConnected(app_, *this, "Archive folders");
    }
    void CallArchiveNestingStack(int /*side*/, int /*operation*/, const std::string& /*extractedPath*/,
                                 const std::string& /*archiveFile*/, const std::string& /*pathInside*/,
                                 const std::string& /*archiveType*/) override {}
    void ReadIsoDirectory(const std::string& /*imageFile*/, int64_t /*offset*/) override {
        NotConnected(app_, *this, "Image folders");
    }
    bool ExtractSelectedFromArchive(const std::string& /*base*/, bool /*direct*/) override {
        NotConnected(app_, *this, "Extracting archive members");
        return false;
    }
    std::optional<std::vector<CopyListEntry>> CollectImageSelection(const std::string& /*path*/,
                                                                    bool /*checkSpace*/) override {
        NotConnected(app_, *this, "Image members");
        return std::vector<CopyListEntry>{};
    }
    void RenameInsideArchive() override { NotConnected(app_, *this, "Renaming archive members"); }
    void AddToArchiveOnOtherSide() override { NotConnected(app_, *this, "Adding to an archive"); }
    void ExtractContainerEntries(bool /*clear*/) override { NotConnected(app_, *this, "Container entries"); }
    void InvokeArchiveRequester() override { NotConnected(app_, *this, "*!Archive"); }
    void InternalNullifyFilesInISO() override { NotConnected(app_, *this, "*!NullifyFilesInISO"); }
};

class NullRequesterDialogs : public RequesterDialogsPort {
public:
    explicit NullRequesterDialogs(App& app) : RequesterDialogsPort(app) {}
    void PlaceEmbeddedRequester(int /*cell*/, double /*left*/, double /*top*/, double /*width*/,
                                double /*height*/) override {}
    void ShowRequesterDesign() override { NotConnected(app_, *this, "*!RequesterDesign"); }
    void RunRequester(int16_t /*button*/) override { NotConnected(app_, *this, "*!Requester"); }
};

// A progress window that says it is not connected and runs nothing. The operation says so
// (`NotRun`), so that the starter reads the windows again instead of taking rows out.
class NullProgressWindow final : public ProgressWindow {
public:
    explicit NullProgressWindow(App& app) : app_(app) {}
    bool Built() const override { return false; }
    void Show(std::shared_ptr<FileOperation> operation, OperationEnded ended) override;

private:
    App& app_;
};

}  // namespace zarvik::test
