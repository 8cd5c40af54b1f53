#include "archives/image_commands.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "archives/readers/registry.h"
#include "archives/archive_view.h"
#include "archives/byte_source.h"
#include "archives/image_members.h"
#include "archives/readers/iso9660.h"
#include "archives/written_in_place.h"
#include "dirwindows/listing_access.h"
#include "dirwindows/navigation.h"
#include "shared/paths.h"
#include "shared/requester_api.h"
#include "shared/run_flags.h"
#include "shared/strings.h"
#include "shared/window_services.h"
#include "ui/types.h"
#include "ui/text_util.h"

namespace zarvik {

namespace {

constexpr int16_t kRequestName = 8;
constexpr int kTextTooLong = 490;
constexpr int kTextCopyInto = 491;
constexpr int kTextNotInImage = 493;
constexpr int kTextSelectAndImage = 494;
constexpr int kTextDestroy = 538;
constexpr double kSector = 2048;

const std::string& Text(App& app, int number) { return app.Language.Text(number); }

void Unselect(App& app, int32_t row) {
    SetEntrySelected(app, app.ActiveSide, row, kFalse);
    MarkSelectionChanged(app);
}

// Both windows come up to date where the new file lies.
void ReReadAfterConversion(App& app) {
    ReReadOtherWindow(app);
    if (EqualsNoCase(Active(app).CurrentPath, Side(app, 1 - app.ActiveSide).CurrentPath)) ReReadCurrentWindow(app);
}

// The conversion starters differ only in their extension and operation names.
void StartConversion(App& app, std::string_view extension, std::string_view toExtension, std::string_view to,
                     std::string_view from) {
    const int32_t row = FirstSelected(app, kTrue);
    if (row < 0) return;
    ClearRequestText(app);
    ShowRequester(app, kRequestName);
    if (app.RequestResult != kRequestOk || app.RequestText.empty()) return;
    std::string name = app.RequestText;
    if (name.size() < extension.size() || !EqualsNoCase(name.substr(name.size() - extension.size()), extension)) {
        name += extension;
    }
    const std::string_view operation = EqualsNoCase(extension, toExtension) ? to : from;
    std::vector<CopyListEntry> list(1);
    list[0].Source = JoinPath(Active(app).CurrentPath, EntryName(app, row));
    list[0].Target = JoinPath(Side(app, 1 - app.ActiveSide).CurrentPath, name);
    list[0].Size = Active(app).DirEntries[static_cast<size_t>(row)].Size;
    list[0].TopLevel = kTrue;
    list[0].WindowIndex = row;
    app.FileOps->RunOperation({.CopyCommand = std::string(operation), .RunningCopyList = std::move(list)});
    Unselect(app, row);
    ReReadAfterConversion(app);
}

// The member of the image on the other side that a file of the active side replaces: -1
// when there is none.
int32_t MemberFor(App& app, int other, const std::string& name) {
    const ArchiveListing& v = app.ArchiveListings[static_cast<size_t>(other)];
    const std::string upper = UpperCase(name);
    // Members that keep their folders are found by the last part of their names.
    const bool paths = FormatOf(v.ArchiveType).KeepsFolders;
    for (int32_t i = 0; i <= v.ArchiveLast; ++i) {
        const ArchiveEntry& e = app.ArchiveEntries[static_cast<size_t>(other)][static_cast<size_t>(i)];
        if (e.Name.ends_with('/')) continue;
        const std::string member = paths ? e.Name.substr(e.Name.rfind('/') + 1) : e.Name;
        if (UpperCase(member) == upper) return i;
    }
    return -1;
}

// The question before a file shorter than the member it is written over, whose length stays.
std::string ShorterThanMember(const std::string& name, double rest) {
    return name + " is shorter than the member: the member keeps its length, and its last " +
           std::to_string(static_cast<int64_t>(rest)) + " bytes stay as they are\rCopy it all the same ?";
}

// Writes the selected files over the members of the same names, one after another; `asked`
// once the user agreed, `found` once a member was found (or the user ended the command), and
// `written` what each member written should read back as.
void CopyIntoImage(App& app, int other, bool image, bool& asked, bool& found, std::vector<WrittenMember>& written) {
    for (;;) {
        const int32_t row = image ? FirstSelected(app, kTrue) : -1;
        if (row < 0) break;
        const std::string name = EntryName(app, row);
        const double size = Active(app).DirEntries[static_cast<size_t>(row)].Size;
        Unselect(app, row);
        const int32_t member = MemberFor(app, other, name);
        if (member < 0) {
            if (MessageBox(app, Text(app, kTextNotInImage) + ui::ControlPictures(name), ui::mb::OKCancel) == ui::mb::Cancel) {
                found = true;  // the command ends here, without the message of an empty run
                return;
            }
            continue;
        }
        found = true;
        const ArchiveEntry& e = app.ArchiveEntries[static_cast<size_t>(other)][static_cast<size_t>(member)];
        // The new data must fit into the sectors the old member has; the image never grows.
        // A container's members lie byte against byte: the next one begins where this one ends.
        // A member whose length stays (a container's always, an image's with its size kept)
        // takes no more than that length: the bytes behind it would be read by no reader.
        const double stored = Int64ToDouble(e.SizeLow, e.SizeHigh);
        const ArchiveListing& v = app.ArchiveListings[static_cast<size_t>(other)];
        const bool disc = FormatOf(v.ArchiveType).IsDiscImage();
        const bool keepsLength = !disc || app.Opt.DoNotSetNewSizeOnCopyToISO != 0;
        const double room = keepsLength ? stored : std::ceil(stored / kSector) * kSector;
        if (size > room) {
            MessageBox(app, ui::ControlPictures(name) + Text(app, kTextTooLong) + NumberText(room));
            continue;
        }
        // A shorter one would be the new file followed by the old member's tail: only where
        // the user wants it.
        if (keepsLength && size < stored &&
            MessageBox(app, ShorterThanMember(name, stored - size), ui::mb::YesNo | ui::mb::Question) != ui::mb::Yes)
            continue;
        if (!asked) {
            const std::string question = Text(app, kTextCopyInto) + app.ArchiveListings[static_cast<size_t>(other)].ArchiveFile;
            if (MessageBox(app, question, ui::mb::YesNo | ui::mb::Question) != ui::mb::Yes) return;
            asked = true;
        }
        std::vector<CopyListEntry> list(1);
        list[0].Source = JoinPath(Active(app).CurrentPath, Active(app).DirEntries[static_cast<size_t>(row)].Name);
        // A member of a disc image stands in each of its trees: every record takes the new size.
        const double offset = Int64ToDouble(e.PackedLow, e.PackedHigh);
        std::vector<int64_t> records;
        if (FileSource file; disc && file.Open(v.ArchiveFile)) {
            const IsoGeometry geometry{.SectorSize = v.SectorSize, .HeaderOffset = v.ImageHeaderOffset,
                                       .ExtentBase = app.Opt.ISOAddress, .Joliet = v.ImageJoliet};
            records = IsoRecordsOfMember(file, geometry, static_cast<int64_t>(offset));
        }
        WrittenMember meant{.Name = e.Name, .Offset = offset, .Size = keepsLength ? stored : size};
        list[0].Target = app.ArchiveListings[static_cast<size_t>(other)].ArchiveFile;
        list[0].Size = size;
        list[0].TopLevel = kTrue;
        list[0].WindowIndex = row;
        OperationOutcome outcome = app.FileOps->RunOperation(
            {.CopyCommand = "CopyToISO", .RunningCopyList = std::move(list), .ImageMember = member,
             .ImageRecords = std::move(records), .ImageIsDisc = disc});
        MarkSelectionChanged(app);
        // A member written is read back and named where it reads otherwise; the run's failures
        // are shown as every operation shows them.
        const int16_t state = outcome.Entries.empty() ? int16_t{-1} : outcome.Entries[0].State;
        if (state == 0 || state == kStateReadBackDiffers) {
            meant.BytesDiffer = state == kStateReadBackDiffers;
            written.push_back(std::move(meant));
        }
        if (state != kStateReadBackDiffers) app.FileOps->ShowOperationErrors(outcome);
        if (outcome.Cancelled) return;
    }
}

}  // namespace

void ConvertISOFCDCommand(App& app, std::string_view extension) {
    StartConversion(app, extension, ".fcd", "ISOToFCD", "FCDToISO");
}

void ConvertISONRGCommand(App& app, std::string_view extension) {
    StartConversion(app, extension, ".nrg", "ISOToNRG", "NRGToISO");
}

void CopyToISOCommand(App& app) {
    const int other = 1 - app.ActiveSide;
    const SideState& target = Side(app, other);
    const std::string& type = app.ArchiveListings[static_cast<size_t>(other)].ArchiveType;
    const bool image = !IsSet(target.SideEmpty) && target.DirType == kDirTypeArchive &&
                       FormatOf(type).RewritableMembers;
    if (image && RefusedForInnerArchive(app, other)) return;
    bool asked = false;
    bool found = false;
    std::vector<WrittenMember> written;
    CopyIntoImage(app, other, image, asked, found, written);
    // The other side shows what the file holds now (an image's folder the sizes its records
    // hold), and a member that does not read back as written is named.
    if (asked) ReadBackWrittenMembers(app, other, written);
    if (!found) MessageBox(app, Text(app, kTextSelectAndImage));
}

void InternalNullifyFilesInISO(App& app) {
    SetCancelAll(app, kFalse);
    const int side = app.ActiveSide;
    const ArchiveListing& v = app.ArchiveListings[static_cast<size_t>(side)];
    if (Active(app).DirType != kDirTypeArchive || !IsDiscImage(v.ArchiveType)) {
        MessageBox(app, "Not an ISO/FCD archive !");
        return;
    }
    if (RefusedForInnerArchive(app, side)) return;
    if (MessageBox(app, Text(app, kTextDestroy), ui::mb::YesNo | ui::mb::Question) != ui::mb::Yes) return;
    std::optional<std::vector<CopyListEntry>> members = CollectImageSelection(app, Active(app).CurrentPath, false);
    if (!members || IsSet(app.UserAbort)) {
        SetCancelAll(app, kTrue);
        return;
    }
    if (members->empty()) return;
    // Zeros in the members' bytes change no name, place or size the folder shows.
    std::vector<WrittenMember> shown;
    for (int32_t i = 0; i <= v.ArchiveLast && i < static_cast<int32_t>(app.ArchiveEntries[static_cast<size_t>(side)].size()); ++i) {
        const ArchiveEntry& e = app.ArchiveEntries[static_cast<size_t>(side)][static_cast<size_t>(i)];
        shown.push_back({.Name = e.Name, .Offset = Int64ToDouble(e.PackedLow, e.PackedHigh),
                         .Size = Int64ToDouble(e.SizeLow, e.SizeHigh)});
    }
    OperationOutcome outcome =
        app.FileOps->RunOperation({.CopyCommand = "ClearInISO", .RunningCopyList = std::move(*members)});
    app.FileOps->ShowOperationErrors(outcome);
    ReadBackWrittenMembers(app, side, shown);
    SetEntriesSelected(app, side, 0, std::max(Active(app).LastEntry, 0), kFalse);
    MarkSelectionChanged(app);
}

}  // namespace zarvik
