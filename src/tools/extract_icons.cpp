/*
 * Turns the icons of the first selected file into 24-bit bitmap files in the other side's
 * directory. ExtractIconsOfSelection drives the work: it reads the source through a callback, and
 * each icon that can be decoded passes through IconInBox, the picture box, FreeBitmapName,
 * BitmapFileBytes and WriteNewFile in turn. The saved pixels come from the blended picture in
 * memory, which the box merely displays. An icon that cannot be decoded is skipped and the loop
 * goes on.
 */
#include "tools/extract_icons.h"

#include <algorithm>

#include "app/app.h"
#include "dirwindows/listing_access.h"
#include "dirwindows/navigation.h"
#include "platform/filesystem.h"
#include "shared/paths.h"
#include "shared/window_services.h"
#include "ui/controls.h"
#include "ui/text_util.h"

namespace zarvik {

namespace {

void PutU16(std::string& out, uint32_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8 & 0xFF));
}
// Low half first, so the bytes come out little-endian whatever the machine: 3942 (0x0F66) becomes
// 66 0F 00 00.
void PutU32(std::string& out, uint32_t v) {
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}

// The first name "<name>_<n>.bmp" from n on that nothing in the directory has.
std::string FreeBitmapName(const std::string& directory, const std::string& name, int n) {
    for (;; ++n) {
        const std::string path = JoinPath(directory, name + "_" + std::to_string(n) + ".bmp");
        if (!platform::PathExists(path)) return path;
    }
}

// Written next to nothing: a name taken meanwhile, or a write that fails, leaves no file of
// its own. A failed one goes while it is the file written; another program's put at the name
// meanwhile stays (`othersLeft`).
bool WriteNewFile(const std::string& path, const std::string& bytes, bool& othersLeft) {
    // Cleared first, so the early return below also reports nothing left behind.
    othersLeft = false;
    platform::File file;
    if (!file.Open(path, platform::File::Mode::CreateNew)) return false;
    // A short write counts as a failure, just as an error does.
    const bool written = file.Write(bytes.data(), bytes.size()) == static_cast<int64_t>(bytes.size());
    // Taken while the file is still open; the removal below uses it to tell this file from another
    // one under the same name.
    const std::optional<platform::TakenEntry> made = file.Written();
    file.Close();
    if (!written) {
        platform::RemovalGuard guard;
        othersLeft = platform::RemoveOwnWriting(path, made.value_or(platform::TakenEntry{}), false, guard) ==
                     platform::OwnRemoval::NotOwn;
    }
    return written;
}

}  // namespace

IconPicture IconInBox(const IconPicture& icon, int size, uint32_t backColor) {
    // Swaps red and blue to match the icon's pixel order: 0x00112233 becomes 0x00332211.
    const uint32_t back = (backColor & 0xFF) << 16 | (backColor & 0xFF00) | (backColor >> 16 & 0xFF);
    IconPicture box{size, size, std::vector<uint32_t>(static_cast<size_t>(size) * static_cast<size_t>(size), back)};
    // A larger icon is cropped at the right and bottom, not scaled; around a smaller one the box
    // colour stays.
    for (int y = 0; y < std::min(size, icon.Height); ++y)
        for (int x = 0; x < std::min(size, icon.Width); ++x) {
            const uint32_t p = icon.Pixels[static_cast<size_t>(y) * static_cast<size_t>(icon.Width) +
                                           static_cast<size_t>(x)];
            const uint32_t a = p >> 24;
            uint32_t mixed = 0;
            for (int shift = 0; shift <= 16; shift += 8) {
                const uint32_t fore = p >> shift & 0xFF, behind = back >> shift & 0xFF;
                // Adding 127 rounds to the nearest value. Fore 200 over 100 with alpha 128 gives
                // (25600 + 12700 + 127) / 255 = 150; alpha 0 yields exactly the background, 255
                // exactly the icon.
                mixed |= ((fore * a + behind * (255 - a) + 127) / 255) << shift;
            }
            box.Pixels[static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)] = mixed;
        }
    return box;
}

