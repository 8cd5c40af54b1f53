#pragma once
// The colour, font and file Open/Save dialogs of the window system, shown modally over an
// owner window, with the preselections and results the callers rely on.
#include <cstdint>
#include <string>
#include <string_view>

namespace zarvik {

namespace ui {
class Form;
}
struct App;

// -1 when a colour was chosen (colour then holds it), 0 when cancelled (colour unchanged).
// The dialog opens on the passed colour and 16 white custom colours.
int16_t ShowColorDialog(App& app, ui::Form* owner, int32_t& colour);

// -1 when a font was chosen (name, size in whole points, italic and bold updated), 0 when
// cancelled. flags: 1 screen fonts, 257 with effects.
int16_t ShowFontDialog(App& app, ui::Form* owner, std::string& name, int16_t& size, int32_t flags, int16_t& italic,
                       int16_t& bold);

// The chosen full path, or the empty text when cancelled. filter: "description|pattern|...",
// the first pair preselected; flags kFileMustExist: the file must exist; save non-zero: a Save dialog.
inline constexpr int32_t kFileMustExist = 4096;
// The filter of a dialog that picks a program to run.
inline constexpr std::string_view kProgramFilter =
    "Executables (*.exe)|*.exe|Batchfiles (*.bat)|*.bat|Coms (*.com)|*.com|All Files (*.*)|*.*";
std::string ShowFileDialog(App& app, ui::Form* owner, std::string_view title, std::string_view initialDir,
                           std::string_view defaultName, std::string_view filter, std::string_view defaultExt,
                           int32_t& flags, int16_t& save);

}  // namespace zarvik
