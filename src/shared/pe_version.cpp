// The version resource of Windows executable images, read without the system's version
// library: every offset in the file is checked before it is used.
#include "shared/fileinfo.h"
#include "shared/pe_resources.h"
#include "shared/textfile.h"

namespace zarvik {

namespace {

// The version block is a 16-bit-sized record; anything much larger is not one.
constexpr uint32_t kMaxVersionBlock = 1u << 20;

}  // namespace

std::optional<std::vector<uint8_t>> ReadVersionResource(const ByteReader& read) {
    auto tree = PeResources::Open(read);
    if (!tree) return std::nullopt;
    auto type = tree->First(0, [](const PeResources::Entry& e) {
        return e.Name == kResourceTypeVersion && e.Directory;
    });
    if (!type) return std::nullopt;
    auto name = tree->First(type->Target, [](const PeResources::Entry& e) { return e.Directory; });
    if (!name) return std::nullopt;
    return tree->ResourceData(*name, kMaxVersionBlock);
}

std::optional<std::vector<uint8_t>> ReadVersionResource(std::span<const uint8_t> image) {
    return ReadVersionResource(SpanByteReader(image));
}

void FindVersionText(std::span<const uint8_t> versionBlock, bool isNt, FileVersionResult& result) {
    static constexpr uint8_t kKey[13] = {0, 'F', 'i', 'l', 'e', 'V', 'e', 'r', 's', 'i', 'o', 'n', 0};
    result.Found = 0;
    const size_t size = versionBlock.size();
    // The search looks past the block (as far as twice its size), where there are zeros.
    auto at = [&](size_t pos) -> uint8_t { return pos < size ? versionBlock[pos] : 0; };
    std::optional<size_t> found;
    for (size_t i = 0; i <= size && !found; ++i) {
        bool match = true;
        for (size_t k = 0; k < 13 && match; ++k) {
            match = at(i + k) == kKey[k] || (isNt && at(i + 2 * k + 1) == kKey[k]);
        }
        if (match) found = i;
    }
    if (!found) return;
    std::string text;
    const size_t limit = 2 * size + 11;
    size_t pos = *found + (isNt ? 27 : 13);
    while (pos < limit) {
        uint8_t c = at(pos);
        if (c != 0) text += static_cast<char>(c);
        ++pos;
        if (at(pos) == 0 && !(isNt && at(pos + 1) != 0)) break;
    }
    result.Text = Windows1252ToUtf8(text);
    result.Found = -1;
}

}  // namespace zarvik
