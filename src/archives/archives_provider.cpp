#include "archives/archives_provider.h"

#include <array>

#include "app/app.h"
#include "archives/archive_view.h"
#include "archives/image_commands.h"
#include "archives/image_members.h"
#include "archives/read_archive.h"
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
void ArchivesProvider::CollectImageSelection(const std::string& path, bool checkSpace) {
    zarvik::CollectImageSelection(app_, path, checkSpace);
}
void ArchivesProvider::RenameInsideArchive() { NotBuiltYet(app_, "Renaming archive members"); }
void ArchivesProvider::AddToArchiveOnOtherSide() { NotBuiltYet(app_, "Adding to an archive"); }
void ArchivesProvider::ExtractContainerEntries(bool /*clear*/) { NotBuiltYet(app_, "Container entries"); }
void ArchivesProvider::InvokeArchiveRequester() { NotBuiltYet(app_, "*!Archive"); }
void ArchivesProvider::InternalNullifyFilesInISO() { zarvik::InternalNullifyFilesInISO(app_); }

namespace {

using G = CommandGuard;
using P = CommandProvider;

void ArchiveRow(App& app, int16_t /*index*/) { app.Archives->InvokeArchiveRequester(); }
void CopyToISORow(App& app, int16_t /*index*/) { CopyToISOCommand(app); }
template <char Target>
void ConvertISOFCDRow(App& app, int16_t /*index*/) {
    ConvertISOFCDCommand(app, Target == 'f' ? ".fcd" : ".iso");
}
template <char Target>
void ConvertISONRGRow(App& app, int16_t /*index*/) {
    ConvertISONRGCommand(app, Target == 'n' ? ".nrg" : ".iso");
}

constexpr std::array kRows = {
    CommandRow{.Code = 16, .Name = "*!Archive", .ExtractsMembers = true, .Provider = P::Archives,
               .Handler = ArchiveRow},
    CommandRow{.Code = 52, .Name = "*!FCD2ISO", .Guard = G::NeitherSide, .Provider = P::Archives,
               .Handler = ConvertISOFCDRow<'i'>},
    CommandRow{.Code = 53, .Name = "*!ISO2FCD", .Guard = G::NeitherSide, .Provider = P::Archives,
               .Handler = ConvertISOFCDRow<'f'>},
    CommandRow{.Code = 85, .Name = "*!!CopyToISO", .Provider = P::Archives, .Handler = CopyToISORow},
    CommandRow{.Code = 124, .Name = "*!ConvertNeroNRG2ISO", .Guard = G::NeitherSide, .Provider = P::Archives,
               .Handler = ConvertISONRGRow<'i'>},
    CommandRow{.Code = 125, .Name = "*!ConvertISO2NeroNRG", .Guard = G::NeitherSide, .Provider = P::Archives,
               .Handler = ConvertISONRGRow<'n'>},
};

}  // namespace

void RegisterArchiveCommands(CommandRegistry& rows) { rows.Register(kRows); }

}  // namespace zarvik
