#pragma once
// The requester editor's written form of a requester: one canonical layout of the file
// grammar, whatever the file held before (comments, relative positions and block order are
// not kept).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "requesters/requester_model.h"

namespace zarvik::requesters {

// What the writer takes from the control and the program besides the model.
struct RequesterWriterInput {
    std::string Title;  // the caption of the modal requester window
    // The control's size and the screen's twips per pixel.
    double WidthTwips = 0;
    double HeightTwips = 0;
    double TwipsPerPixelX = 15;
    double TwipsPerPixelY = 15;
    // The control's colours (r + 256 g + 65536 b; negative: a system colour).
    int32_t BackColor = 0;
    int32_t ForeColor = 0;
    // The folder of the temporary files, whose state folder a FILE name is written relative to.
    std::string TempDir;
    // Path placeholders expanded, to tell a variable that holds one.
    std::function<std::string(std::string_view)> ResolvePath;
    // The current list of combo box i, and the tick state of check box i (0, 1 or 2; -1
    // when it has no box, which keeps its DEFAULT).
    std::function<std::vector<std::string>(int)> ComboItems;
    std::function<int(int)> CheckValue;
};

// The separator line between the parts of a written file: 29 dashes joined by blanks.
inline constexpr std::string_view kRequesterSeparator = "- - - - - - - - - - - - - - - - - - - - - - - - - - - - -";

// The whole file, lines ended by CR LF, nothing after the last variable block.
std::string ComposeRequester(const RequesterModel& model, const RequesterWriterInput& input);

// A position or size in twips as requester pixels: whole values without a fraction, others
// with up to 15 significant digits and "." as the decimal point, whatever the locale.
std::string PixelText(double twips, double twipsPerPixel);
// "r,g,b" of a colour; a negative (system) colour gives "0,0,0".
std::string ColourText(int32_t colour);
// One part of a colour r + 256 g + 65536 b: letter "R", "G" or "B" in any case; 0 for any
// other letter.
int32_t ColorPart(int32_t colour, char letter);

}  // namespace zarvik::requesters
