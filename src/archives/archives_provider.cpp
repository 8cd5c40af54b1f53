#include "archives/archives_provider.h"

#include <array>

#include "app/app.h"
#include "archives/archive_view.h"
#include "archives/read_archive.h"

namespace zarvik {

void ArchivesProvider::ReadArchive(std::string& fileName) { zarvik::ReadArchive(app_, fileName); }

void ArchivesProvider::DisplayArchiveInWindow(const std::string& archivePath) {
    zarvik::DisplayArchiveInWindow(app_, archivePath);
}

void ArchivesProvider::CallArchiveNestingStack(int side, int operation, const std::string& extractedPath,
                                               const std::string& archiveFile, const std::string& pathInside,
                                               const std::string& /*archiveType*/) {
    ArchiveNestingStack(app_, side, operation, extractedPath, archiveFile, pathInside);
}

namespace {

using P = CommandProvider;
using G = CommandGuard;

void ArchiveRow(App& app, int16_t /*index*/) { app.Archives->InvokeArchiveRequester(); }
// The image conversions, copying into images and the export come with their own parts.
void Fcd2IsoRow(App& app, int16_t /*index*/) { ShowNotAvailable(app, "*!FCD2ISO"); }
void Iso2FcdRow(App& app, int16_t /*index*/) { ShowNotAvailable(app, "*!ISO2FCD"); }
void CopyToIsoRow(App& app, int16_t /*index*/) { ShowNotAvailable(app, "*!!CopyToISO"); }
void NrgToIsoRow(App& app, int16_t /*index*/) { ShowNotAvailable(app, "*!ConvertNeroNRG2ISO"); }
void IsoToNrgRow(App& app, int16_t /*index*/) { ShowNotAvailable(app, "*!ConvertISO2NeroNRG"); }
void ExportRow(App& app, int16_t /*index*/) { ShowNotAvailable(app, "*!ExportArchiveContents"); }

constexpr std::array kRows = {
    CommandRow{.Code = 16, .Name = "*!Archive", .ExtractsMembers = true, .Provider = P::Archives,
               .Handler = ArchiveRow},
    // `ConvertISOFCDCommand` with the target extension ".iso" or ".fcd".
    CommandRow{.Code = 52, .Name = "*!FCD2ISO", .Guard = G::NeitherSide, .Provider = P::Archives,
               .Handler = Fcd2IsoRow},
    CommandRow{.Code = 53, .Name = "*!ISO2FCD", .Guard = G::NeitherSide, .Provider = P::Archives,
               .Handler = Iso2FcdRow},
    CommandRow{.Code = 85, .Name = "*!!CopyToISO", .Provider = P::Archives, .Handler = CopyToIsoRow},
    // `ConvertISONRGCommand` with the target extension ".iso" or ".nrg".
    CommandRow{.Code = 124, .Name = "*!ConvertNeroNRG2ISO", .Guard = G::NeitherSide, .Provider = P::Archives,
               .Handler = NrgToIsoRow},
    CommandRow{.Code = 125, .Name = "*!ConvertISO2NeroNRG", .Guard = G::NeitherSide, .Provider = P::Archives,
               .Handler = IsoToNrgRow},
    CommandRow{.Code = 131, .Name = "*!ExportArchiveContents", .Provider = P::Archives, .Handler = ExportRow},
};

}  // namespace

void RegisterArchiveCommands(CommandRegistry& rows) { rows.Register(kRows); }

}  // namespace zarvik
