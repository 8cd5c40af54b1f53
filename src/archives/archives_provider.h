#pragma once
// The archive provider: reading archives into a side, showing their folders and the stack of
// nested archives. The archive requester, extraction and the image parts answer as not
// available until they are built.
#include <string>

#include "shared/command_row.h"
#include "shared/ports/archives.h"

namespace zarvik {

class ArchivesProvider final : public PendingArchives {
public:
    explicit ArchivesProvider(App& app) : PendingArchives(app, false) {}
    void ReadArchive(std::string& fileName) override;
    void DisplayArchiveInWindow(const std::string& archivePath) override;
    void CallArchiveNestingStack(int side, int operation, const std::string& extractedPath,
                                 const std::string& archiveFile, const std::string& pathInside,
                                 const std::string& archiveType) override;
};

// The command rows of the archive subsystem.
void RegisterArchiveCommands(CommandRegistry& rows);

}  // namespace zarvik
