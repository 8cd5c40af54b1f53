/*
 * Translates between program paths (drive letter, or two separators and a server name) and host
 * paths. Going in, a path is split into a host root and components, matched on disk first as
 * written and then without case, and checked so that its links stay within the mapped directories.
 * Going back, the deepest mapped root containing the host path decides the form. The drive map and
 * the network mount directory live in the shared PlatformState; unless set before, they are filled
 * from the environment on first use.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cctype>
#include <cstdlib>

#include "platform/environment.h"
#include "platform/filesystem.h"
#include "platform/host_names.h"
#include "platform/platform_state.h"
#include "platform/long_path.h"

namespace zarvik::platform {

namespace {

bool IsSep(char c) { return c == '\\' || c == '/'; }

// The components of a host path as written, "." and ".." included.
std::vector<std::string_view> SplitHost(std::string_view path) {
    // The parts are views into `path`, so its text must outlive them. Repeated and trailing
    // slashes give no empty parts.
    std::vector<std::string_view> parts;
    size_t i = 0;
    while (i < path.size()) {
        while (i < path.size() && path[i] == '/') ++i;
        size_t j = i;
        while (j < path.size() && path[j] != '/') ++j;
        if (j > i) parts.push_back(path.substr(i, j - i));
        i = j;
    }
    return parts;
}

// Splits a host path into its components, resolving "." and ".." lexically.
std::vector<std::string_view> HostComponents(std::string_view path) {
    std::vector<std::string_view> parts;
    for (const auto c : SplitHost(path)) {
        if (c == "..") {
            // A ".." at the top has nothing to remove and is dropped: "/a/../../b" gives "/b".
            if (!parts.empty()) parts.pop_back();
        } else if (c != ".") {
            parts.push_back(c);
        }
    }
    return parts;
}

// Gives a root its one form: a leading slash and none at the end, except for "/" itself.
// WithinRoots relies on this when it looks at the character just after the root.
std::string NormalizeHostRoot(std::string_view path) {
    std::string out;
    for (auto c : HostComponents(path)) {
        out.push_back('/');
        out.append(c);
    }
    return out.empty() ? "/" : out;
}

// Reads items separated by ";" and skips those it cannot read. "c=/a/; D:=/b/../c" gives C for
// "/a" and D for "/c". The result is sorted by letter, which FromHostPath uses to break ties.
std::vector<DriveMapping> ParseDriveSpec(std::string_view spec) {
    std::vector<DriveMapping> map;
    size_t i = 0;
    // The last item ends at the end of the text, so `i` becomes size + 1 and the loop stops; an
    // empty item is passed over.
    while (i <= spec.size()) {
        size_t j = spec.find(';', i);
        if (j == std::string_view::npos) j = spec.size();
        std::string_view item = spec.substr(i, j - i);
        while (!item.empty() && std::isspace(static_cast<unsigned char>(item.front()))) item.remove_prefix(1);
        while (!item.empty() && std::isspace(static_cast<unsigned char>(item.back()))) item.remove_suffix(1);
        // "C=/path"; "C:=/path" is accepted too.
        if (item.size() >= 3 && std::isalpha(static_cast<unsigned char>(item[0]))) {
            size_t eq = 1;
            if (item[eq] == ':') ++eq;
            if (eq < item.size() && item[eq] == '=' && eq + 1 < item.size() && item[eq + 1] == '/') {
                const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(item[0])));
                // A later item for the same letter replaces the earlier one, so a letter stands in
                // the map once.
                std::erase_if(map, [&](const DriveMapping& m) { return m.Letter == letter; });
                map.push_back({letter, NormalizeHostRoot(item.substr(eq + 1))});
            }
        }
        i = j + 1;
    }
    std::sort(map.begin(), map.end(), [](const auto& a, const auto& b) { return a.Letter < b.Letter; });
    return map;
}

// The environment's map counts only if at least one item of it can be read. Otherwise C is the
// whole host and H the home directory, the latter only when HOME is an absolute path.
std::vector<DriveMapping> DefaultDriveMap() {
    if (const char* env = std::getenv("ZARVIK_DRIVES"); env && *env) {
        auto map = ParseDriveSpec(env);
        if (!map.empty()) return map;
    }
    std::vector<DriveMapping> map{{'C', "/"}};
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') map.push_back({'H', NormalizeHostRoot(home)});
    return map;
}

// The caller holds `s.Mutex`. The flag, not an empty map, tells whether the drives were set, so a
// map set on purpose is never replaced by the default.
void EnsureDrives(PlatformState& s) {
    if (!s.DrivesSet) {
        s.Drives = DefaultDriveMap();
        s.DrivesSet = true;
    }
}

void EnsureNetMount(PlatformState& s) {
    if (!s.NetMountSet) {
        const char* env = std::getenv("ZARVIK_NETMOUNT");
        // The caller holds `s.Mutex`. A value that is not an absolute path means no mount
        // directory, and the flag below keeps the environment from being read again.
        s.NetMount = (env && env[0] == '/') ? NormalizeHostRoot(env) : std::string{};
        s.NetMountSet = true;
    }
}

// The parts point into the parsed path or, for a relative one, into the `scratch` string; both
// must live as long as this is used.
struct ParsedPath {
    std::string Root;                        // host directory the components start from
    std::vector<std::string_view> Parts;     // program-form components
};

// Splits a program path into its host root and components; nullopt when unreachable.
std::optional<ParsedPath> ParseWindowsPath(std::string_view wp, std::string& scratch) {
    ParsedPath p;
    std::string_view rest;
    auto& s = State();
    if (wp.size() >= 2 && IsSep(wp[0]) && IsSep(wp[1])) {
        std::string mount;
        {
            std::lock_guard lock(s.Mutex);
            EnsureNetMount(s);
            mount = s.NetMount;
        }
        if (mount.empty()) return std::nullopt;
        // The server is simply the first component below the mount directory: with "/net" mounted,
        // \\srv\share\f becomes root "/net" and parts "srv", "share", "f".
        p.Root = mount;
        rest = wp.substr(2);
        if (rest.empty() || IsSep(rest[0])) return std::nullopt;  // no server name
    } else {
        char letter = 0;
        if (wp.size() >= 2 && std::isalpha(static_cast<unsigned char>(wp[0])) && wp[1] == ':') {
            letter = static_cast<char>(std::toupper(static_cast<unsigned char>(wp[0])));
            rest = wp.substr(2);
        } else {
            // Relative to the current directory, or to the root of its drive.
            const std::string cwd = GetCurrentDirectory();
            if (cwd.empty()) return std::nullopt;
            if (!wp.empty() && IsSep(wp[0])) {
                // A path from the root of the current drive has no meaning while the current
                // directory is a network one, which has no letter.
                if (cwd.size() >= 2 && IsSep(cwd[0])) return std::nullopt;
                letter = cwd[0];
                rest = wp;
            } else {
                scratch = cwd;
                if (!scratch.empty() && !IsSep(scratch.back())) scratch.push_back('\\');
                scratch.append(wp);
                // The joined path is parsed as if it had been written in full. It stays in
                // `scratch` because the returned parts point into it.
                return ParseWindowsPath(scratch, scratch);
            }
        }
        std::lock_guard lock(s.Mutex);
        EnsureDrives(s);
        auto it = std::find_if(s.Drives.begin(), s.Drives.end(), [&](const auto& m) { return m.Letter == letter; });
        if (it == s.Drives.end()) return std::nullopt;
        p.Root = it->HostRoot;
    }
    size_t i = 0;
    while (i < rest.size()) {
        while (i < rest.size() && IsSep(rest[i])) ++i;
        size_t j = i;
        while (j < rest.size() && !IsSep(rest[j])) ++j;
        const std::string_view c = rest.substr(i, j - i);
        if (c == "..") {
            // Resolved on the text alone, before any link is looked at, and never above the root:
            // "C:\a\..\..\b" is "C:\b".
            if (!p.Parts.empty()) p.Parts.pop_back();
        } else if (!c.empty() && c != ".") {
            p.Parts.push_back(c);
        }
        i = j;
    }
    return p;
}

bool Exists(const std::string& host) {
    struct stat st;
    // lstat, so a symbolic link counts as there even when its target is missing.
    return ::lstat(LongPath(host).c_str(), &st) == 0;
}

struct NoCaseMatch {
    std::string Name;
    bool Unique = true;
};

// The host name in `dir` that equals `name` without case; the smallest of several.
std::optional<NoCaseMatch> FindNoCase(const std::string& dir, std::string_view name) {
    const auto matches = MatchNamesNoCase(dir, name);
    if (!matches || matches->empty()) return std::nullopt;
    return NoCaseMatch{matches->front(), matches->size() == 1};
}

struct Resolution {
    std::string Host;
    // A component was one of several host names that differ only in case.
    bool Guessed = false;
};

// The host directories the program may reach when the drive map leaves some of the host
// out (no drive for "/"), with their links resolved; nullopt when every path is reachable.
std::optional<std::vector<std::string>> RestrictedRoots() {
    std::vector<std::string> roots;
    {
        auto& s = State();
        std::lock_guard lock(s.Mutex);
        EnsureDrives(s);
        EnsureNetMount(s);
        for (const auto& m : s.Drives) {
            // A drive on "/" makes every host path reachable, and the checks on links are then
            // skipped altogether.
            if (m.HostRoot == "/") return std::nullopt;
            roots.push_back(m.HostRoot);
        }
        if (!s.NetMount.empty()) roots.push_back(s.NetMount);
    }
    // Done after the lock is released, as it reads the file system. The roots are compared with
    // resolved paths, so their own links must be resolved too; a root that cannot be resolved
    // stays as written.
    for (auto& r : roots) r = ResolveLinks(r).value_or(r);
    return roots;
}

bool WithinRoots(const std::string& path, const std::vector<std::string>& roots) {
    return std::any_of(roots.begin(), roots.end(), [&](const std::string& root) {
        // The character after the root must end a component: root "/home/a" holds "/home/a/x" but
        // not "/home/ab".
        return path.starts_with(root) && (path.size() == root.size() || path[root.size()] == '/');
    });
}

// With a restricted map, a path whose links lead out of every mapped directory is not
// reachable, lest a link planted inside reads or writes the rest of the host.
bool StaysInside(const std::string& host, bool followLeaf) {
    const auto roots = RestrictedRoots();
    if (!roots) return true;
    std::optional<std::string> real;
    if (followLeaf) {
        real = ResolveLinks(host);
    } else {
        // Only the directory above is resolved and the leaf is joined on unresolved, so a link
        // that itself lies inside is accepted wherever it points.
        const size_t slash = host.rfind('/');
        real = ResolveLinks(slash == 0 ? "/" : host.substr(0, slash));
        if (real) *real = JoinHost(*real, host.substr(slash + 1));
    }
    return real && WithinRoots(*real, *roots);
}

// Finds the host path for a program path. The path as written wins whenever it exists; only
// otherwise are names compared without case. What cannot be found is kept as written, so a file
// about to be made gets a path too. With `keepLeaf` the last component is never looked up.
std::optional<Resolution> Resolve(std::string_view windowsPath, bool keepLeaf) {
    std::string scratch;
    auto parsed = ParseWindowsPath(windowsPath, scratch);
    if (!parsed) return std::nullopt;
    std::vector<std::string> hostParts;
    hostParts.reserve(parsed->Parts.size());
    Resolution r{parsed->Root};
    for (auto c : parsed->Parts) {
        hostParts.push_back(ProgramNameToHost(c));
        r.Host = JoinHost(r.Host, hostParts.back());
    }
    if (hostParts.empty() || Exists(r.Host)) return r;

    // Not there as written: look each component up without case (and by short name). Most
    // often only the last one is missing (a file about to be made): when the directory above
    // it is there as written, so is every directory on the way, and only the last is looked up.
    const size_t lookups = keepLeaf ? hostParts.size() - 1 : hostParts.size();
    size_t k = 0;
    if (hostParts.size() >= 2) {
        // Takes off the last component and its slash. With two or more components, something of
        // the path always remains.
        std::string parent = r.Host.substr(0, r.Host.size() - hostParts.back().size() - 1);
        if (Exists(parent)) {
            r.Host = std::move(parent);
            // For "C:\Docs\Sub\new.txt" with "Docs\Sub" there as written, `k` becomes 2 and only
            // "new.txt" is looked up, or nothing at all with `keepLeaf`.
            k = hostParts.size() - 1;
        }
    }
    if (k == 0) r.Host = parsed->Root;
    bool asWritten = true;  // every component so far is the one written
    for (; k < lookups; ++k) {
        std::string next = JoinHost(r.Host, hostParts[k]);
        // The whole path as written was looked at already.
        const bool knownMissing = asWritten && k + 1 == hostParts.size();
        // Once a component was replaced by a match, the path differs from the one tested at the
        // start, so even the last component must be tested again.
        if (!knownMissing && Exists(next)) {
            r.Host = std::move(next);
            continue;
        }
        asWritten = false;
        std::optional<NoCaseMatch> match = FindNoCase(r.Host, parsed->Parts[k]);
        // Short names are tried only after the long names fail, and only for a component with a
        // "~".
        if (!match && parsed->Parts[k].find('~') != std::string_view::npos) {
            if (auto byShort = FindByShortName(r.Host, parsed->Parts[k])) match = NoCaseMatch{std::move(*byShort)};
        }
        // Nothing below a missing component can exist, so the search ends and the loop below adds
        // the rest as written.
        if (!match) break;
        // Stays set once any component had several candidates; ToHostPathForChange then refuses
        // the path.
        r.Guessed |= !match->Unique;
        r.Host = JoinHost(r.Host, match->Name);
    }
    for (; k < hostParts.size(); ++k) r.Host = JoinHost(r.Host, hostParts[k]);
    return r;
}

std::optional<Resolution> ResolveInside(std::string_view windowsPath, bool keepLeaf, bool followLeaf) {
    auto r = Resolve(windowsPath, keepLeaf);
    // The check comes after the lookup because it needs the names actually found on disk, whose
    // links it follows.
    if (r && !StaysInside(r->Host, followLeaf)) return std::nullopt;
    return r;
}

}  // namespace

std::optional<std::string> ResolveLinks(const std::string& hostPath) {
    // As realpath, but a component that does not exist (yet) ends the links, not the walk.
    constexpr int kMaxLinks = 40;
    std::vector<std::string> todo;
    // ".." is taken after the links before it are resolved, as the system does.
    auto push = [&](std::string_view path) {
        const auto parts = SplitHost(path);
        for (auto it = parts.rbegin(); it != parts.rend(); ++it) todo.emplace_back(*it);
    };
    push(hostPath);
    std::string out;
    int links = 0;
    char target[PATH_MAX];
    while (!todo.empty()) {
        const std::string c = std::move(todo.back());
        todo.pop_back();
        if (c == ".") continue;
        if (c == "..") {
            // Cuts the last component: "/a/b" becomes "/a", and "/a" becomes the empty string,
            // which stands for the root here.
            out.resize(out.empty() ? 0 : out.rfind('/'));
            continue;
        }
        std::string next = out + "/" + c;
        struct stat st;
        if (::lstat(LongPath(next).c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
            if (++links > kMaxLinks) return std::nullopt;
            const ssize_t n = ::readlink(LongPath(next).c_str(), target, sizeof target);
            // A result that fills the buffer may have been cut short, so it is refused rather than
            // followed to a wrong place.
            if (n <= 0 || n >= static_cast<ssize_t>(sizeof target)) return std::nullopt;
            const std::string_view t(target, static_cast<size_t>(n));
            // An absolute target starts again from the root. A relative one goes on from `out`,
            // which is still the link's own directory: "/a/b" linking to "../c" takes ".." from
            // "/a" and ends at "/c".
            if (t.front() == '/') out.clear();
            push(t);
            continue;
        }
        out = std::move(next);
    }
    return out.empty() ? "/" : out;
}

std::string JoinHost(std::string_view dir, std::string_view name) {
    std::string out(dir);
    // Adds a slash only where none is, so "/" and "a" give "/a" and not "//a".
    if (out.empty() || out.back() != '/') out.push_back('/');
    out.append(name);
    return out;
}

const std::vector<DriveMapping>& DriveMap() {
    auto& s = State();
    std::lock_guard lock(s.Mutex);
    EnsureDrives(s);
    return s.Drives;
}

void SetDriveMap(std::string_view spec) {
    auto& s = State();
    // An empty text brings back the default map. The new map is built before the lock is taken and
    // then replaces the old one whole.
    auto map = spec.empty() ? DefaultDriveMap() : ParseDriveSpec(spec);
    std::lock_guard lock(s.Mutex);
    s.Drives = std::move(map);
    s.DrivesSet = true;
}

void SetNetworkMountDir(std::string_view hostDir) {
    auto& s = State();
    std::lock_guard lock(s.Mutex);
    // Anything but an absolute path turns network paths off; the flag keeps the environment from
    // turning them on again.
    s.NetMount = (!hostDir.empty() && hostDir[0] == '/') ? NormalizeHostRoot(hostDir) : std::string{};
    s.NetMountSet = true;
}

const std::string& NetworkMountDir() {
    auto& s = State();
    std::lock_guard lock(s.Mutex);
    EnsureNetMount(s);
    return s.NetMount;
}

std::vector<std::string> NetworkMountServers() {
    std::vector<std::string> servers;
    const std::string mount = NetworkMountDir();
    if (mount.empty()) return servers;
    DIR* d = ::opendir(LongPath(mount).c_str());
    if (!d) return servers;
    while (dirent* e = ::readdir(d)) {
        const std::string_view n = e->d_name;
        if (n == "." || n == "..") continue;
        struct stat st;
        // stat follows links, so a link to a directory counts as a server while plain files do
        // not.
        if (::stat(JoinHost(mount, n).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            servers.push_back(HostNameToProgram(n));
        }
    }
    ::closedir(d);
    std::sort(servers.begin(), servers.end());
    return servers;
}

std::optional<std::string> ToHostPath(std::string_view windowsPath) {
    // Takes the chosen name even where several differ only in case; callers about to change
    // something use ToHostPathForChange instead.
    auto r = ResolveInside(windowsPath, false, true);
    if (!r) return std::nullopt;
    return std::move(r->Host);
}

bool IsRootPath(std::string_view windowsPath) {
    std::string scratch;
    const auto parsed = ParseWindowsPath(windowsPath, scratch);
    if (!parsed) return false;
    const bool unc = windowsPath.size() >= 2 && IsSep(windowsPath[0]) && IsSep(windowsPath[1]);
    // A drive's root has no components left, so "C:\a\.." counts as well. For a network path the
    // server and share together are the root, hence up to two.
    return parsed->Parts.size() <= (unc ? 2u : 0u);
}

std::optional<std::string> ToHostPathForChange(std::string_view windowsPath, Leaf leaf) {
    auto r = ResolveInside(windowsPath, leaf == Leaf::AsWritten, leaf == Leaf::Follow);
    // With "Readme" and "README" both present, "readme" could mean either, so no path is given
    // rather than changing the wrong one.
    if (!r || r->Guessed) return std::nullopt;
    return std::move(r->Host);
}

std::optional<std::string> FromHostPath(std::string_view hostPath) {
    if (hostPath.empty() || hostPath[0] != '/') return std::nullopt;
    const auto parts = HostComponents(hostPath);
    auto isPrefix = [&](const std::vector<std::string_view>& root) {
        // Compares whole components, so "/home/a" is no prefix of "/home/ab"; the root "/" has
        // none and fits every path.
        return root.size() <= parts.size() && std::equal(root.begin(), root.end(), parts.begin());
    };
    auto& s = State();
    std::lock_guard lock(s.Mutex);
    EnsureDrives(s);
    EnsureNetMount(s);
    const DriveMapping* best = nullptr;
    size_t bestDepth = 0;
    for (const auto& m : s.Drives) {
        const auto root = HostComponents(m.HostRoot);
        // The deepest root wins: with C on "/" and H on "/home/u", "/home/u/doc" becomes "H:\doc".
        // Between equal roots the first letter stays.
        if (isPrefix(root) && (!best || root.size() > bestDepth)) {
            best = &m;
            bestDepth = root.size();
        }
    }
    std::string out;
    size_t skip = bestDepth;
    if (!s.NetMount.empty()) {
        const auto root = HostComponents(s.NetMount);
        // The network form needs at least a server name below the mount directory. It wins over a
        // drive of the same depth, but a drive mapped deeper inside the mount keeps its letter.
        if (isPrefix(root) && parts.size() > root.size() && (!best || root.size() >= bestDepth)) {
            out = "\\\\";
            for (size_t i = root.size(); i < parts.size(); ++i) {
                if (i > root.size()) out.push_back('\\');
                HostNameToProgram(parts[i], out);
            }
            return out;
        }
    }
    if (!best) return std::nullopt;
    out.push_back(best->Letter);
    out += ":\\";
    // Components the drive's root already covers are left out; a path equal to the root gives just
    // the letter, colon and backslash.
    for (size_t i = skip; i < parts.size(); ++i) {
        if (i > skip) out.push_back('\\');
        HostNameToProgram(parts[i], out);
    }
    return out;
}

}  // namespace zarvik::platform
