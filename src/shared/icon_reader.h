#pragma once
// The icons of program files, libraries and icon files, as the system's icon extraction finds
// them: the icon groups of an executable image, or the one icon of an icon file, each drawn at
// the system's icon size from the image of the group that fits it best. Files from anywhere
// are read here, so every count, size and offset is checked before it is used.
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "shared/fileinfo.h"
#include "shared/pe_resources.h"

namespace zarvik {

// The system's icon size, in pixels each way.
inline constexpr int kSystemIconSize = 32;

// A picture as rows from the top, each pixel 0xAARRGGBB.
struct IconPicture {
    int Width = 0;
    int Height = 0;
    std::vector<uint32_t> Pixels;
};

// The icons of one file: the icon groups of an executable or library image, or the one icon
// of an icon file. The reader must outlive the object.
class IconSource {
public:
    // The file's icons; nullopt for a file that is neither.
    static std::optional<IconSource> Open(const ByteReader& read);

    // How many icons the file holds, as the system counts them; a file with more than
    // kMostIcons counts that many.
    int Count() const { return count_; }
    // Icon `index`, scaled to size x size from the group's image nearest that size; nullopt
    // when there is no such icon or its image cannot be read.
    std::optional<IconPicture> Icon(int index, int size = kSystemIconSize) const;

    static constexpr int kMostIcons = 4096;

private:
    explicit IconSource(const ByteReader& read) : read_(&read) {}
    std::optional<std::vector<uint8_t>> GroupImage(int index, int size) const;
    std::optional<std::vector<uint8_t>> IconFileImage(int size) const;

    const ByteReader* read_;
    int count_ = 0;
    std::optional<PeResources> tree_;             // an executable image's resources
    std::vector<PeResources::Entry> groups_;      // its icon groups
    std::unordered_map<uint32_t, PeResources::Entry> images_;  // and the images they name, by ID
    uint16_t fileImages_ = 0;                     // an icon file's images
};

// The file's icon count as the system gives it: 0 for a file without icons.
int CountIcons(const ByteReader& read);

// One image of an icon, at its own size: a device-independent bitmap followed by its mask, or
// a PNG picture.
std::optional<IconPicture> DecodeIconImage(std::span<const uint8_t> bytes);

// The picture scaled to width x height, each target pixel the average of the source pixels
// it covers.
IconPicture ScalePicture(const IconPicture& picture, int width, int height);

}  // namespace zarvik
