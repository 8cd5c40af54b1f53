#pragma once
// One folder of the active side's archive listing shown as a directory, and the stack of
// nested archives that the parent bar climbs back through.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "archives/archives_state.h"

namespace zarvik {

struct App;

// Operations of the nesting stack.
enum NestingOperation : int {
    kNestPush = 1,
    kNestFill = 2,
    kNestPop = 3,
    kNestClear = 4,
};

// A disc image's listing: one folder of the image at a time, read from the image.
bool IsDiscImage(std::string_view archiveType);

// The position of the image folder that a row of the side's disc-image listing names (its
// entry is the row's name with "/" after it); 0, where no folder lies, when there is none.
int64_t ImageFolderOffset(const App& app, int side, std::string_view rowName);

// Marks the entries 0..last that the folder ("" or ending in "/") shows: an entry directly in
// it, an explicit folder in it ("DOCS/") and, once per name, the folder that a deeper member
// lies in, so that every member can be reached. Names are told apart by their case ("Dir/"
// and "DIR/" are two folders); a folder that no member names as written is found without
// case. ShownLength counts the bytes of the row's name after the folder prefix; 0 for
// entries not shown.
void GetNameFromArchivePath(std::vector<ArchiveEntry>& entries, int32_t last, std::string_view folder);
// Whether a member of 0..last is the folder ("" or ending in "/") or lies in it, as it is
// written; else the folder is the one they name without case.
bool FolderAsStored(const std::vector<ArchiveEntry>& entries, int32_t last, std::string_view folder);

// Shows the folder ("/" between folders, "" the root) of the active side's archive.
void DisplayArchiveInWindow(App& app, std::string folder);

// The folder of the side's archive that its listing shows next ("/" between folders, "" the
// root); the caller shows it (DisplayArchiveInWindow, or the image reader for an image).
void SetArchivePath(App& app, int side, std::string folder);

// The sector size the raw-sector transfers of the side read with, until the side next reads
// a disc image.
void SetImageSectorSize(App& app, int side, int32_t sectorSize);

// The archive or image file the side's listing comes from, shown from its root.
void SetArchiveFile(App& app, int side, std::string file);

// Fills read-buffer row `row` as a row of an archive listing.
void AddArchiveRow(App& app, int32_t row, std::string_view name, int16_t isDir, double size, double packed,
                   std::string_view info);

// The nesting stack of a side; the texts are used by kNestFill only.
void ArchiveNestingStack(App& app, int side, int operation, std::string_view extractedPath,
                         std::string_view archiveFile, std::string_view pathInside);

// When the side shows an archive opened from inside another one, says that a change would
// not reach it and returns true: the listing comes from a temporary copy of the member, which
// is deleted when the view is left.
bool RefusedForInnerArchive(App& app, int side);

// Deletes an extracted copy below base with the folders between it and base; nothing that
// does not lie below base.
void DeleteDirectoryChain(std::string_view path, std::string_view base);

}  // namespace zarvik
