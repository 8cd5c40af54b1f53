#pragma once
// An archive or image below S: opened on the left side as entering it does: read, noted as the
// side's archive file, and one of its folders shown.
#include <string>

#include "app/app.h"
#include "archives/archive_view.h"
#include "archives/read_archive.h"
#include "dirwindows/listing_access.h"
#include "dirwindows/read_directory.h"
#include "shared/companion/companion.h"
#include "shared/language.h"

namespace zarvik::test {

inline void OpenOnLeft(App& app, const std::string& name, const std::string& folder = "") {
    app.ActiveSide = kLeftSide;
    app.Sides[0].CurrentPath = "S:\\";
    std::string file = name;
    ReadArchive(app, file);
    SetArchiveFile(app, 0, file);
    SetArchivePath(app, 0, folder);
    DisplayArchiveInWindow(app, folder);
}

// The program as it starts for work on archives: its texts, empty listings, the archive
// library, archives recognised by their first bytes, and temporary files in `tempDir`.
inline void ReadyForArchives(App& app, const std::string& tempDir) {
    SetDefaultTexts(app);
    InitListings(app);
    app.Companion->InitArchiverDLLs(app.ArchiverDllState, "");
    app.Opt.ArchiveAutoCheck = 1;
    app.Opt.TempDir = tempDir;
}

// Both sides read as a user leaves them before a copy: the destination on the right, the
// source on the left and active.
inline void ReadBothSides(App& app, const std::string& left, const std::string& right) {
    SetActiveSide(app, 1);
    app.Sides[1].CurrentPath = right;
    ReadDirectory(app, right);
    SetActiveSide(app, 0);
    app.Sides[0].CurrentPath = left;
    ReadDirectory(app, left);
}

}  // namespace zarvik::test
