#pragma once
// What the tools that work on the selection share: the two sides as a tool sees them, and the
// events that a long loop lets run.
#include <cstdint>
#include <string>

#include "app/app.h"
#include "ui/window_system.h"

namespace zarvik {

inline const std::string& OtherPath(const App& app) {
    return app.Sides[static_cast<size_t>(1 - app.ActiveSide)].CurrentPath;
}

// Entry i of the active side is a selected file (the walk of the tools leaves directories out).
inline bool IsSelectedFile(App& app, int32_t i) {
    const SideState& side = Active(app);
    if (IsSet(side.SideEmpty) || i < 0 || static_cast<size_t>(i) >= side.DirEntries.size()) return false;
    const DirEntry& e = side.DirEntries[static_cast<size_t>(i)];
    return IsSet(e.Selected) && !IsSet(e.IsDir);
}

}  // namespace zarvik
