#pragma once
// Button files ("*.but"): one button's flag word and its non-empty command lines.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "configedit/button_editing.h"

namespace zarvik {

struct ButtonFile {
    std::optional<int32_t> Flags;  // the last flag line's number; none without a readable one
    bool HasFlagLine = false;
    std::vector<std::string> Lines;
};

// The file's text: the flag line, then every non-empty line, each ending in CR LF.
std::string ButtonFileText(int32_t flags, const ButtonLines& lines);
// The file read back; nullopt for bytes that are no text (a NUL byte, or too long).
std::optional<ButtonFile> ParseButtonFile(std::string_view bytes);

// The file's command lines put in front of line `selected`, which moves down with them; the
// selection ends on the line after them. Nullopt when a command line would be pushed out.
struct PlacedLines {
    ButtonLines Lines;
    int Selected = 0;
};
std::optional<PlacedLines> PlaceFileLines(const ButtonLines& lines, int selected,
                                          const std::vector<std::string>& fileLines);

}  // namespace zarvik
