#pragma once
// Network paths ("\\server\share\dir"): taking them apart, and shortening long paths for
// labels.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace zarvik {

struct App;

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

// ---- Reaching paths and shares ------------------------------------------------------

// -1 when the path (placeholders resolved) can be listed, or is the bare root of a drive in
// the drive table. With `connect` non-zero an unreachable network path is connected, asking
// for a user name and password when the share wants them; with 0 it is only probed.
int16_t CheckPathAccess(App& app, std::string_view path, int16_t connect);

// Results of connecting a network path, numbered as the system's network calls number them.
inline constexpr uint32_t kNetOk = 0;
inline constexpr uint32_t kNetAccessDenied = 5;
inline constexpr uint32_t kNetBadPath = 53;       // no such server
inline constexpr uint32_t kNetBadName = 67;       // no such share or directory
inline constexpr uint32_t kNetNoNetOrBadPath = 1203;
inline constexpr uint32_t kNetNoNetwork = 1222;   // no network mount directory chosen
inline constexpr uint32_t kNetLogonFailure = 1326;

// Connects a network path. Shares are mounted with the system's own tools below the network
// mount directory (ZARVIK_NETMOUNT); connecting finds the path there. A share that is there
// but refuses to be listed wants a logon; the program cannot pass credentials to the
// system's tools, so a logon succeeds only once the share has become readable.
uint32_t AddNetworkConnection(std::string_view remote, std::string_view user, std::string_view password);

// Maps a network path to the highest free drive letter from "Z" down to "B": `letter`
// becomes the letter and `path` the rest of the path below the share. With `disconnect`
// non-zero it removes the mapping of `letter` instead. -1 on success.
int16_t MapNetworkDrive(App& app, std::string& path, std::string& letter, int16_t disconnect);

}  // namespace zarvik
