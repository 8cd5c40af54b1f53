#pragma once
// An archive or image below S: opened on the left side as entering it does: read, noted as the
// side's archive file, and one of its folders shown.
#include <string>

#include "app/app.h"
#include "archives/archive_view.h"
#include "archives/read_archive.h"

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

}  // namespace zarvik::test
