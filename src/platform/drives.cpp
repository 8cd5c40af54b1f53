/*
 * Answers questions about drives: which letters are mapped, what kind of drive a root is, and its
 * label, file system, serial and free space. A Windows root becomes a host path, links in it are
 * resolved, and the mount table entry that holds the path gives the type and device. Labels set
 * through the program live in the shared platform state under its mutex and win over those udev
 * publishes. The parsed mount table is kept between calls under a lock of its own.
 */
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <sstream>

#include "platform/filesystem.h"
#include "platform/mounts.h"
#include "platform/platform_state.h"

namespace zarvik::platform {

namespace {

// Undoes the octal escapes that keep white space out of the mount table's fields: "\040" gives
// 0*64 + 4*8 + 0 = 32, a space. The first digit ends at 3 because "\377" is 255, the largest byte.
// A backslash that starts no such escape is copied as it stands.
std::string Unescape(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '3' && s[i + 2] >= '0' &&
            s[i + 2] <= '7' && s[i + 3] >= '0' && s[i + 3] <= '7') {
            out.push_back(static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0')));
            i += 3;
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

std::string ToLower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The file-system names Windows programs know, for the host's common ones.
std::string WindowsFileSystemName(std::string_view type) {
    const std::string t = ToLower(type);
    if (t == "vfat") return "FAT32";
    if (t == "msdos" || t == "fat") return "FAT";
    if (t == "exfat") return "exFAT";
    // A volume mounted through ntfs-3g appears in the mount table as fuseblk.
    if (t == "ntfs" || t == "ntfs3" || t == "fuse.ntfs-3g" || t == "fuseblk") return "NTFS";
    if (t == "iso9660") return "CDFS";
    if (t == "udf") return "UDF";
    // A type not listed goes out in its own spelling, not the lowered one.
    return std::string(type);
}

std::optional<std::string> RootHost(std::string_view root) {
    if (root.empty()) return std::nullopt;
    return ToHostPath(root);
}

// The mapping of a drive root "X:\" (or "X:"), if the letter is mapped.
std::optional<DriveMapping> MappingOfRoot(std::string_view root) {
    // Only the first two characters count, so "c:\dir" finds drive C as well, while a root such as
    // "\\server\share" has no colon there and finds nothing.
    if (root.size() < 2 || root[1] != ':') return std::nullopt;
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(root[0])));
    for (const auto& m : DriveMap())
        if (m.Letter == letter) return m;
    return std::nullopt;
}

// A drive mapped below the network mount directory is a connected share.
bool IsMappedShare(std::string_view root) {
    const auto m = MappingOfRoot(root);
    const std::string mount = NetworkMountDir();
    // The added slash keeps siblings out: with /net as the directory, /net/a is a share and
    // /network is not. An empty directory has to be ruled out first, as the prefix would then be
    // "/" and fit every absolute path.
    return m && !mount.empty() && (m->HostRoot == mount || m->HostRoot.starts_with(mount + "/"));
}

std::optional<std::string> RecordedLabel(std::string_view root) {
    const auto m = MappingOfRoot(root);
    if (!m) return std::nullopt;
    auto& s = State();
    std::lock_guard lock(s.Mutex);
    const auto it = s.DriveLabels.find(m->Letter);
    // A label counts only for the host directory it was given to; once the letter is mapped
    // elsewhere, the old label no longer shows.
    if (it == s.DriveLabels.end() || it->second.first != m->HostRoot) return std::nullopt;
    return it->second.second;
}

// The volume label of a block device, from the udev links in /dev/disk/by-label.
std::string LabelOfDevice(const std::string& device) {
    char real[PATH_MAX];
    // Sources that are no path, such as "tmpfs" or "server:/export", have no label to look for.
    // Both this name and the links below are resolved, so that they meet at the same device node.
    if (device.empty() || device[0] != '/' || !::realpath(device.c_str(), real)) return {};
    const std::string target = real;
    DIR* d = ::opendir("/dev/disk/by-label");
    if (!d) return {};
    std::string label;
    while (dirent* e = ::readdir(d)) {
        if (e->d_name[0] == '.') continue;
        const std::string link = std::string("/dev/disk/by-label/") + e->d_name;
        char r[PATH_MAX];
        if (::realpath(link.c_str(), r) && target == r) {
            // udev writes unsafe characters as \xNN.
            const std::string_view n = e->d_name;
            for (size_t i = 0; i < n.size(); ++i) {
                if (n[i] == '\\' && i + 3 < n.size() && n[i + 1] == 'x' && std::isxdigit(static_cast<unsigned char>(n[i + 2])) &&
                    std::isxdigit(static_cast<unsigned char>(n[i + 3]))) {
                    // "\x20" becomes the byte 32, a space; both digits were checked above, since
                    // stoi throws on text that is no number.
                    label.push_back(static_cast<char>(std::stoi(std::string(n.substr(i + 2, 2)), nullptr, 16)));
                    i += 3;
                } else {
                    label.push_back(n[i]);
                }
            }
            break;
        }
    }
    ::closedir(d);
    return label;
}

}  // namespace

std::vector<MountEntry> ParseMountTable(std::string_view text) {
    std::vector<MountEntry> table;
    std::istringstream in{std::string(text)};
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string dev, dir, type;
        if (!(fields >> dev >> dir >> type)) continue;
        // Unescaped only after the split, or a mount point with a space in it would fall apart
        // into two fields.
        table.push_back({Unescape(dev), Unescape(dir), type});
    }
    return table;
}

