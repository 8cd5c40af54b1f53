/*
 * Connects the archive port and the command table to the functions that do the work: many methods
 * only add the app, and where needed the requester, and pass the call on. The one state held here
 * is the requester form, which the option setters, the requester command and adding to an archive
 * share, so options set earlier are on the form when it is invoked. Adding runs the requester,
 * reads the target archive again and compares its listing with what was to be added. The table
 * near the end binds command codes to small handlers, which reach the workers directly or through
 * app.Archives.
 */
#include "archives/archives_provider.h"

#include <array>
#include <utility>

#include "app/app.h"
#include "archives/added_members.h"
#include "archives/archive_view.h"
#include "archives/container_extraction.h"
#include "archives/export_listing.h"
#include "archives/extract_members.h"
#include "archives/form_archive.h"
#include "archives/image_commands.h"
#include "archives/image_members.h"
#include "archives/read_archive.h"
#include "archives/rename_inside.h"
#include "archives/readers/iso9660.h"
#include "archives/readers/registry.h"
#include "dirwindows/buffer_ring.h"
#include "dirwindows/listing_access.h"
#include "shared/batch_end.h"
#include "shared/requester_api.h"
#include "shared/run_flags.h"
#include "shared/settings_file.h"
#include "shared/stand_ins.h"
#include "shared/window_services.h"
#include "ui/text_util.h"

