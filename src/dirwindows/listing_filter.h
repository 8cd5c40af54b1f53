#pragma once
// Selecting from a list file, selecting again what was selected before the last command,
// and hiding entries for display only.
#include <cstdint>

namespace zarvik {

struct App;

// "*!Batchselect": selects the entries of the active listing named by the lines of a list
// file (any case, whole names). The path is the command's argument or the button's first
// line, relative to the program directory. A missing or unreadable file is reported and
// changes nothing.
void BatchSelect(App& app, int16_t button);

// "*!Reselect": selects the names remembered when the last command started, each looked
// for from the place of the one before.
void ReselectRememberedNames(App& app);

// "*!Filter": shows only the entries of the active listing that the words of the filter
// line let through (at most 20 wildcard words, "!" before one hides; the last word that
// matches decides). A new filter on the same side starts from the whole listing again.
void FilterDisplay(App& app, int16_t button);

}  // namespace zarvik