std::vector<MountEntry> ReadMountTable() {
    // Read again only when the kernel says the table changed: an open /proc/self/mounts is
    // marked with POLLPRI after every mount and unmount, once. A directory's read asks for
    // its drive's type and volume several times, and each read of the table had cost a
    // parse of every line.
    static std::mutex mutex;
    static int fd = -1;
    static std::optional<std::vector<MountEntry>> kept;
    const std::lock_guard lock(mutex);
    // Stays open for the life of the process, since the change mark belongs to this open file.
    if (fd < 0) fd = ::open("/proc/self/mounts", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    pollfd changed{fd, POLLPRI, 0};
    // A zero timeout makes this a question, not a wait. Asking also takes the mark, and it comes
    // before the read, so a mount made during the read marks the file again for the next call.
    if (kept && ::poll(&changed, 1, 0) == 0) return *kept;
    std::string text;
    char block[8192];
    for (off_t at = 0;;) {
        // Reading at an explicit offset starts from the top each time, wherever the last read
        // ended.
        const ssize_t n = ::pread(fd, block, sizeof block, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // The mark is already taken, so a table kept here would pass for current at the next
            // call.
            kept.reset();
            return {};
        }
        if (n == 0) break;
        text.append(block, static_cast<size_t>(n));
        at += n;
    }
    kept = ParseMountTable(text);
    return *kept;
}

// Picks the longest mount point that holds the path. The comparison is textual, so the path should
// be absolute with its links resolved. With "/" and "/mnt/usb" mounted, /mnt/usb/a belongs to the
// second, but /mnt/usbstick to "/", because a slash must follow the mount point.
std::optional<MountEntry> MountOf(const std::vector<MountEntry>& table, std::string_view hostPath) {
    const MountEntry* best = nullptr;
    for (const auto& m : table) {
        const std::string_view mp = m.MountPoint;
        const bool inside = mp == "/" || hostPath == mp ||
                            (hostPath.starts_with(mp) && hostPath.size() > mp.size() && hostPath[mp.size()] == '/');
        // Later lines are mounted over earlier ones on the same point.
        if (inside && (!best || mp.size() >= best->MountPoint.size())) best = &m;
    }
    if (!best) return std::nullopt;
    return *best;
}

bool IsNetworkFileSystem(std::string_view type) {
    const std::string t = ToLower(type);
    static const char* const kNetwork[] = {"cifs", "smb3", "smbfs", "nfs", "nfs4", "fuse.sshfs", "sshfs",
                                           "davfs", "fuse.davfs", "9p", "afs", "ncpfs", "fuse.rclone", "ceph",
                                           "glusterfs", "fuse.glusterfs", "lustre"};
    return std::find(std::begin(kNetwork), std::end(kNetwork), t) != std::end(kNetwork);
}

std::vector<std::string> LogicalDrives() {
    std::vector<std::string> roots;
    for (const auto& m : DriveMap()) roots.push_back(std::string(1, m.Letter) + ":\\");
    return roots;
}

DriveType GetDriveType(std::string_view root) {
    const auto host = RootHost(root);
    if (!host) return DriveType::NoRootDir;
    struct stat st;
    if (::stat(host->c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return DriveType::NoRootDir;
    // A root that starts with two slashes of either kind is a network path, whatever file system
    // lies behind it here.
    if (root.size() >= 2 && (root[0] == '\\' || root[0] == '/') && (root[1] == '\\' || root[1] == '/')) {
        return DriveType::Remote;
    }
    if (IsMappedShare(root)) return DriveType::Remote;
    char real[PATH_MAX];
    const std::string path = ::realpath(host->c_str(), real) ? std::string(real) : *host;
    const auto mount = MountOf(ReadMountTable(), path);
    // Without a mount entry, as when the table cannot be read, the drive counts as fixed.
    if (!mount) return DriveType::Fixed;
    const std::string t = ToLower(mount->Type);
    if (IsNetworkFileSystem(t)) return DriveType::Remote;
    if (t == "iso9660" || t == "udf") return DriveType::CdRom;
    if (t == "tmpfs" || t == "ramfs") return DriveType::RamDisk;
    // The place is asked last, so a disc mounted below /media is still a CdRom.
    if (mount->MountPoint.starts_with("/media/") || mount->MountPoint.starts_with("/run/media/")) {
        return DriveType::Removable;
    }
    return DriveType::Fixed;
}

std::optional<VolumeInfo> GetVolumeInformation(std::string_view root) {
    const auto host = RootHost(root);
    if (!host) return std::nullopt;
    struct statvfs vfs;
    if (::statvfs(host->c_str(), &vfs) != 0) return std::nullopt;
    VolumeInfo info;
    // Folds both halves of the id into 32 bits: 0x0000000500000003 gives 3 ^ 5 = 6.
    info.Serial = static_cast<uint32_t>(vfs.f_fsid ^ (static_cast<uint64_t>(vfs.f_fsid) >> 32));
    char real[PATH_MAX];
    const std::string path = ::realpath(host->c_str(), real) ? std::string(real) : *host;
    if (const auto mount = MountOf(ReadMountTable(), path)) {
        info.FileSystem = WindowsFileSystemName(mount->Type);
        info.Label = LabelOfDevice(mount->Device);
    }
    // Comes after the device's label in order to replace it; a label recorded as empty replaces it
    // too.
    if (auto label = RecordedLabel(root)) info.Label = std::move(*label);
    return info;
}

// Only records the label in the program's state; the device is not written to. A root without a
// mapped letter is refused, as the letter is the key.
bool SetVolumeLabel(std::string_view root, std::string_view label) {
    const auto m = MappingOfRoot(root);
    if (!m || !RootHost(root)) return false;
    auto& s = State();
    std::lock_guard lock(s.Mutex);
    s.DriveLabels[m->Letter] = {m->HostRoot, std::string(label)};
    return true;
}

std::optional<DiskSpace> GetDiskFreeSpace(std::string_view windowsPath) {
    const auto host = ToHostPath(windowsPath);
    if (!host) return std::nullopt;
    struct statvfs vfs;
    struct stat st;
    if (::statvfs(host->c_str(), &vfs) != 0 || ::stat(host->c_str(), &st) != 0) return std::nullopt;
    // Block counts are in units of f_frsize; 1000 blocks of 4096 make 4096000 bytes.
    const uint64_t unit = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
    DiskSpace d;
    d.FreeToCaller = static_cast<uint64_t>(vfs.f_bavail) * unit;
    d.Total = static_cast<uint64_t>(vfs.f_blocks) * unit;
    // What the user can write, as `df` counts it: the blocks kept for the superuser are no
    // room for a copy of the user's.
    d.Free = d.FreeToCaller;
    d.ClusterSize = static_cast<uint32_t>(unit);
    // Two paths with the same number here lie on the same file system.
    d.Device = static_cast<uint64_t>(st.st_dev);
    return d;
}

}  // namespace zarvik::platform
