#pragma once
// The options window's guess of an image's ISO offset: where the primary volume descriptor
// of ISO 9660 starts in the first bytes of the file.
#include <cstdint>
#include <optional>
#include <string_view>

namespace zarvik {

// Bytes of the file that are searched.
inline constexpr int64_t kIsoScanBytes = 70000;
// Where the descriptor lies in a plain image of 2048-byte sectors (the answer "Mode 1"), and
// in one of raw 2352-byte sectors.
inline constexpr int64_t kMode1DescriptorAt = 32768;
inline constexpr int64_t kRawDescriptorAt = 37656;

// Position of the first volume descriptor of type 1 ("\1CD001") that ends within the first
// kIsoScanBytes bytes; nullopt when there is none.
std::optional<int64_t> FindPrimaryDescriptor(std::string_view bytes);
// The same in a file; nullopt also when the file cannot be opened or read.
std::optional<int64_t> FindPrimaryDescriptorInFile(std::string_view path);

}  // namespace zarvik
