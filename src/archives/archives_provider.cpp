#include "archives/archives_provider.h"

#include <array>

#include "app/app.h"
#include "archives/archive_view.h"
#include "archives/container_extraction.h"
#include "archives/read_archive.h"
#include "archives/rename_inside.h"
#include "archives/readers/iso9660.h"
#include "shared/run_flags.h"
#include "shared/stand_ins.h"

namespace zarvik {

void ArchivesProvider::ReadArchive(std::string& fileName) { zarvik::ReadArchive(app_, fileName); }

void ArchivesProvider::DisplayArchiveInWindow(const std::string& archivePath) {
    zarvik::DisplayArchiveInWindow(app_, archivePath);
}

void ArchivesProvider::ReadIsoDirectory(const std::string& imageFile, int64_t offset) {
    zarvik::ReadIsoDirectory(app_, imageFile, offset);
}

void ArchivesProvider::CallArchiveNestingStack(int side, int operation, const std::string& extractedPath,
                                               const std::string& archiveFile, const std::string& pathInside,
                                               const std::string& /*archiveType*/) {
    ArchiveNestingStack(app_, side, operation, extractedPath, archiveFile, pathInside);
}

// The archive requester's window is not there to take the values; they stay in the options.
void ArchivesProvider::SetArchiveWait(int16_t /*value*/) { NotBuiltYet(app_, "The archive requester's boxes"); }
void ArchivesProvider::SetArchiveKeypress(int16_t /*value*/) { NotBuiltYet(app_, "The archive requester's boxes"); }
void ArchivesProvider::SetArchiveForce(int16_t /*value*/) { NotBuiltYet(app_, "The archive requester's boxes"); }
void ArchivesProvider::SetArchiveOptionText(std::string_view /*text*/) {
    NotBuiltYet(app_, "The archive requester's boxes");
}
void ArchivesProvider::SelectArchiver(std::string_view /*name*/) { NotBuiltYet(app_, "The archive requester's boxes"); }

void ArchivesProvider::ExtractSelectedFromArchive(const std::string& /*base*/) {
    NotBuiltYet(app_, "Extracting archive members");
    // Nothing was extracted: the command that needs the members must not run.
    SetOperationFailed(app_, kTrue);
}
void ArchivesProvider::CollectImageSelection(const std::string& /*path*/, bool /*checkSpace*/) {
    NotBuiltYet(app_, "Image members");
}
void ArchivesProvider::RenameInsideArchive() { zarvik::RenameInsideArchive(app_); }
void ArchivesProvider::AddToArchiveOnOtherSide() { NotBuiltYet(app_, "Adding to an archive"); }
void ArchivesProvider::ExtractContainerEntries(bool clear) { zarvik::ExtractContainerEntries(app_, clear); }
void ArchivesProvider::InvokeArchiveRequester() { NotBuiltYet(app_, "*!Archive"); }
void ArchivesProvider::InternalNullifyFilesInISO() { NotBuiltYet(app_, "*!NullifyFilesInISO"); }

namespace {

using P = CommandProvider;

void ArchiveRow(App& app, int16_t /*index*/) { app.Archives->InvokeArchiveRequester(); }
constexpr std::array kRows = {
    CommandRow{.Code = 16, .Name = "*!Archive", .ExtractsMembers = true, .Provider = P::Archives,
               .Handler = ArchiveRow},
};

}  // namespace

void RegisterArchiveCommands(CommandRegistry& rows) { rows.Register(kRows); }

}  // namespace zarvik