std::string BitmapFileBytes(const IconPicture& picture) {
    const auto w = static_cast<uint32_t>(picture.Width), h = static_cast<uint32_t>(picture.Height);
    // Bitmap rows are padded to a multiple of four bytes: 5 pixels need 15 bytes and take 16, 36
    // pixels take 108 with no padding.
    const uint32_t stride = (w * 3 + 3) / 4 * 4;
    const uint32_t pixels = 14 + 40;
    std::string out;
    out.reserve(pixels + stride * h);
    out += "BM";
    PutU32(out, pixels + stride * h);
    PutU32(out, 0);
    PutU32(out, pixels);
    PutU32(out, 40);  // the information header: size, planes, bits, no compression
    PutU32(out, w);
    PutU32(out, h);
    PutU16(out, 1);
    PutU16(out, 24);
    PutU32(out, 0);
    PutU32(out, stride * h);
    PutU32(out, 3780);  // 96 pixels an inch
    PutU32(out, 3780);
    PutU32(out, 0);
    PutU32(out, 0);
    // The test comes before the decrement, so the unsigned counter ends after row 0 and a height
    // of 0 writes no rows.
    for (uint32_t y = h; y-- > 0;) {
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t p = picture.Pixels[size_t{y} * w + x];
            out.push_back(static_cast<char>(p & 0xFF));
            out.push_back(static_cast<char>(p >> 8 & 0xFF));
            out.push_back(static_cast<char>(p >> 16 & 0xFF));
        }
        out.append(stride - w * 3, '\0');
    }
    return out;
}

void ExtractIconsOfSelection(App& app, ui::PictureBox& box) {
    const int32_t index = FirstSelected(app, -1);
    if (index < 0) return;
    const int side = app.ActiveSide;
    const std::string name = EntryName(app, index);
    const std::string source = JoinPath(app.Sides[static_cast<size_t>(side)].CurrentPath, name);
    const std::string directory = app.Sides[static_cast<size_t>(1 - side)].CurrentPath;
    box.SetVisible(true);
    platform::File file;
    if (file.Open(source, platform::File::Mode::Read)) {
        const ByteReader read = [&file](uint64_t offset, std::span<uint8_t> out) {
            // An offset above INT64_MAX would turn negative in the cast, so it is refused before
            // seeking.
            if (offset > static_cast<uint64_t>(INT64_MAX) || !file.Seek(static_cast<int64_t>(offset))) return false;
            return file.Read(out.data(), out.size()) == static_cast<int64_t>(out.size());
        };
        const uint32_t back = ui::ResolveColor(box.BackColor());
        if (auto icons = IconSource::Open(read))
            for (int k = 0; k < icons->Count(); ++k) {
                // Cleared before decoding, so an unreadable icon does not leave the previous one
                // on show.
                box.Draw.Cls();
                const auto icon = icons->Icon(k);
                if (!icon) continue;
                const IconPicture picture = IconInBox(*icon, kIconBoxSize, back);
                for (int y = 0; y < std::min(icon->Height, kIconBoxSize); ++y)
                    for (int x = 0; x < std::min(icon->Width, kIconBoxSize); ++x) {
                        // The row width is the box's, not the icon's, because the blended picture
                        // has the box's size.
                        const uint32_t p = picture.Pixels[static_cast<size_t>(y * kIconBoxSize + x)];
                        box.Draw.PSet(x, y, ui::RGB(static_cast<int>(p >> 16 & 0xFF), static_cast<int>(p >> 8 & 0xFF),
                                                    static_cast<int>(p & 0xFF)));
                    }
                // Each icon takes the first free number from its own index on.
                const std::string bitmap = FreeBitmapName(directory, name, k);
                bool othersLeft = false;
                WriteNewFile(bitmap, BitmapFileBytes(picture), othersLeft);
                if (othersLeft) MessageBox(app, ui::ControlPictures(bitmap) + ": what stands there now is not what this operation wrote, left in place !");
            }
    }
    // Also reached when the source cannot be opened or holds no icons, so the box is hidden and
    // the entry deselected either way.
    box.Draw.Cls();
    box.SetVisible(false);
    SetEntrySelected(app, side, index, kFalse);
    MarkSelectionChanged(app);
    ReReadOtherWindow(app);
}

}  // namespace zarvik
