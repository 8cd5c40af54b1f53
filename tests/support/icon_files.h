#pragma once
// Icon files for tests: images, icon files and program images with icon groups, made by
// hand (to shape every field) or by Debian's tools (icotool, ImageMagick, the MinGW
// resource compiler and linker) where they are installed.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zarvik::test {

// A 32-bit icon image of one colour (0xAARRGGBB) with its mask, as icon files and
// program images hold them.
std::string SolidIconImage(int width, int height, uint32_t argb);

// One image of a group: its bytes and what the group's directory says of it.
struct GroupImage {
    int Width = 32, Height = 32, Bits = 32;
    std::string Bytes;
};

// A PE32 (or PE32+) library image whose resources hold the groups, named 1, 2 ... in order.
std::string ProgramImageWithIcons(const std::vector<std::vector<GroupImage>>& groups, bool plus = false);

// An icon file of the images.
std::string IconFileOf(const std::vector<GroupImage>& images);

// Runs a shell command quietly; true when it succeeded.
bool Run(const std::string& command);

// A PNG of that size in one colour ("red", "#00ff00" ...) made by ImageMagick; nullopt when
// it is not installed.
std::optional<std::filesystem::path> MakePng(const std::filesystem::path& dir, int size, const std::string& colour);

// An icon file made by icotool from PNGs of those sizes and colours; with png, the images
// are stored as PNG. nullopt when the tools are not installed.
std::optional<std::filesystem::path> MakeIcoFile(const std::filesystem::path& path,
                                                 const std::vector<std::pair<int, std::string>>& images,
                                                 bool png = false);

// A library built by the MinGW resource compiler and linker whose icon groups are the icon
// files, one group each; nullopt when the tools are not installed.
std::optional<std::filesystem::path> MakeLibraryWithIcons(const std::filesystem::path& path,
                                                          const std::vector<std::filesystem::path>& icoFiles);

}  // namespace zarvik::test
