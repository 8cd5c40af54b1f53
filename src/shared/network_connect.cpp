/*
 * Connects network paths and gives them drive letters by editing a copy of the platform's drive
 * map. MapNetworkDrive picks a letter, splits the path into share and remainder, connects through
 * the app's connector and then writes the entire map back as text. The default connector ends in
 * AddNetworkConnection, which only probes directories and turns the first failed probe into a
 * result code.
 */
#include <vector>

#include "platform/filesystem.h"
#include "app/app.h"
#include "shared/network.h"
#include "shared/network_connector.h"
#include "shared/strings.h"

namespace zarvik {

namespace {

bool CanList(std::string_view path) { return platform::CanListDirectory(path); }

// The host directory of a mapped drive lies below the network mount directory.
bool IsNetworkMapping(const platform::DriveMapping& m) {
    const std::string& mount = platform::NetworkMountDir();
    // The added slash keeps a mount of "/mnt/net" from matching "/mnt/network".
    return !mount.empty() && (m.HostRoot == mount || m.HostRoot.starts_with(mount + "/"));
}

std::string DriveMapSpec(const std::vector<platform::DriveMapping>& map) {
    std::string spec;
    for (const auto& m : map) {
        if (!spec.empty()) spec += ';';
        spec += std::string(1, m.Letter) + "=" + m.HostRoot;
    }
    return spec;
}

}  // namespace

uint32_t AddNetworkConnection(std::string_view remote, std::string_view user, std::string_view password) {
    (void)password;
    if (platform::NetworkMountDir().empty()) return kNetNoNetwork;
    if (!IsUncPath(remote)) return kNetBadPath;
    if (!platform::IsDirectory("\\\\" + NetworkServer(remote))) return kNetBadPath;
    const std::string share = NetworkShare(remote);
    if (!platform::IsDirectory(share)) return kNetBadName;
    // The share exists but cannot be listed; the code tells a try without a user name from one
    // with a refused logon.
    if (!CanList(share)) return user.empty() ? kNetAccessDenied : kNetLogonFailure;
    return CanList(remote) ? kNetOk : kNetBadName;
}

int16_t MapNetworkDrive(App& app, std::string& path, std::string& letter, int16_t disconnect) {
    auto map = platform::DriveMap();
    if (disconnect != 0) {
        if (letter.empty()) return 0;
        const char wanted = UpperCase(letter.substr(0, 1))[0];
        for (auto it = map.begin(); it != map.end(); ++it) {
            // Drives outside the mount directory are skipped, so a local drive cannot be removed
            // here.
            if (it->Letter != wanted || !IsNetworkMapping(*it)) continue;
            map.erase(it);
            // The last drive cannot go: an empty map means the default one.
            if (map.empty()) return 0;
            platform::SetDriveMap(DriveMapSpec(map));
            return -1;
        }
        return 0;
    }

    char chosen = 0;
    for (char c = 'Z'; c >= 'B' && !chosen; --c) {
        if (platform::GetDriveType(std::string(1, c) + ":\\") == platform::DriveType::NoRootDir) chosen = c;
    }
    if (!chosen) return 0;
    std::string shortPath = app.ExternalCommands->ShortPath(path);
    // A bare server such as "\\srv" has 2 + 3 characters and is refused, since it names no share
    // to connect.
    if (shortPath.size() <= 2 + NetworkServer(shortPath).size()) return 0;

    // Both output strings change from here on, even if a later step returns 0.
    path = shortPath;
    letter = std::string(1, chosen);
    const std::string share = NetworkShare(path);
    std::string remote;
    if (share.size() >= path.size()) {
        remote = path;
        path.clear();
    } else {
        remote = path.substr(0, share.size());
        // "\\srv\data\in\a" splits into the remote "\\srv\data" and the path "in\a"; the extra 1
        // skips the separator.
        path = path.substr(share.size() + 1);
    }
    uint32_t code = app.Network->Connect(remote, "", "");
    if (code != kNetOk) return 0;
    auto host = platform::ToHostPath(remote);
    // The drive map is written as "C=/dir;..."; a host path holding ";" cannot be mapped.
    if (!host || host->find(';') != std::string::npos) return 0;
    map.push_back({chosen, *host});
    // The text describes the whole map, so the drives already there are written along with the new
    // one.
    platform::SetDriveMap(DriveMapSpec(map));
    return -1;
}

}  // namespace zarvik

namespace zarvik {

uint32_t NetworkConnector::Connect(std::string_view remote, std::string_view user, std::string_view password) {
    return AddNetworkConnection(remote, user, password);
}

}  // namespace zarvik
