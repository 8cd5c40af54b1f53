#pragma once
// File types: which type an entry of a directory window belongs to (a name ending, a byte
// signature or a catch-all), and carrying out the type's action when the entry is opened.
#include <cstdint>
#include <string>
#include <string_view>

#include "shared/command_row.h"

namespace zarvik {

struct App;

// True when the name (an entry of directory) belongs to file type `type`. A signature is
// tested only outside archive views and with noContentCheck 0; a file that cannot be read,
// or is too short for one of the offsets, does not match.
bool FileTypeMatches(const App& app, int type, std::string_view name, std::string_view directory,
                     int16_t noContentCheck);

// The action of the last catch-all type ("*!F" for files, "*!D" for directories) that has
// one for the click kind; sets `MatchedFileType` to that type. "" when there is none.
std::string DefaultTypeCommand(App& app, int16_t isDirectory, int kind);

// Opens `OpenedEntry` of the active side with the action of click kind `FileTypeAction`.
void OpenByFileType(App& app);
// The entry of the active side that the next opening is for.
void SetOpenedEntry(App& app, int32_t entry);
// The click kind the next opening takes the action of: 0 a double click or Enter, 1 to 4 the
// two-click kinds, 99 none.
void SetFileTypeAction(App& app, int16_t kind);

// An action that begins "#" (a button) or "*!" (an internal command), run with only the
// opened entry selected; the selection comes back when the listing stayed where it was.
void RunInternalFileTypeCommand(App& app);

// The program or marker action of the matched type on the opened entry.
void RunFileTypeProgram(App& app, int16_t index);

// A marker or program action on the opened entry; the names are relative to the side's
// `CurrentPath`.
void RunFileTypeAction(App& app, const std::string& longName, const std::string& shortName);

}  // namespace zarvik
