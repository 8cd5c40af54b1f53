#pragma once
// An archive or image below S: opened on the left side as entering it does: read, noted as the
// side's archive file, and one of its folders shown.
#include <string>

#include "app/app.h"
#include "archives/archive_view.h"
#include "archives/read_archive.h"
#include "dirwindows/listing_access.h"
#include "dirwindows/read_directory.h"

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