namespace zarvik {

namespace {

// Numbers of texts looked up through app_.Language.Text.
constexpr int kTextNoAddToSubfolder = 474;
constexpr int kTextNotHeld = 655;
constexpr int kTextNoAddToKind = 656;

// The kinds of archive a copy adds files to, as the listing names them.
std::string KindsThatTakeFiles() {
    std::string kinds;
    // The separator is added only once the string holds something, so two matching formats X and Y
    // give "X, Y", one gives just its name and none gives "".
    for (const ArchiveFormat* f : ArchiveFormats())
        if (f->CopyOnto == CopyOntoListing::AddToArchive) kinds += (kinds.empty() ? "" : ", ") + std::string(f->Name);
    return kinds;
}

// The comparison is exact, case included. The position found is also used as the list index of
// ComboArchiver, so kArchiverNames must keep the order of that list; -1 means an unknown name.
int ArchiverIndex(std::string_view name) {
    for (size_t i = 0; i < std::size(kArchiverNames); ++i)
        if (kArchiverNames[i] == name) return static_cast<int>(i);
    return -1;
}

}  // namespace

ArchivesProvider::ArchivesProvider(App& app) : ArchivesPort(app) {}
// Defined here and not in the header because the header only declares FormArchive, and unique_ptr
// needs the complete type to delete it.
ArchivesProvider::~ArchivesProvider() = default;

// Without a window system nothing is stored, so a later call tries again. Once made, the form is
// kept and LoadForm is not repeated; callers must be ready for nullptr.
FormArchive* ArchivesProvider::Requester() {
    if (!requester_ && app_.Windows != nullptr) {
        requester_ = std::make_unique<FormArchive>(app_, *app_.Windows);
        requester_->LoadForm();
    }
    return requester_.get();
}

// The zarvik:: is needed here and in the methods like it: the member of the same name hides the
// free function.
void ArchivesProvider::ReadArchive(std::string& fileName) { zarvik::ReadArchive(app_, fileName); }

void ArchivesProvider::DisplayArchiveInWindow(const std::string& archivePath) {
    zarvik::DisplayArchiveInWindow(app_, archivePath);
}

void ArchivesProvider::ReadIsoDirectory(const std::string& imageFile, int64_t offset) {
    zarvik::ReadIsoDirectory(app_, imageFile, offset);
}

// The archive type is accepted because the port's signature has it, but it is not passed on.
void ArchivesProvider::CallArchiveNestingStack(int side, int operation, const std::string& extractedPath,
                                               const std::string& archiveFile, const std::string& pathInside,
                                               const std::string& /*archiveType*/) {
    ArchiveNestingStack(app_, side, operation, extractedPath, archiveFile, pathInside);
}

// Any nonzero value ticks the box, so -1 is stored as 1. Without a requester the call does
// nothing, as in the other setters.
void ArchivesProvider::SetArchiveWait(int16_t value) {
    if (FormArchive* f = Requester()) f->CheckWait.SetValue(value != 0 ? 1 : 0);
}
void ArchivesProvider::SetArchiveKeypress(int16_t value) {
    if (FormArchive* f = Requester()) f->CheckKey.SetValue(value != 0 ? 1 : 0);
}
void ArchivesProvider::SetArchiveForce(int16_t value) {
    if (FormArchive* f = Requester()) f->CheckForce.SetValue(value != 0 ? 1 : 0);
}
void ArchivesProvider::SetArchiveOptionText(std::string_view text) {
    if (FormArchive* f = Requester()) f->TextAH.SetText(text);
}
void ArchivesProvider::SelectArchiver(std::string_view name) {
    FormArchive* f = Requester();
    // An unknown name leaves the archiver chosen before as it is.
    if (const int index = ArchiverIndex(name); f != nullptr && index >= 0) f->ComboArchiver.SetListIndex(index);
}

bool ArchivesProvider::ExtractSelectedFromArchive(const std::string& base, bool direct) {
    return zarvik::ExtractSelectedFromArchive(app_, base, direct);
}
std::optional<std::vector<CopyListEntry>> ArchivesProvider::CollectImageSelection(const std::string& path,
                                                                                  bool checkSpace) {
    return zarvik::CollectImageSelection(app_, path, checkSpace);
}
void ArchivesProvider::RenameInsideArchive() { zarvik::RenameInsideArchive(app_); }
void ArchivesProvider::AddToArchiveOnOtherSide() {
    const int active = app_.ActiveSide;
    // The sides are numbered 0 and 1, so this yields the opposite one.
    const int other = 1 - active;
    // A reference, not a copy: after the archive is read again below, target shows the new
    // listing, and its ArchiveLast is the one the check for missing members needs.
    const ArchiveListing& target = app_.ArchiveListings[static_cast<size_t>(other)];
    if (FormatOf(target.ArchiveType).CopyOnto != CopyOntoListing::AddToArchive) {
        MessageBox(app_, ui::ControlPictures(target.ArchiveFile) + " (" + target.ArchiveType + ")\r" +
                             app_.Language.Text(kTextNoAddToKind) + "\r" + KindsThatTakeFiles());
        return;
    }
    // Files are added only while the other side shows the root of its archive.
    if (!target.ArchivePath.empty()) {
        MessageBox(app_, app_.Language.Text(kTextNoAddToSubfolder));
        return;
    }
    if (RefusedForInnerArchive(app_, other)) return;
    FormArchive* form = Requester();
    if (form == nullptr) return;
    SetRequestText(app_, target.ArchiveFile);
    // Emptied first, so that a record left by an earlier run is not taken for the result of this
    // one.
    form->LastAdd.reset();
    zarvik::InvokeArchiveRequester(app_, *form, true);
    // No packer ran (none was found, or nothing was left to add): the archive and the
    // selection are as they were.
    if (!form->LastAdd) return;
    // Takes the record out and leaves LastAdd empty, so the form does not keep a finished add.
    const ArchiveAdd added = *std::exchange(form->LastAdd, std::nullopt);
    // The other side shows the archive again, with what the archiver added.
    SetActiveSide(app_, other);
    // ReadArchive takes the name by non-const reference, so it gets a copy and not the listing's
    // own field.
    std::string file = target.ArchiveFile;
    zarvik::ReadArchive(app_, file);
    SetArchivePath(app_, other, "");
    if (app_.Sides[static_cast<size_t>(other)].DirType == kDirTypeArchive)
        zarvik::DisplayArchiveInWindow(app_, "");
    else
        DirBufferChange(app_);
    // The calls above that name no side needed the other side active; the user's side comes back
    // before any message is shown.
    SetActiveSide(app_, active);
    // The packer's exit says little (a missing switch, a name it did not take): what the
    // archive now lists is what was added. What it lacks is named, and the selection stays
    // for another try.
    const std::vector<std::string> missing =
        MembersNotHeld(app_.ArchiveEntries[static_cast<size_t>(other)], target.ArchiveLast,
                       MembersToAdd(added.SourceDir, added.Jobs, added.Deep));
    if (!missing.empty()) {
        std::string text = target.ArchiveFile + "\r" + app_.Language.Text(kTextNotHeld);
        AppendNamedMembers(app_, text, missing);
        // The packer's end is added only when it failed; members can be missing after a normal end
        // too, and then their names stand alone.
        if (added.End.Failed()) text += "\r" + PrintedWithoutWindow(added.End, added.Packer);
        MessageBox(app_, text);
        return;
    }
    const SideState& s = app_.Sides[static_cast<size_t>(active)];
    // Reached only when no member is missing. The upper bound is held at 0, so a LastEntry of -1
    // gives the range 0 to 0 and not one that ends before it starts.
    SetEntriesSelected(app_, active, 0, std::max(s.LastEntry, 0), kFalse);
    MarkSelectionChanged(app_);
    // A packer that failed may have left the archive other than it was in ways the listing
    // does not show (a member it replaced, a part it did not write): its end is told.
    if (added.End.Failed())
        MessageBox(app_, ui::ControlPictures(target.ArchiveFile) + "\rThe archive holds every file as it was added, but:\r" +
                             PrintedWithoutWindow(added.End, added.Packer));
}
void ArchivesProvider::ExtractContainerEntries(bool clear) { zarvik::ExtractContainerEntries(app_, clear); }
// Passes false where AddToArchiveOnOtherSide passes true, and does not look at LastAdd afterwards.
void ArchivesProvider::InvokeArchiveRequester() {
    if (FormArchive* form = Requester()) zarvik::InvokeArchiveRequester(app_, *form, false);
}
void ArchivesProvider::InternalNullifyFilesInISO() { zarvik::InternalNullifyFilesInISO(app_); }

namespace {

using G = CommandGuard;
using P = CommandProvider;

void ArchiveRow(App& app, int16_t /*index*/) { app.Archives->InvokeArchiveRequester(); }
void ExportRow(App& app, int16_t /*index*/) { ExportArchiveContents(app); }
void CopyToISORow(App& app, int16_t /*index*/) { CopyToISOCommand(app); }
// The direction is a template argument because a handler receives only the app and an index: 'f'
// gives ".fcd", any other letter ".iso".
template <char Target>
void ConvertISOFCDRow(App& app, int16_t /*index*/) {
    ConvertISOFCDCommand(app, Target == 'f' ? ".fcd" : ".iso");
}
// The same scheme for the other pair: 'n' gives ".nrg", any other letter ".iso".
template <char Target>
void ConvertISONRGRow(App& app, int16_t /*index*/) {
    ConvertISONRGCommand(app, Target == 'n' ? ".nrg" : ".iso");
}

// The four conversion rows carry the guard NeitherSide, while the other three leave Guard at the
// default of CommandRow. Each pair of conversions shares one template, so code 52 runs it with 'i'
// for ".iso" and code 53 with 'f' for ".fcd". Only code 16 sets ExtractsMembers.
constexpr std::array kArchiveCommands = {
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
    CommandRow{.Code = 131, .Name = "*!ExportArchiveContents", .Provider = P::Archives, .Handler = ExportRow},
};

}  // namespace

// The table has static storage, so the rows stay valid after this call whether or not the registry
// copies them.
void RegisterArchiveCommands(CommandRegistry& rows) { rows.Register(kArchiveCommands); }

}  // namespace zarvik
