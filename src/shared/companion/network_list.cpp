/*
 * Gathers servers and their shares from the mount table and the network mount directories, and
 * writes them as one text. Both sources pass through the same merging step, which ignores case
 * when it looks for repeats. The first spelling seen is therefore the one written, and servers
 * keep the order in which they first appeared.
 */
#include <algorithm>

#include "platform/filesystem.h"
#include "platform/mounts.h"
#include "shared/companion/companion.h"
#include "shared/strings.h"

namespace zarvik::companion {

namespace {

struct Computer {
    std::string Name;
    std::vector<std::string> Shares;
};

// An empty share still enters the server, so a computer without known shares gets its own line; an
// empty server adds nothing.
void Add(std::vector<Computer>& list, std::string server, std::string share) {
    if (server.empty()) return;
    auto it = std::find_if(list.begin(), list.end(), [&](const Computer& c) { return EqualsNoCase(c.Name, server); });
    if (it == list.end()) {
        list.push_back({std::move(server), {}});
        // The push may have moved the vector's storage, so the iterator is taken afresh.
        it = list.end() - 1;
    }
    if (share.empty()) return;
    if (std::none_of(it->Shares.begin(), it->Shares.end(), [&](const auto& s) { return EqualsNoCase(s, share); })) {
        it->Shares.push_back(std::move(share));
    }
}

// Server and share of a network mount's source: "//server/share/dir" (SMB),
// "server:/export" (NFS), "user@host:path" (sshfs), "https://host/path" (WebDAV).
std::pair<std::string, std::string> SourceParts(std::string_view device) {
    std::string_view rest = device;
    std::string_view server;
    if (const size_t scheme = rest.find("://"); scheme != std::string_view::npos) rest.remove_prefix(scheme + 3);
    else if (rest.starts_with("//") || rest.starts_with("\\\\")) rest.remove_prefix(2);
    else if (const size_t colon = rest.rfind(':', rest.find('/')); colon != std::string_view::npos) {
        // The colon is the last one up to the first slash, so colons later in the path don't
        // count: "user@host:/srv/data" gives "user@host" here, and in the end "host" and
        // "srv\data".
        server = rest.substr(0, colon);
        rest.remove_prefix(colon + 1);
    } else {
        return {};
    }
    if (server.empty()) {
        const size_t slash = rest.find_first_of("/\\");
        server = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash);
    }
    if (const size_t at = server.rfind('@'); at != std::string_view::npos) server.remove_prefix(at + 1);
    if (server.size() >= 2 && server.front() == '[' && server.back() == ']') server = server.substr(1, server.size() - 2);
    std::string share;
    // Leading separators are dropped and runs become one backslash: "/share//dir/" yields
    // "share\dir\", whose last backslash is then removed.
    for (char c : rest) {
        if (c == '/' || c == '\\') {
            if (!share.empty() && share.back() != '\\') share.push_back('\\');
        } else {
            share.push_back(c);
        }
    }
    if (!share.empty() && share.back() == '\\') share.pop_back();
    return {std::string(server), share};
}

}  // namespace

std::string NetworkListText(const std::vector<platform::MountEntry>& mounts,
                            const std::vector<std::pair<std::string, std::string>>& mountDirShares) {
    std::vector<Computer> computers;
    for (const auto& m : mounts) {
        if (!platform::IsNetworkFileSystem(m.Type)) continue;
        auto [server, share] = SourceParts(m.Device);
        Add(computers, std::move(server), std::move(share));
    }
    // Added after the mounts, so a server or share found in both keeps the mount table's spelling.
    for (const auto& [server, share] : mountDirShares) Add(computers, server, share);
    std::string text;
    for (const auto& c : computers) {
        text += "\\\\" + c.Name + "\r\n";
        for (const auto& s : c.Shares) text += "\\\\" + c.Name + "\\" + s + "\r\n";
    }
    return text;
}

int16_t Companion::DoDisplayNetworkDrives(int32_t reserved1, int32_t reserved2, std::string_view listFile) const {
    (void)reserved1;
    (void)reserved2;
    std::vector<std::pair<std::string, std::string>> below;
    for (const auto& server : platform::NetworkMountServers()) {
        ReportProgress("\\\\" + server);
        std::vector<platform::FindData> shares;
        if (!platform::FindFiles("\\\\" + server, "*", shares) || shares.empty()) {
            // The empty share keeps a server in the list when its directory can't be read or holds
            // nothing.
            below.emplace_back(server, std::string{});
            continue;
        }
        // Sorting by name makes the order of these shares independent of the order the directory
        // search returns.
        std::sort(shares.begin(), shares.end(), [](const auto& x, const auto& y) { return x.Name < y.Name; });
        for (const auto& s : shares) {
            if (s.Attributes & platform::kAttrDirectory) below.emplace_back(server, s.Name);
        }
    }
    const std::string text = NetworkListText(platform::ReadMountTable(), below);
    return platform::WriteWholeFile(listFile, text) ? 1 : 0;
}

}  // namespace zarvik::companion
