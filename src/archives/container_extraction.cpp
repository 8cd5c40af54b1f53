#include "archives/container_extraction.h"

#include <algorithm>
#include <array>
#include <vector>

#include "app/app.h"
#include "archives/archive_view.h"
#include "archives/extract_members.h"
#include "archives/readers/registry.h"
#include "archives/written_in_place.h"
#include "dirwindows/listing_access.h"
#include "platform/extraction_target.h"
#include "platform/filesystem.h"
#include "requesters/requester_reader.h"
#include "shared/companion/archive_extract.h"
#include "shared/paths.h"
#include "shared/strings.h"
#include "shared/window_services.h"
#include "ui/types.h"

namespace zarvik {

namespace {

constexpr int kTextDestroyQuestion = 538;

std::string SafePart(std::string_view part) {
    std::string safe(part);
    for (char& c : safe) {
        const auto b = static_cast<unsigned char>(c);
        if (c == '<') c = '(';
        else if (c == '>') c = ')';
        else if (c == ':' || b < 0x20 || b == 0x7F) c = '_';
    }
    return safe;
}

// The load address of a tape program goes into the first two bytes of its file.
void WriteLoadAddress(const std::string& path, int32_t address) {
    platform::File file;
    if (!file.Open(path, platform::File::Mode::ReadWrite)) return;
    const std::array<char, 2> bytes = {static_cast<char>(address & 0xFF), static_cast<char>(address >> 8 & 0xFF)};
    file.Write(bytes.data(), bytes.size());
}

// The destination below the base, "/" between its parts.
std::string RelativeBelow(std::string_view base, std::string_view path) {
    std::string relative(path.substr(std::min(path.size(), base.size())));
    std::replace(relative.begin(), relative.end(), '\\', '/');
    return relative;
}

// Makes the folders above a member without passing through a link (one planted in the
// destination, or made by an earlier archive), and takes a link away from the member's own
// place, so that the copy by path lands where it is shown. False when the way is blocked.
bool PrepareMemberPlace(platform::ExtractionTarget& target, const std::string& relative) {
    const size_t slash = relative.rfind('/');
    if (slash != std::string::npos && !target.MakeDirectory(relative.substr(0, slash))) return false;
    target.RemoveLink(relative);
    return !target.Blocked(relative);
}

// A member of length 0: its file is made (an existing one stays as it is).
bool MakeEmptyMember(platform::ExtractionTarget& target, const std::string& relative) {
    if (!PrepareMemberPlace(target, relative)) return false;
    if (target.KindOf(relative) != platform::ExtractionTarget::Kind::Missing) return true;
    return target.FinishFile(target.CreateFile(relative, 0666), 0, std::nullopt);
}

}  // namespace

std::string ContainerDestination(std::string_view base, std::string_view memberName) {
    // Placed as every road places a member; each part then loses what a container's names
    // may hold and the host's paths may not.
    const std::string placed = companion::SafeMemberPath(memberName);
    std::string relative;
    for (size_t start = 0; start < placed.size();) {
        size_t stop = placed.find('/', start);
        if (stop == std::string::npos) stop = placed.size();
        if (!relative.empty()) relative += '\\';
        relative += SafePart(std::string_view(placed).substr(start, stop - start));
        start = stop + 1;
    }
    return JoinPath(base, relative.empty() ? "_" : relative);
}

void ExtractContainerEntries(App& app, bool clear) {
    const int side = app.ActiveSide;
    const SideState& s = app.Sides[static_cast<size_t>(side)];
    const ArchiveListing& v = app.ArchiveListings[static_cast<size_t>(side)];
    if (clear && RefusedForInnerArchive(app, side)) return;
    // Zeros in place of the members cannot be undone: asked as for a disc image.
    if (clear && MessageBox(app, app.Language.Text(kTextDestroyQuestion), ui::mb::YesNo) != ui::mb::Yes) return;
    const ArchiveFormat& format = FormatOf(v.ArchiveType);
    const bool folders = format.KeepsFolders;
    const bool tape = format.TapeLoadAddress;
    const std::string base = s.CurrentPath;
    const std::string container = v.ArchiveFile;
    platform::ExtractionTarget place(base);
    const std::string baseWithSlash = base.ends_with('\\') ? base : base + "\\";
    // Members a link or a file in the destination keeps out, by their names.
    std::vector<std::string> blocked;
    // Members cleared, to be read back through the listing's reader.
    std::vector<WrittenMember> cleared;
    // The window lets events run between members: the rows and entries are taken first.
    std::vector<std::pair<int32_t, DirEntry>> rows;
    if (!IsSet(s.SideEmpty))
        for (int32_t i = 0; i <= s.LastEntry && i < static_cast<int32_t>(s.DirEntries.size()); ++i)
            if (IsSet(s.DirEntries[static_cast<size_t>(i)].Selected)) rows.emplace_back(i, s.DirEntries[static_cast<size_t>(i)]);
    const std::vector<ArchiveEntry>& table = app.ArchiveEntries[static_cast<size_t>(side)];
    const std::vector<ArchiveEntry> entries(
        table.begin(), table.begin() + std::clamp<int32_t>(v.ArchiveLast + 1, 0, static_cast<int32_t>(table.size())));

    for (const auto& [index, row] : rows) {
        const std::string inner = folders && !v.ArchivePath.empty() ? v.ArchivePath + "/" + row.Name : row.Name.str();
        const std::string below = inner + "/";
        for (const ArchiveEntry& e : entries) {
            const bool folderMember = folders && IsSet(row.IsDir) && e.Name.starts_with(below);
            if (!(e.Name == inner && e.IsDir == 0) && !folderMember) continue;
            const std::string target = ContainerDestination(base, e.Name);
            const std::string relative = RelativeBelow(baseWithSlash, target);
            if (e.IsDir != 0 || e.Name.ends_with('/')) {
                if (!clear && !place.MakeDirectory(relative)) blocked.push_back(e.Name);
                continue;
            }
            // The whole size: a member of 2 GiB or more is no empty one.
            const double length = Int64ToDouble(e.SizeLow, e.SizeHigh);
            double offset = Int64ToDouble(e.PackedLow, e.PackedHigh);
            if (tape) offset -= 2;  // the load address takes the first two bytes
            if (length < 1) {
                if (!clear && !MakeEmptyMember(place, relative)) blocked.push_back(e.Name);
                continue;
            }
            if (!clear && !PrepareMemberPlace(place, relative)) {
                blocked.push_back(e.Name);
                continue;
            }
            if (app.Sides[static_cast<size_t>(side)].SelectedBytes == 0) SetSelectedBytes(app, side, 1);
            std::vector<CopyListEntry> list(2);
            list[0].Source = container;
            list[0].Target = target;
            list[0].Size = length;
            list[1].Size = offset;
            const OperationOutcome outcome = app.FileOps->RunOperation(
                {.CopyCommand = clear ? "ClearInWAD" : "Extract", .RunningCopyList = std::move(list),
                 .ExtractionBase = clear ? std::string() : base});
            if (tape && !clear && outcome.Entries[0].State == 0) WriteLoadAddress(target, e.ImageOffsetLow);
            if (const int16_t state = outcome.Entries.empty() ? int16_t{-1} : outcome.Entries[0].State;
                clear && (state == 0 || state == kStateReadBackDiffers))
                cleared.push_back({.Name = e.Name, .Offset = Int64ToDouble(e.PackedLow, e.PackedHigh), .Size = length,
                                   .BytesDiffer = state == kStateReadBackDiffers});
        }
        // The command that follows finds the row under the name it was written as.
        if (const std::string written = SafePart(row.Name); !clear && written != row.Name)
            SetEntryName(app, side, index, written);
    }
    if (!blocked.empty()) {
        app.Main->SetStatusText(NumberText(static_cast<int64_t>(blocked.size())) +
                                " member(s) not extracted: a link or a file in the destination lies in their way");
        ReportArchiverError(app, companion::kExtractWriteFailed, blocked);
    }
    if (!cleared.empty()) ReadBackWrittenMembers(app, side, cleared);
    if (!clear && folders && !v.ArchivePath.empty())
        SetCurrentPath(app, side, ContainerDestination(app.Sides[static_cast<size_t>(side)].CurrentPath, v.ArchivePath));
}

}  // namespace zarvik
