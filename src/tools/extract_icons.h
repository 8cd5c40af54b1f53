#pragma once
// "*!ExtractIcons": every icon of the first selected file (a program, a library or an icon
// file) drawn into the main window's small picture box and saved from there as a bitmap file
// in the other window's directory.
#include <cstdint>
#include <string>
#include <vector>

#include "shared/icon_reader.h"

namespace zarvik {

struct App;
namespace ui {
class PictureBox;
}

// The picture box's picture, in pixels each way.
inline constexpr int kIconBoxSize = 36;

// The icon drawn at the top left of a box of that size and colour (0x00BBGGRR), its
// transparent parts showing the box.
IconPicture IconInBox(const IconPicture& icon, int size, uint32_t backColor);

// A Windows bitmap file of the picture: 24 bits a pixel, rows from the bottom.
std::string BitmapFileBytes(const IconPicture& picture);

void ExtractIconsOfSelection(App& app, ui::PictureBox& box);

}  // namespace zarvik
