#pragma once
// The host's mount table (/proc/mounts), for drive facts and the network view.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarvik::platform {

struct MountEntry {
    std::string Device;      // "/dev/sda1", "//server/share", "server:/export"
    std::string MountPoint;  // host directory
    std::string Type;        // "ext4", "cifs", "fuse.sshfs" ...
};

// Reads a mount table in the /proc/mounts format (octal escapes decoded).
std::vector<MountEntry> ParseMountTable(std::string_view text);
std::vector<MountEntry> ReadMountTable();
// The mount that holds a host path (the longest matching mount point).
std::optional<MountEntry> MountOf(const std::vector<MountEntry>& table, std::string_view hostPath);
// Network file systems: cifs, smb3, smbfs, nfs, nfs4, sshfs, davfs, 9p and the like.
bool IsNetworkFileSystem(std::string_view type);

}  // namespace zarvik::platform
