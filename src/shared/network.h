#pragma once
// Network paths ("\\server\share\dir"): taking them apart, and shortening long paths for
// labels.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace zarvik {

// -1 for a text of at least three characters that begins with "\\", else 0.
int16_t IsUncPath(std::string_view text);
// The server of a network path, or "Local".
std::string NetworkServer(std::string_view path);
// "\\server\share" of a network path ("\\server" when no share follows), or "Local".
std::string NetworkShare(std::string_view path);

// Width of a text in pixels in the font of the label that shows it.
using TextWidthFunction = std::function<double(std::string_view text)>;

// The path shortened to fit `limit` pixels: its root, "...", as much of the middle as fits
// and the last component. A local path keeps its first three characters, a network path
// its "\\server\share\".
std::string ShortenPath(const TextWidthFunction& textWidth, std::string_view path, double limit);

}  // namespace zarvik
