/*
 * Gets one icon at a wanted size out of a program's resources or an icon file. IconSource::Open
 * finds out which of the two it has and gathers what the later steps need; Icon then picks the
 * nearest image from a directory, loads its bytes, decodes them as PNG or bitmap and scales the
 * result. Pixels are 0xAARRGGBB, top row first, with colours not multiplied by alpha. Sizes and
 * offsets come from the file, so they are checked before they are used, and a failure at any step
 * gives an empty optional.
 */
#include "shared/icon_reader.h"

#include <algorithm>
#include <cstdlib>

#include "platform/png_library.h"
#include "shared/pe_resources.h"

namespace zarvik {

namespace {

// No icon image is larger than this many pixels each way (the formats name at most 256).
constexpr int kMaxSide = 1024;
// The bytes of one image: a 256 x 256 bitmap with alpha and mask takes about 270 KB.
constexpr uint32_t kMaxImageBytes = 4u << 20;
// A group names at most 65,535 images of 14 bytes.
constexpr uint32_t kMaxGroupBytes = 6 + 65535u * 14;

// Little-endian reads with no bounds check: the caller makes sure that all two or four bytes from
// `at` lie inside the span.
uint16_t U16At(std::span<const uint8_t> b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }
uint32_t U32At(std::span<const uint8_t> b, size_t at) {
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
           static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// What a directory of images (an icon file's or a group's) says of one image.
struct ImageChoice {
    int Width = 0, Height = 0, Bits = 0;
    size_t Index = 0;
};

// The size the directory gives: 0 stands for 256.
int Side(uint8_t value) { return value == 0 ? 256 : value; }

// A directory entry may leave its bit count at 0, and then the colour count decides: 2 colours
// give 1 bit, 16 give 4, and any other value, 0 included, counts as 8.
int BitsOf(uint16_t bitCount, uint8_t colours) {
    if (bitCount != 0) return bitCount;
    if (colours == 2) return 1;
    if (colours == 16) return 4;
    return 8;
}

// The image nearest the size; of two as near, the larger one (shrinking keeps more detail),
// then the one with more colours, then the first.
std::optional<size_t> BestImage(const std::vector<ImageChoice>& images, int size) {
    std::optional<size_t> best;
    // Width and height differences are added. For size 32, images of 16 x 16 and 48 x 48 both have
    // distance 32, so the width comparison below picks the 48.
    auto distance = [size](const ImageChoice& c) { return std::abs(c.Width - size) + std::abs(c.Height - size); };
    for (size_t i = 0; i < images.size(); ++i) {
        if (!best) {
            best = i;
            continue;
        }
        const ImageChoice& a = images[i];
        const ImageChoice& b = images[*best];
        if (distance(a) != distance(b)) {
            if (distance(a) < distance(b)) best = i;
        } else if (a.Width != b.Width) {
            if (a.Width > b.Width) best = i;
        } else if (a.Bits > b.Bits) {
            best = i;
        }
    }
    return best;
}

std::optional<std::vector<uint8_t>> Read(const ByteReader& read, uint64_t offset, uint32_t size) {
    // The length comes from the file, so it is bounded before memory is allocated for it.
    if (size == 0 || size > kMaxImageBytes) return std::nullopt;
    std::vector<uint8_t> bytes(size);
    if (!read(offset, bytes)) return std::nullopt;
    return bytes;
}

// Uses libpng's simplified interface in two steps: the first call reads the header, the second
// decodes into Pixels. In between, the image holds decoder state, so leaving early has to free it.
std::optional<IconPicture> DecodePng(std::span<const uint8_t> bytes) {
    const platform::PngLibrary& library = platform::SystemPngLibrary();
    if (!library.Loaded()) return std::nullopt;
    const platform::PngFunctions& png = library.Functions();
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png.png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::nullopt;
    // The dimensions are known before any pixel is decoded, which lets an oversized picture be
    // refused before Pixels is allocated.
    if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide) {
        png.png_image_free(&image);
        return std::nullopt;
    }
    image.format = PNG_FORMAT_BGRA;  // in memory the bytes of 0xAARRGGBB on a little-endian host
    IconPicture picture{static_cast<int>(image.width), static_cast<int>(image.height), {}};
    picture.Pixels.resize(size_t{image.width} * image.height);
    // A row stride of 0 means tightly packed rows, which is how Pixels is laid out.
    if (!png.png_image_finish_read(&image, nullptr, picture.Pixels.data(), 0, nullptr)) {
        png.png_image_free(&image);
        return std::nullopt;
    }
    return picture;
}

// Decodes a bitmap that starts directly with its info header, followed by palette, pixels and
// mask. Offsets are worked out and checked against the size first, so the pixel loops need no
// checks of their own. Only uncompressed data of 1, 4, 8, 24 or 32 bits is accepted.
std::optional<IconPicture> DecodeBitmap(std::span<const uint8_t> b) {
    if (b.size() < 40) return std::nullopt;
    const uint32_t header = U32At(b, 0);
    if (header < 40 || header > b.size()) return std::nullopt;
    const auto width = static_cast<int32_t>(U32At(b, 4));
    const auto doubleHeight = static_cast<int32_t>(U32At(b, 8));
    const int bits = U16At(b, 14);
    const uint32_t compression = U32At(b, 16);
    const uint32_t used = U32At(b, 32);
    // The height counts the picture and its mask; both stand bottom row first.
    const int32_t height = doubleHeight / 2;
    if (width <= 0 || width > kMaxSide || height <= 0 || height > kMaxSide || compression != 0) return std::nullopt;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return std::nullopt;
    size_t colours = 0;
    if (bits <= 8) {
        // A used count of 0 means a full palette, such as 256 entries for 8 bits. More entries
        // than an index can reach are refused.
        colours = used == 0 ? size_t{1} << bits : used;
        if (colours > (size_t{1} << bits)) return std::nullopt;
    }
    const size_t w = static_cast<size_t>(width), h = static_cast<size_t>(height);
    // Rows are padded to whole groups of 4 bytes. A 32 x 32 picture of 4 bits with a 40-byte
    // header has its palette at 40, its pixels at 104 in rows of 16 bytes, and its mask at 616 in
    // rows of 4, so it ends at 744.
    const size_t stride = (w * static_cast<size_t>(bits) + 31) / 32 * 4;
    const size_t maskStride = (w + 31) / 32 * 4;
    const size_t palette = header;
    const size_t pixels = palette + colours * 4;
    const size_t mask = pixels + stride * h;
    if (mask > b.size()) return std::nullopt;
    // Images that carry alpha may leave the mask out.
    const bool hasMask = mask + maskStride * h <= b.size();

    IconPicture picture{width, height, std::vector<uint32_t>(w * h)};
    bool anyAlpha = false;
    for (size_t y = 0; y < h; ++y) {
        const uint8_t* row = b.data() + pixels + (h - 1 - y) * stride;
        for (size_t x = 0; x < w; ++x) {
            uint32_t argb = 0;
            if (bits == 32) {
                const uint8_t* p = row + x * 4;
                argb = uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
                // A 32-bit picture whose alpha bytes are all 0 carries no real alpha; it goes on
                // to the mask instead of coming out fully invisible.
                anyAlpha = anyAlpha || p[3] != 0;
            } else if (bits == 24) {
                const uint8_t* p = row + x * 3;
                argb = uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
            } else {
                const size_t bit = x * static_cast<size_t>(bits);
                // Pixels are packed from the high bits down. With 4 bits and x = 3 the bit offset
                // is 12, so byte 1 is shifted by 0 and gives its low half.
                const size_t index = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                // An index past a shortened palette leaves the pixel black rather than reading
                // into the pixel data.
                if (index < colours) {
                    const uint8_t* p = b.data() + palette + index * 4;
                    argb = uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
                }
            }
            picture.Pixels[y * w + x] = argb;
        }
    }
    if (anyAlpha) return picture;
    // Without alpha the mask says which pixels show: a set bit is transparent.
    for (size_t y = 0; y < h; ++y) {
        const uint8_t* row = b.data() + mask + (h - 1 - y) * maskStride;
        for (size_t x = 0; x < w; ++x) {
            // With no mask stored, every pixel becomes opaque.
            const bool transparent = hasMask && ((row[x / 8] >> (7 - x % 8)) & 1) != 0;
            uint32_t& pixel = picture.Pixels[y * w + x];
            pixel = transparent ? 0 : pixel | 0xFF000000u;
        }
    }
    return picture;
}

}  // namespace

// Resources are tried first, and a file that has them is settled there: without an icon group its
// count is 0 and the icon file header is not tried.
std::optional<IconSource> IconSource::Open(const ByteReader& read) {
    IconSource source(read);
    if ((source.tree_ = PeResources::Open(read))) {
        const PeResources& tree = *source.tree_;
        auto ofType = [&tree](uint32_t type) {
            auto dir = tree.First(0, [type](const PeResources::Entry& e) { return e.Name == type && e.Directory; });
            return dir ? tree.Directory(dir->Target).value_or(std::vector<PeResources::Entry>{})
                       : std::vector<PeResources::Entry>{};
        };
        source.groups_ = ofType(kResourceTypeGroupIcon);
        // The first image of an ID is the one a group gets.
        for (const PeResources::Entry& image : ofType(kResourceTypeIcon))
            if (!image.Named()) source.images_.emplace(image.Name, image);
        source.count_ = static_cast<int>(std::min<size_t>(source.groups_.size(), kMostIcons));
        return source;
    }
    uint8_t head[6];
    if (!read(0, head)) return std::nullopt;
    const std::span<const uint8_t> h(head);
    // The header is three words: 0, the type (1 for icons) and the number of images. However many
    // images there are, the file counts as one icon, because they are versions of the same
    // picture.
    if (U16At(h, 0) != 0 || U16At(h, 2) != 1 || U16At(h, 4) == 0) return std::nullopt;
    source.fileImages_ = U16At(h, 4);
    source.count_ = 1;
    return source;
}

std::optional<std::vector<uint8_t>> IconSource::IconFileImage(int size) const {
    // Read a step at a time, so that a count the file does not hold costs no more than the
    // bytes it has.
    constexpr size_t kEntriesAStep = 256;
    std::vector<uint8_t> directory;
    for (size_t first = 0; first < fileImages_; first += kEntriesAStep) {
        const size_t at = directory.size();
        // Entries take 16 bytes and start after the 6-byte header. With 300 images the first step
        // reads 4096 bytes at offset 6, the second the last 44 entries, 704 bytes, at offset 4102.
        directory.resize(at + std::min<size_t>(kEntriesAStep, fileImages_ - first) * 16);
        if (!(*read_)(6 + at, std::span(directory).subspan(at))) return std::nullopt;
    }
    std::vector<ImageChoice> choices;
    for (size_t i = 0; i < fileImages_; ++i) {
        const std::span<const uint8_t> e(directory.data() + i * 16, 16);
        choices.push_back({Side(e[0]), Side(e[1]), BitsOf(U16At(e, 6), e[2]), i});
    }
    auto best = BestImage(choices, size);
    if (!best) return std::nullopt;
    const std::span<const uint8_t> e(directory.data() + *best * 16, 16);
    // An entry holds the length of its image at byte 8 and the file offset at byte 12.
    return Read(*read_, U32At(e, 12), U32At(e, 8));
}

// Relies on Icon having checked index against count_, which is at most the number of groups. Group
// entries are 14 bytes and end in the ID of an icon resource where an icon file has an offset, so
// the image is looked up in images_.
std::optional<std::vector<uint8_t>> IconSource::GroupImage(int index, int size) const {
    auto group = tree_->ResourceData(groups_[static_cast<size_t>(index)], kMaxGroupBytes);
    if (!group || group->size() < 6) return std::nullopt;
    const std::span<const uint8_t> g(*group);
    // The stated count is cut to the entries really present: 48 bytes hold 3, even if the header
    // says 5.
    const size_t count = std::min<size_t>(U16At(g, 4), (g.size() - 6) / 14);
    std::vector<ImageChoice> choices;
    for (size_t i = 0; i < count; ++i) {
        const std::span<const uint8_t> e = g.subspan(6 + i * 14, 14);
        choices.push_back({Side(e[0]), Side(e[1]), BitsOf(U16At(e, 6), e[2]), i});
    }
    auto best = BestImage(choices, size);
    if (!best) return std::nullopt;
    const uint16_t id = U16At(g, 6 + *best * 14 + 12);
    const auto image = images_.find(id);
    if (image == images_.end()) return std::nullopt;
    return tree_->ResourceData(image->second, kMaxImageBytes);
}

// Each call reads and decodes afresh. The result is exactly size by size, so an image that is not
// square is stretched.
std::optional<IconPicture> IconSource::Icon(int index, int size) const {
    if (index < 0 || index >= count_ || size <= 0 || size > kMaxSide) return std::nullopt;
    auto image = tree_ ? GroupImage(index, size) : IconFileImage(size);
    if (!image) return std::nullopt;
    auto picture = DecodeIconImage(*image);
    if (!picture) return std::nullopt;
    return ScalePicture(*picture, size, size);
}

int CountIcons(const ByteReader& read) {
    auto source = IconSource::Open(read);
    return source ? source->Count() : 0;
}

std::optional<IconPicture> DecodeIconImage(std::span<const uint8_t> bytes) {
    static constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() >= 8 && std::equal(bytes.begin(), bytes.begin() + 8, kPngSignature)) return DecodePng(bytes);
    return DecodeBitmap(bytes);
}

