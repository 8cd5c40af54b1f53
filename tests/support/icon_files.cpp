/*
 * Builds icons in two ways: byte by byte in strings, and by running installed tools through the
 * shell. The byte builders reserve zeroed space and then patch fields at fixed offsets, so a field
 * nobody sets stays zero. One image entry serves both containers, which differ only in how its
 * last field finds the image: by file offset in an icon file, by resource ID in a program image.
 * The tool builders pass file paths along, PNG to icon file to library, and give up with nullopt
 * at the first command that fails.
 */
#include "support/icon_files.h"

#include <cstdlib>
#include <fstream>

namespace zarvik::test {

namespace {

// Low byte first whatever the host's order: 0x20B is stored as 0B 02. It overwrites in place, so
// the string must already reach at + 2.
void Put16(std::string& s, size_t at, uint32_t v) {
    s[at] = static_cast<char>(v & 0xFF);
    s[at + 1] = static_cast<char>(v >> 8 & 0xFF);
}
void Put32(std::string& s, size_t at, uint32_t v) {
    Put16(s, at, v & 0xFFFF);
    Put16(s, at + 2, v >> 16);
}
void Append16(std::string& s, uint32_t v) {
    s.append(2, '\0');
    Put16(s, s.size() - 2, v);
}
void Append32(std::string& s, uint32_t v) {
    s.append(4, '\0');
    Put32(s, s.size() - 4, v);
}

// A directory of the resource tree with entries (ID, target) at offset `at`.
void Directory(std::string& s, size_t at, const std::vector<std::pair<uint32_t, uint32_t>>& entries) {
    // Offset 14 counts the entries known by ID; the count of named ones before it stays zero.
    // Entries of 8 bytes follow the 16-byte header, and the caller must have reserved room for
    // them.
    Put16(s, at + 14, static_cast<uint32_t>(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        Put32(s, at + 16 + i * 8, entries[i].first);
        Put32(s, at + 16 + i * 8 + 4, entries[i].second);
    }
}

// What icon files and icon groups alike say of an image: size, colours, planes, bits and byte
// count; the last field (where the image lies) is the caller's.
std::string ImageEntry(const GroupImage& image, size_t length) {
    std::string e(length, '\0');
    // One byte holds the size, so 256 becomes 0, which the format reads as 256.
    e[0] = static_cast<char>(image.Width & 0xFF);
    e[1] = static_cast<char>(image.Height & 0xFF);
    Put16(e, 4, 1);
    Put16(e, 6, static_cast<uint32_t>(image.Bits));
    Put32(e, 8, static_cast<uint32_t>(image.Bytes.size()));
    return e;
}

}  // namespace

std::string SolidIconImage(int width, int height, uint32_t argb) {
    std::string b;
    Append32(b, 40);
    Append32(b, static_cast<uint32_t>(width));
    // The header's height covers the colour rows and the mask rows together, hence twice the
    // image's height.
    Append32(b, static_cast<uint32_t>(height * 2));
    Append16(b, 1);
    Append16(b, 32);
    b.append(24, '\0');
    for (int i = 0; i < width * height; ++i) Append32(b, argb);
    // Mask rows hold one bit per pixel, padded to 4 bytes: a width of 33 takes 8 bytes a row.
    b.append(static_cast<size_t>((width + 31) / 32 * 4 * height), '\0');  // the mask: all shown
    return b;
}

std::string ProgramImageWithIcons(const std::vector<std::vector<GroupImage>>& groups, bool plus) {
    constexpr uint32_t kSectionRva = 0x1000, kSectionFile = 0x200;
    std::vector<const GroupImage*> images;
    std::vector<std::string> groupDirs;
    for (const auto& group : groups) {
        std::string dir(6, '\0');
        Put16(dir, 2, 1);
        Put16(dir, 4, static_cast<uint32_t>(group.size()));
        for (const GroupImage& image : group) {
            images.push_back(&image);
            std::string e = ImageEntry(image, 14);
            // IDs run on across groups: with groups of two and one images, the second group's
            // image is 3. The resource tree below must number the icons the same way.
            Put16(e, 12, static_cast<uint32_t>(images.size()));  // image IDs count from 1
            dir += e;
        }
        groupDirs.push_back(dir);
    }
    // The tree: root, the two type levels, a name level per resource, its language level,
    // the data entries, then the data.
    const size_t n = images.size(), g = groups.size();
    // Every offset is fixed before anything is written, since directories point forward. A
    // directory takes 16 bytes plus 8 per entry. With one image and one group: icons 32, groupType
    // 56, names 80, data 128, blobs 160.
    const size_t root = 0, icons = 32, groupType = icons + 16 + n * 8, names = groupType + 16 + g * 8;
    const size_t data = names + (n + g) * 24, blobs = data + (n + g) * 16;
    std::string r(blobs, '\0');
    // Type 3 is icons, 14 icon groups. The high bit marks a target that is another directory;
    // without it the target is a data entry.
    Directory(r, root, {{3, 0x80000000u | static_cast<uint32_t>(icons)}, {14, 0x80000000u | static_cast<uint32_t>(groupType)}});
    std::vector<std::pair<uint32_t, uint32_t>> iconEntries, groupEntries;
    for (size_t i = 0; i < n + g; ++i) {
        const size_t nameDir = names + i * 24;
        Directory(r, nameDir, {{1033, static_cast<uint32_t>(data + i * 16)}});
        (i < n ? iconEntries : groupEntries)
            .push_back({static_cast<uint32_t>(i < n ? i + 1 : i - n + 1), 0x80000000u | static_cast<uint32_t>(nameDir)});
        const std::string& blob = i < n ? images[i]->Bytes : groupDirs[i - n];
        // Tree offsets count from the section's start, but a data entry holds an address in the
        // loaded image, so the section's address is added. The size of r is where the blob will
        // land, so this must come before the append.
        Put32(r, data + i * 16, kSectionRva + static_cast<uint32_t>(r.size()));
        Put32(r, data + i * 16 + 4, static_cast<uint32_t>(blob.size()));
        r += blob;
    }
    // The two type directories come last because the loop collects their entries; their space was
    // reserved at the start.
    Directory(r, icons, iconEntries);
    Directory(r, groupType, groupEntries);

    // The fixed part, 96 or 112 bytes, plus 16 data directories of 8 bytes each.
    const uint32_t optionalSize = plus ? 240 : 224;
    std::string pe(kSectionFile, '\0');
    pe[0] = 'M', pe[1] = 'Z';
    Put32(pe, 0x3C, 0x40);
    // The explicit length keeps the two zero bytes of the signature.
    pe.replace(0x40, 4, std::string("PE\0\0", 4));
    const size_t coff = 0x44;
    Put16(pe, coff, plus ? 0x8664 : 0x14C);
    Put16(pe, coff + 2, 1);
    Put16(pe, coff + 16, optionalSize);
    Put16(pe, coff + 18, 0x2102);
    const size_t opt = coff + 20;
    Put16(pe, opt, plus ? 0x20B : 0x10B);
    const size_t directories = plus ? 112 : 96;
    Put32(pe, opt + directories - 4, 16);
    // Resources are the third data directory, so its address lies 16 bytes in and its size 20.
    Put32(pe, opt + directories + 16, kSectionRva);
    Put32(pe, opt + directories + 20, static_cast<uint32_t>(r.size()));
    const size_t section = opt + optionalSize;
    pe.replace(section, 5, ".rsrc");
    Put32(pe, section + 8, static_cast<uint32_t>(r.size()));
    Put32(pe, section + 12, kSectionRva);
    Put32(pe, section + 16, static_cast<uint32_t>(r.size()));
    // The headers string is exactly this long, so the appended resources start where the section
    // says.
    Put32(pe, section + 20, kSectionFile);
    return pe + r;
}

std::string IconFileOf(const std::vector<GroupImage>& images) {
    std::string f(6, '\0');
    Put16(f, 2, 1);
    Put16(f, 4, static_cast<uint32_t>(images.size()));
    // Image data starts behind all entries: with two images the first lies at 38, and if it has
    // 100 bytes the second lies at 138. The data must follow in entry order.
    size_t offset = 6 + images.size() * 16;
    for (const GroupImage& image : images) {
        std::string e = ImageEntry(image, 16);
        Put32(e, 12, static_cast<uint32_t>(offset));
        offset += image.Bytes.size();
        f += e;
    }
    for (const GroupImage& image : images) f += image.Bytes;
    return f;
}

// A tool that is not installed makes the shell exit non-zero, so it counts as failure too. Callers
// put paths in single quotes, so a path must not contain one.
bool Run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

std::optional<std::filesystem::path> MakePng(const std::filesystem::path& dir, int size, const std::string& colour) {
    // The leading # is dropped: size 32 and "#00ff00" give 32-00ff00.png. The same size and colour
    // in one folder reuse the name.
    const std::filesystem::path png = dir / (std::to_string(size) + "-" + colour.substr(colour[0] == '#' ? 1 : 0) + ".png");
    // A gradient keeps the image in colour (one flat colour would be stored in one bit).
    if (!Run("convert -size " + std::to_string(size) + "x" + std::to_string(size) + " 'gradient:" + colour + "-" +
             colour + "' -alpha set -define png:color-type=6 '" + png.string() + "'"))
        return std::nullopt;
    return png;
}

std::optional<std::filesystem::path> MakeIcoFile(const std::filesystem::path& path,
                                                 const std::vector<std::pair<int, std::string>>& images, bool png) {
    std::string command = "icotool -c -o '" + path.string() + "'";
    for (const auto& [size, colour] : images) {
        auto file = MakePng(path.parent_path(), size, colour);
        if (!file) return std::nullopt;
        // With -r icotool stores the PNG as it is; otherwise it converts it to a bitmap.
        command += (png ? " -r '" : " '") + file->string() + "'";
    }
    if (!Run(command)) return std::nullopt;
    return path;
}

std::optional<std::filesystem::path> MakeLibraryWithIcons(const std::filesystem::path& path,
                                                          const std::vector<std::filesystem::path>& icoFiles) {
    const std::filesystem::path rc = path.string() + ".rc", object = path.string() + ".o";
    {
        // The inner block closes the script, so it is written out before the resource compiler
        // reads it.
        std::ofstream out(rc);
        for (size_t i = 0; i < icoFiles.size(); ++i) out << i + 1 << " ICON \"" << icoFiles[i].string() << "\"\n";
    }
    // The scripts need no preprocessing; without a C compiler there is none to run.
    if (!Run("x86_64-w64-mingw32-windres --preprocessor=cat -O coff '" + rc.string() + "' -o '" + object.string() +
             "'") ||
        !Run("x86_64-w64-mingw32-ld --dll -e 0 -o '" + path.string() + "' '" + object.string() + "'"))
        return std::nullopt;
    return path;
}

}  // namespace zarvik::test
