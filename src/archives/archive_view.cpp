#include "archives/archive_view.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "app/app.h"
#include "archives/readers/registry.h"
#include "archives/read_archive.h"
#include "dirwindows/listing_access.h"
#include "dirwindows/read_directory.h"
#include "platform/filesystem.h"
#include "shared/paths.h"
#include "shared/strings.h"
#include "shared/window_services.h"
#include "ui/text_util.h"

namespace zarvik {

namespace {

constexpr int kTextDisplayingArchive = 51;
constexpr int32_t kFirstRows = 100;

// Rows are laid out in columns, a wide character taking two (as directory rows are).
std::string_view FirstColumns(std::string_view text, int count) {
    return text.substr(0, ui::ByteOffsetOfColumn(text, count));
}

// Writes text into the line's columns from `column` (1-based, counted after the name part).
void Put(std::string& tail, int column, std::string_view text) {
    if (column < 1) {  // a number wider than its columns
        text.remove_prefix(std::min(text.size(), static_cast<size_t>(1 - column)));
        column = 1;
    }
    const size_t at = static_cast<size_t>(column - 1);
    if (at >= tail.size()) return;
    tail.replace(at, std::min(text.size(), tail.size() - at), text.substr(0, tail.size() - at));
}

}  // namespace

bool IsDiscImage(std::string_view archiveType) { return FormatOf(archiveType).IsDiscImage(); }

void SetImageSectorSize(App& app, int side, int32_t sectorSize) {
    app.ArchiveListings[static_cast<size_t>(side)].SectorSize = sectorSize;
}

int64_t ImageFolderOffset(const App& app, int side, std::string_view rowName) {
    const std::vector<ArchiveEntry>& table = app.ArchiveEntries[static_cast<size_t>(side)];
    const int32_t last = std::min<int32_t>(app.ArchiveListings[static_cast<size_t>(side)].ArchiveLast,
                                           static_cast<int32_t>(table.size()) - 1);
    for (int32_t i = 0; i <= last; ++i) {
        const ArchiveEntry& e = table[static_cast<size_t>(i)];
        if (e.Name.size() == rowName.size() + 1 && e.Name.starts_with(rowName) && e.Name.ends_with('/'))
            return static_cast<int64_t>(Int64ToDouble(e.PackedLow, e.PackedHigh));
    }
    return 0;
}

bool FolderAsStored(const std::vector<ArchiveEntry>& entries, int32_t last, std::string_view folder) {
    if (folder.empty()) return true;
    const int32_t end = std::min<int32_t>(last, static_cast<int32_t>(entries.size()) - 1);
    for (int32_t i = 0; i <= end; ++i)
        if (entries[static_cast<size_t>(i)].Name.starts_with(folder)) return true;
    return false;
}

namespace {

// GetNameFromArchivePath with the folder compared as written, or else without case (against
// the upper-case names); false when no member lies in it, nor is it.
bool MarkShownEntries(std::vector<ArchiveEntry>& entries, int32_t end, std::string_view folder, bool asStored) {
    std::unordered_set<std::string_view> folders;
    const std::string upperFolder = asStored ? std::string() : UpperCase(folder);
    const std::string_view prefix = asStored ? folder : std::string_view(upperFolder);
    bool named = false;
    for (int32_t i = 0; i <= end; ++i) {
        ArchiveEntry& e = entries[static_cast<size_t>(i)];
        e.ShownLength = 0;
        e.ShownAsFolder = false;
        const std::string& name = asStored ? e.Name : e.UpperName;
        if (!name.starts_with(prefix)) continue;
        named = true;
        if (name.size() == folder.size()) continue;
        const std::string_view rest = std::string_view(name).substr(folder.size());
        const size_t slash = rest.find('/');
        // No folder part (or an empty one, as in an absolute name): a row of its own.
        if (slash == std::string_view::npos || slash == 0) {
            // A folder the reader flagged ("DOCS" of a ZIP) is one row with the folder its members imply.
            if (e.IsDir == 0 || folders.insert(rest).second) e.ShownLength = static_cast<int32_t>(rest.size());
            continue;
        }
        if (!folders.insert(rest.substr(0, slash)).second) continue;
        e.ShownLength = static_cast<int32_t>(slash);
        e.ShownAsFolder = true;
    }
    return named;
}

}  // namespace

void GetNameFromArchivePath(std::vector<ArchiveEntry>& entries, int32_t last, std::string_view folder) {
    const int32_t end = std::min<int32_t>(last, static_cast<int32_t>(entries.size()) - 1);
    // Members whose names differ only in case are apart, as on the host: "Dir/" and "DIR/"
    // are two rows, and each shows its own members. A folder no member names as written
    // ("DOCS/" typed for "docs/") is found without case, as a path on the host is; the
    // second pass is made only then.
    if (!MarkShownEntries(entries, end, folder, true) && !folder.empty()) MarkShownEntries(entries, end, folder, false);
}

void AddArchiveRow(App& app, int32_t row, std::string_view name, int16_t isDir, double size, double packed,
                   std::string_view info) {
    const SideState& s = app.Sides[static_cast<size_t>(app.ActiveSide)];
    DirEntry r;
    r.FileType = kFileTypeUnknown;
    r.Name = std::string(name);
    r.SetShortName(r.Name);
    r.NameLength = ui::DisplayColumns(name);

    const int w = s.DisplayWidth;
    const int length = std::max({static_cast<int>(app.Sides[0].CharsPerRow), static_cast<int>(app.Sides[1].CharsPerRow), w}) + 40;
    // Columns 1..w hold the name; the rest is built in `tail`, whose column 1 is column w + 1.
    std::string tail(static_cast<size_t>(length - w), ' ');
    // A size text longer than six characters reaches back into the name's columns.
    std::string_view overflow;
    if (isDir != 0) {
        r.IsDir = kTrue;
        r.SizeText() = "<DIR>";
        Put(tail, 1, " <DIR>");
    } else {
        r.Size = size;
        r.SizeText() = NumberText(size);
        if (app.Opt.EnableKSeparators == 1) r.SizeText() = FormatNumberText(*r.SizeText());
        const std::string_view sizeText = r.SizeText();
        overflow = sizeText.substr(0, std::min<size_t>(sizeText.size() - std::min<size_t>(sizeText.size(), 6),
                                                       static_cast<size_t>(w)));
        Put(tail, 7 - static_cast<int>(sizeText.size() - overflow.size()), sizeText.substr(overflow.size()));
        Put(tail, 8, "/");
        const std::string packedText = NumberText(packed);
        Put(tail, 20 - static_cast<int>(packedText.size()), packedText);
        const std::string_view shown = FirstColumns(info, 20);
        tail.replace(20, static_cast<size_t>(ui::DisplayColumns(shown)), shown);
    }
    const int nameColumns = w - static_cast<int>(overflow.size());
    const std::string_view cut = FirstColumns(name, nameColumns);
    std::string& line = r.Line().Edit();
    line = std::string(cut);
    line.append(static_cast<size_t>(nameColumns - ui::DisplayColumns(cut)), ' ');
    line += overflow;
    line += tail;
    PutReadEntry(app, row, std::move(r));
}

void DisplayArchiveInWindow(App& app, std::string folder) {
    if (!folder.empty() && !folder.ends_with('/')) folder += '/';
    const ArchiveListing& v = app.ArchiveListings[static_cast<size_t>(app.ActiveSide)];
    const bool image = IsDiscImage(v.ArchiveType);
    if (image) folder.clear();
    app.Main->SetStatusText(app.Language.Text(kTextDisplayingArchive));
    SetBusyPointer(app, true);
    // No folder shows more rows than the table has members: room for them all, made as
    // they are filled, so that a folder of many is not moved as it grows.
    StartListingRead(app, std::max(kFirstRows, v.ArchiveLast + 2), true);
    std::vector<ArchiveEntry>& table = app.ArchiveEntries[static_cast<size_t>(app.ActiveSide)];
    GetNameFromArchivePath(table, v.ArchiveLast, folder);
    int32_t next = 1;
    const int32_t end = std::min<int32_t>(v.ArchiveLast, static_cast<int32_t>(table.size()) - 1);
    for (int32_t i = 0; i <= end; ++i) {
        ArchiveEntry& e = table[static_cast<size_t>(i)];
        if (e.ShownLength <= 0) continue;
        const std::string_view name = std::string_view(e.Name).substr(folder.size(), static_cast<size_t>(e.ShownLength));
        if (image) e.IsDir = e.Name.ends_with('/') ? kTrue : kFalse;
        const bool folderRow = e.ShownAsFolder || e.IsDir != 0;
        AddArchiveRow(app, next, name, folderRow ? kTrue : kFalse, Int64ToDouble(e.SizeLow, e.SizeHigh),
                      Int64ToDouble(e.PackedLow, e.PackedHigh), e.Info);
        ++next;
    }
    ShowNewDirectory(app, next, -1, -1);
    SetDirType(app, app.ActiveSide, kDirTypeArchive);
    SetCursorShown(app, app.ActiveSide, false);
    SetCursorRow(app, app.ActiveSide, 0);
    SetBusyPointer(app, false);
}

void SetArchivePath(App& app, int side, std::string folder) {
    app.ArchiveListings[static_cast<size_t>(side)].ArchivePath = std::move(folder);
}

void SetArchiveFile(App& app, int side, std::string file) {
    ArchiveListing& v = app.ArchiveListings[static_cast<size_t>(side)];
    v.ArchivePath.clear();
    v.ArchiveFile = std::move(file);
}

void ArchiveNestingStack(App& app, int side, int operation, std::string_view extractedPath,
                         std::string_view archiveFile, std::string_view pathInside) {
    std::vector<ArchiveNestingLevel>& stack = app.NestedArchives[side == 0 ? 0 : 1];
    ArchiveListing& v = app.ArchiveListings[side == 0 ? 0 : 1];
    const std::string& temp = app.Opt.TempDir;
    switch (operation) {
        case kNestPush: stack.emplace_back(); break;
        case kNestFill: {
            if (stack.empty()) break;
            ArchiveNestingLevel& top = stack.back();
            top.ArchiveFile = std::string(archiveFile);
            top.PathInside = std::string(pathInside);
            top.ExtractedPath = std::string(extractedPath);
            if (IsDiscImage(v.ArchiveType)) {
                // Image members are extracted without their folders: straight into the temporary directory.
                const std::string prefix = SlashToBackslash(JoinPath(temp, pathInside));
                const std::string_view path = extractedPath;
                if (path.size() > prefix.size() && EqualsNoCase(path.substr(0, prefix.size()), prefix))
                    top.ExtractedPath = JoinPath(temp, path.substr(prefix.size() + (prefix.ends_with('\\') ? 0 : 1)));
            }
            break;
        }
        case kNestPop: {
            if (stack.empty()) break;
            const ArchiveNestingLevel level = stack.back();
            std::string file = level.ArchiveFile;
            ReadArchive(app, file);
            v.ArchivePath = IsDiscImage(v.ArchiveType) ? std::string() : level.PathInside;
            v.ArchiveFile = level.ArchiveFile;
            DisplayArchiveInWindow(app, v.ArchivePath);
            if (app.Opt.KeepExtracted == 0) DeleteDirectoryChain(level.ExtractedPath, temp);
            stack.pop_back();
            break;
        }
        case kNestClear:
            if (app.Opt.KeepExtracted == 0)
                for (const ArchiveNestingLevel& level : stack) DeleteDirectoryChain(level.ExtractedPath, temp);
            stack.clear();
            break;
        default: break;
    }
}

bool RefusedForInnerArchive(App& app, int side) {
    const auto s = static_cast<size_t>(side == 0 ? 0 : 1);
    if (app.NestedArchives[s].empty()) return false;
    MessageBox(app, ui::ControlPictures(app.ArchiveListings[s].ArchiveFile) +
                        "\r\nis a copy taken out of another archive for viewing: a change to it would not reach that "
                        "archive and is not made");
    return true;
}

void DeleteDirectoryChain(std::string_view path, std::string_view base) {
    std::string root(base);
    if (!root.ends_with('\\')) root += '\\';
    if (path.size() <= root.size() || !EqualsNoCase(path.substr(0, root.size()), root)) return;
    const std::string_view relative = path.substr(root.size());
    for (size_t start = 0; start <= relative.size();) {
        size_t stop = relative.find('\\', start);
        if (stop == std::string_view::npos) stop = relative.size();
        const std::string_view part = relative.substr(start, stop - start);
        if (part.empty() || part == "." || part == "..") return;
        start = stop + 1;
    }
    // Deleting the folder nearest the base takes the folders below it and the file with it.
    const size_t first = relative.find('\\');
    if (first == std::string_view::npos)
        platform::DeleteFile(path);
    else
        platform::DeleteTree(root + std::string(relative.substr(0, first)));
}

}  // namespace zarvik
