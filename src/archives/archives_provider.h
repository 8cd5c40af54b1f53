#pragma once
// The archive provider: reading archives and images into a side, showing their folders and
// the stack of nested archives, extracting members, the archive requester and adding to an
// archive. The changes inside images are rows of the stand-in ledger until they are built.
#include <memory>
#include <string>

#include "shared/command_row.h"
#include "shared/ports/archives.h"

namespace zarvik {

class FormArchive;

class ArchivesProvider final : public ArchivesPort {
public:
    explicit ArchivesProvider(App& app);
    ~ArchivesProvider() override;
    void SetArchiveWait(int16_t value) override;
    void SetArchiveKeypress(int16_t value) override;
    void SetArchiveForce(int16_t value) override;
    void SetArchiveOptionText(std::string_view text) override;
    void SelectArchiver(std::string_view name) override;
    void ReadArchive(std::string& fileName) override;
    void DisplayArchiveInWindow(const std::string& archivePath) override;
    void CallArchiveNestingStack(int side, int operation, const std::string& extractedPath,
                                 const std::string& archiveFile, const std::string& pathInside,
                                 const std::string& archiveType) override;
    void ReadIsoDirectory(const std::string& imageFile, int64_t offset) override;
    bool ExtractSelectedFromArchive(const std::string& base, bool direct) override;
    std::optional<std::vector<CopyListEntry>> CollectImageSelection(const std::string& path, bool checkSpace) override;
    void RenameInsideArchive() override;
    void AddToArchiveOnOtherSide() override;
    void ExtractContainerEntries(bool clear) override;
    void InvokeArchiveRequester() override;
    void InternalNullifyFilesInISO() override;

    // The archive requester, made on first use; nullptr without a window system.
    FormArchive* Requester();

private:
    std::unique_ptr<FormArchive> requester_;
};

// The command rows of the archive subsystem.
void RegisterArchiveCommands(CommandRegistry& rows);

}  // namespace zarvik