// Every target pixel averages the block of source pixels it covers. From 48 to 32 wide, target
// column 0 takes source column 0 and target column 1 takes columns 1 and 2. When enlarging, the
// block would often be empty, so max keeps at least one pixel in it and pixels are simply
// repeated.
IconPicture ScalePicture(const IconPicture& picture, int width, int height) {
    if (picture.Width == width && picture.Height == height) return picture;
    IconPicture out{width, height, std::vector<uint32_t>(static_cast<size_t>(width) * static_cast<size_t>(height))};
    if (picture.Width <= 0 || picture.Height <= 0) return out;
    for (int y = 0; y < height; ++y) {
        const int y0 = y * picture.Height / height;
        const int y1 = std::max(y0 + 1, (y + 1) * picture.Height / height);
        for (int x = 0; x < width; ++x) {
            const int x0 = x * picture.Width / width;
            const int x1 = std::max(x0 + 1, (x + 1) * picture.Width / width);
            // Colours are weighed by their alpha, so that transparent pixels lend no colour.
            uint64_t a = 0, r = 0, g = 0, bl = 0, n = 0;
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx) {
                    const uint32_t p = picture.Pixels[static_cast<size_t>(sy) * static_cast<size_t>(picture.Width) +
                                                      static_cast<size_t>(sx)];
                    const uint64_t alpha = p >> 24;
                    a += alpha;
                    r += alpha * (p >> 16 & 0xFF);
                    g += alpha * (p >> 8 & 0xFF);
                    bl += alpha * (p & 0xFF);
                    ++n;
                }
            uint32_t result = 0;
            // Alpha is averaged over all pixels of the block, colours over the alpha sum, both
            // rounded to nearest. One opaque red and one transparent pixel give alpha 128 and red
            // still 255. A block with no alpha stays 0, which also avoids dividing by zero.
            if (a > 0)
                result = static_cast<uint32_t>((a + n / 2) / n) << 24 | static_cast<uint32_t>((r + a / 2) / a) << 16 |
                         static_cast<uint32_t>((g + a / 2) / a) << 8 | static_cast<uint32_t>((bl + a / 2) / a);
            out.Pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = result;
        }
    }
    return out;
}

}  // namespace zarvik
