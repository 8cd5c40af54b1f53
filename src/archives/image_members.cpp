/*
 * Turns the selected rows of the disc image shown on the active side into a copy list whose
 * sources are data offsets inside the image, not paths. The selection walk matches each row to the
 * archive entries of the listing and hands folders to a recursive walk, which adds their contents
 * to the same list. Both share one listing table per side, so the folder walk reads inner folders
 * into it and reads the shown folder back before it returns. Entries blocked by links are marked
 * last, once the list is complete and before the byte total is shown.
 */
#include "archives/image_members.h"

#include <algorithm>

#include "app/app.h"
#include "archives/byte_source.h"
#include "archives/readers/iso9660.h"
#include "dirwindows/dir_sizes.h"
#include "dirwindows/listing_access.h"
#include "platform/extraction_target.h"
#include "platform/file_time.h"
#include "shared/paths.h"
#include "shared/strings.h"
#include "shared/window_services.h"
#include "ui/window_system.h"

namespace zarvik {

namespace {

// For image entries the Packed pair holds where the member's data lies, while the ImageOffset pair
// leads to its directory record.
double DataOffset(const ArchiveEntry& e) { return Int64ToDouble(e.PackedLow, e.PackedHigh); }
double MemberSize(const ArchiveEntry& e) { return Int64ToDouble(e.SizeLow, e.SizeHigh); }

// The member with the recording date of its directory record, which the copy gives it.
CopyListEntry Member(ByteSource& image, const ArchiveEntry& e, std::string target, double size, int16_t topLevel,
                     int32_t row) {
    // The date comes from the record in the image; without one, MemberTime stays 0.
    const std::optional<int64_t> recorded = IsoRecordTime(image, static_cast<int64_t>(Int64ToDouble(e.ImageOffsetLow, e.ImageOffsetHigh)));
    return CopyListEntry{.Source = NumberText(DataOffset(e)), .Target = std::move(target), .Size = size, .State = 0,
                         .Spare = {}, .TopLevel = topLevel, .WindowIndex = row, .Found = 0,
                         .MemberTime = recorded ? platform::UnixToFileTime(*recorded) : 0};
}

// Events are handled before the flag is read, so that a cancel given while the list is built is
// noticed here.
bool Aborted(App& app) {
    if (app.Windows != nullptr) app.Windows->DoEvents();
    return IsSet(app.UserAbort);
}

// Members whose place in the destination is a symbolic link, or lies below one (planted
// there, or made by an archive extracted earlier), are left out, counted on the status line
// and named in the operation's report as targets it could not open: the copy would write
// wherever the link points.
void LeaveOutBlockedMembers(App& app, const std::string& destination, std::vector<CopyListEntry>& list,
                            double& selected) {
    constexpr int16_t kStateTargetNotOpened = 22;
    platform::ExtractionTarget place(destination);
    const std::string root = destination.ends_with('\\') ? destination : destination + "\\";
    size_t left = 0;
    for (CopyListEntry& e : list) {
        // With destination D:\out the root is "D:\out\" (7 characters), so D:\out\a\b.txt is
        // checked as a/b.txt. Targets that don't lie below the root are left as they are.
        if (e.Target.size() <= root.size() || !EqualsNoCase(std::string_view(e.Target.Path()).substr(0, root.size()), root)) continue;
        std::string relative = e.Target.substr(root.size());
        std::replace(relative.begin(), relative.end(), '\\', '/');
        if (!place.Blocked(relative)) continue;
        // kDirectorySize is a marker and was never added to the total, so only file sizes are
        // taken off again.
        if (e.Size != kDirectorySize) selected -= e.Size;
        // The entry stays in the list with this size and state, so that the operation can still
        // report it.
        e.Size = kLeftOutSize;
        e.State = kStateTargetNotOpened;
        ++left;
    }
    if (left > 0)
        app.Main->SetStatusText(NumberText(static_cast<int64_t>(left)) +
                                " member(s) left out: a link in the destination lies in their way");
}

}  // namespace

// Appends each folder before its contents and returns the bytes of the files below, folders
// counting nothing. An abort already set returns 0 before the table is touched.
double CollectImageFolder(App& app, int64_t offset, const std::string& directory, std::vector<CopyListEntry>& list) {
    if (IsSet(app.UserAbort)) return 0;
    const int side = app.ActiveSide;
    const ArchiveListing& v = app.ArchiveListings[static_cast<size_t>(side)];
    // Taken before the read below puts another folder into the listing; the last step needs it to
    // go back.
    const int64_t shown = v.ImageDirOffset;
    const std::string image = v.ArchiveFile;
    ReadIsoDirectory(app, image, offset);
    // The inner listing is replaced by each folder below it: its entries are taken first.
    const int32_t last = v.ArchiveLast;
    // ArchiveLast is an index: 4 copies five entries, and -1 gives an empty list.
    const std::vector<ArchiveEntry> entries(app.ArchiveEntries[static_cast<size_t>(side)].begin(),
                                            app.ArchiveEntries[static_cast<size_t>(side)].begin() + last + 1);
    FileSource file;
    file.Open(JoinPath(app.Sides[static_cast<size_t>(side)].CurrentPath, image));
    double bytes = 0;
    for (int32_t i = 0; i <= last; ++i) {
        const ArchiveEntry& e = entries[static_cast<size_t>(i)];
        if (e.Name.ends_with('/')) {
            const std::string path = JoinPath(directory, e.Name.substr(0, e.Name.size() - 1));
            // Entries below a selected folder are not top level, and their WindowIndex is the
            // position in the inner listing, not a row of the window.
            list.push_back(Member(file, e, path, kDirectorySize, kFalse, i));
            // A folder whose record points back at itself or at an outer folder would go on for ever.
            const auto inner = static_cast<int64_t>(DataOffset(e));
            if (inner != offset && inner != shown) bytes += CollectImageFolder(app, inner, path, list);
        } else {
            list.push_back(Member(file, e, JoinPath(directory, e.Name), MemberSize(e), kFalse, i));
            bytes += MemberSize(e);
        }
        // Leaves the loop instead of returning, so that the shown folder is still read back.
        if (IsSet(app.UserAbort)) break;
    }
    ReadIsoDirectory(app, image, shown);
    return bytes;
}

// Returns nothing when stopped between rows or when the space check fails, and an empty list when
// no selected row matches. An abort during the last selected row's walk still returns a list, so
// callers also test UserAbort.
std::optional<std::vector<CopyListEntry>> CollectImageSelection(App& app, const std::string& destination,
                                                                bool checkSpace) {
    const int side = app.ActiveSide;
    SetBusyPointer(app, true);
    bool stopped = false;
    SetSelectedBytes(app, side, 0);
    std::vector<CopyListEntry> list;
    double selected = 0;
    const SideState& s = app.Sides[static_cast<size_t>(side)];
    FileSource file;
    file.Open(JoinPath(s.CurrentPath, app.ArchiveListings[static_cast<size_t>(side)].ArchiveFile));
    // The smaller bound wins: LastEntry 9 with eight entries ends at row 7. An empty side gives -1
    // and the loop doesn't run.
    const int32_t rows = IsSet(s.SideEmpty) ? -1 : std::min<int32_t>(s.LastEntry, static_cast<int32_t>(s.DirEntries.size()) - 1);
    for (int32_t row = 0; row <= rows; ++row) {
        const DirEntry& r = s.DirEntries[static_cast<size_t>(row)];
        if (!IsSet(r.Selected)) continue;
        if (Aborted(app)) {
            stopped = true;
            break;
        }
        // Folder entries carry a trailing slash in the listing, so a file and a folder of the same
        // name don't match each other.
        const std::string wanted = r.Name + (IsSet(r.IsDir) ? "/" : "");
        const std::string target = JoinPath(destination, EntryName(app, row));
        // The folder walk reads other folders into the table: the matches are taken first.
        std::vector<ArchiveEntry> matches;
        const ArchiveListing& v = app.ArchiveListings[static_cast<size_t>(side)];
        for (int32_t i = 0; i <= v.ArchiveLast; ++i) {
            const ArchiveEntry& e = app.ArchiveEntries[static_cast<size_t>(side)][static_cast<size_t>(i)];
            if (e.Name == wanted) matches.push_back(e);
        }
        // Entries that share the name are all added, each with its own data offset.
        for (const ArchiveEntry& e : matches) {
            if (IsSet(r.IsDir)) {
                list.push_back(Member(file, e, target, kDirectorySize, kTrue, row));
                const double folder =
                    CollectImageFolder(app, static_cast<int64_t>(DataOffset(e)), JoinPath(destination, r.Name), list);
                selected += folder;
                ShowDirectorySize(app, row, folder);
            } else {
                list.push_back(Member(file, e, target, MemberSize(e), kTrue, row));
                selected += MemberSize(e);
            }
        }
    }
    // Has to precede the total and the cluster count, which would otherwise include members that
    // are not copied.
    LeaveOutBlockedMembers(app, destination, list, selected);
    SetSelectedBytes(app, side, selected);
    MarkSelectionChanged(app);
    SetBusyPointer(app, false);
    if (checkSpace) {
        app.FileOps->CountClustersNeeded(list);
        if (!CheckDestinationSpace(app, side, 1 - side, destination)) stopped = true;
    }
    if (stopped) return std::nullopt;
    return list;
}

}  // namespace zarvik
