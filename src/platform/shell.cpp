/*
 * Moves entries to the trash, finds the applications registered for a MIME type, builds their
 * command lines and makes symbolic links. MoveToTrash maps the path to the host, picks the home
 * trash or one on the entry's own file system, and leaves the move to MoveIntoTrash. For opening a
 * file, MimeTypeOf yields the type, ApplicationsFor turns it into desktop entries with the
 * defaults first, and ApplicationCommand expands an entry's Exec line into an argument list.
 * Nothing is cached: each call reads the environment and the desktop files anew.
 */
#include "platform/shell.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>

#include "platform/environment.h"
#include "platform/filesystem.h"
#include "platform/platform_state.h"
#include "platform/process.h"

namespace zarvik::platform {

namespace {

std::string HomeDirectory() { return GetEnv("HOME").value_or("/"); }

// An XDG base directory: the variable when it names an absolute path, else the default.
std::string BaseDirectory(std::string_view variable, std::string_view fallback) {
    const auto value = GetEnv(variable);
    if (value && !value->empty() && value->front() == '/') return *value;
    return HomeDirectory() + std::string(fallback);
}

// Empty parts are dropped, so "a;;b;" gives a and b.
std::vector<std::string> SplitList(std::string_view text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in{std::string(text)};
    while (std::getline(in, part, separator))
        if (!part.empty()) parts.push_back(part);
    return parts;
}

// mkdir -p with private permissions for what it makes.
bool MakeDirectories(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    const size_t slash = path.find_last_of('/');
    // Parents come first: for /a/b/c with only /a present, the recursion makes /a/b and this call
    // then makes c.
    if (slash != std::string::npos && slash > 0 && !MakeDirectories(path.substr(0, slash))) return false;
    // EEXIST counts as success because another process may have made the directory since the stat
    // above.
    return ::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

// A directory of our own that no link stands in for.
bool OwnDirectory(const std::string& path) {
    struct stat st;
    // lstat looks at the link itself, so a link to a directory fails the S_ISDIR test.
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
}

// The top directory of the file system that holds `dir`: the last directory upwards on the
// same device.
std::string TopDirectory(std::string dir, dev_t device) {
    // With /mnt/usb mounted on its own device, /mnt/usb/a/b climbs to /mnt/usb/a and /mnt/usb,
    // then stops because /mnt is on another device.
    while (dir != "/") {
        const size_t slash = dir.find_last_of('/');
        const std::string parent = slash == 0 ? "/" : dir.substr(0, slash);
        struct stat st;
        if (::stat(parent.c_str(), &st) != 0 || st.st_dev != device) break;
        dir = parent;
    }
    return dir;
}

// The trash of the top directory: "$topdir/.Trash/$uid" when the administrator made a
// sticky ".Trash" that is no link, else "$topdir/.Trash-$uid".
std::optional<std::string> TopDirectoryTrash(const std::string& top) {
    const std::string uid = std::to_string(::getuid());
    // Empty for the root, so that the joined paths start with one slash and not two.
    const std::string base = top == "/" ? "" : top;
    struct stat st;
    const std::string shared = base + "/.Trash";
    // The sticky bit keeps users from renaming or removing each other's directories inside the
    // shared one.
    if (::lstat(shared.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX) != 0) {
        const std::string mine = shared + "/" + uid;
        // An existing name is accepted only after the ownership check, since it could be a link or
        // belong to another user. When the check fails, the separate directory below is tried.
        if ((::mkdir(mine.c_str(), 0700) == 0 || errno == EEXIST) && OwnDirectory(mine)) return mine;
    }
    const std::string own = base + "/.Trash-" + uid;
    if ((::mkdir(own.c_str(), 0700) == 0 || errno == EEXIST) && OwnDirectory(own)) return own;
    return std::nullopt;
}

// A path as the "Path" key of a trash info file writes it: escaped as in a URI.
std::string EscapedPath(std::string_view path) {
    static constexpr std::string_view kKept = "-_.~/!$&'()*+,;=:@";
    std::string out;
    // Room for the percent sign, two hex digits and the terminator.
    char hex[4];
    for (const char c : path) {
        // Unsigned, so that bytes above 127 print as two digits instead of a sign-extended number:
        // the UTF-8 bytes of "é" become %C3%A9.
        const auto u = static_cast<unsigned char>(c);
        if ((u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') ||
            kKept.find(c) != std::string_view::npos) {
            out += c;
        } else {
            std::snprintf(hex, sizeof hex, "%%%02X", u);
            out += hex;
        }
    }
    return out;
}

std::string LocalTimeText(std::time_t now) {
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

// A write may take only part of the text or be interrupted by a signal, so it goes on from the
// count already written until the whole text is out.
bool WriteWhole(int fd, std::string_view text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Reserves a name in the trash by making its info file, then renames the entry into
// "files". The info file goes again when the rename fails.
bool MoveIntoTrash(const std::string& hostPath, const std::string& trash, const std::string& infoPath) {
    const std::string files = trash + "/files", info = trash + "/info";
    if (!MakeDirectories(files) || !MakeDirectories(info)) return false;
    const std::string leaf = hostPath.substr(hostPath.find_last_of('/') + 1);
    const std::string content =
        "[Trash Info]\nPath=" + EscapedPath(infoPath) + "\nDeletionDate=" + LocalTimeText(std::time(nullptr)) + "\n";
    // The first try keeps the plain name, later ones add a number: a.txt, a.txt.2, a.txt.3, up to
    // a.txt.9999.
    for (int n = 1; n < 10000; ++n) {
        const std::string name = n == 1 ? leaf : leaf + "." + std::to_string(n);
        const std::string infoFile = info + "/" + name + ".trashinfo";
        // O_EXCL makes creating the file the reservation: of two processes that try the same name,
        // one gets it and the other sees EEXIST and moves on to the next number.
        const int fd = ::open(infoFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return false;
        }
        const bool written = WriteWhole(fd, content);
        ::close(fd);
        struct stat st;
        const std::string target = files + "/" + name;
        // rename silently replaces a file at its target, so the name has to be free in "files" too
        // before the entry is moved.
        if (written && ::lstat(target.c_str(), &st) != 0 && ::rename(hostPath.c_str(), target.c_str()) == 0)
            return true;
        const int error = written ? errno : EIO;
        ::unlink(infoFile.c_str());
        if (error == ENOENT || error == EEXIST) continue;  // taken in "files" already
        errno = error;
        return false;
    }
    errno = EEXIST;
    return false;
}

}  // namespace

bool MoveToTrash(std::string_view windowsPath) {
    const auto host = ToHostPathForChange(windowsPath, Leaf::Itself);
    if (!host) {
        errno = ENOENT;
        return false;
    }
    struct stat st;
    // lstat, so that a link is trashed as a link, and st_dev is the device of the entry itself
    // rather than of what it points to.
    if (::lstat(host->c_str(), &st) != 0) return false;
    const size_t slash = host->find_last_of('/');
    // The root, or a path that ends in a slash, leaves no entry name to store in the trash.
    if (slash == std::string::npos || slash + 1 == host->size()) {
        errno = EINVAL;
        return false;
    }
    // The directory with its links resolved; the entry itself stays what it is.
    char* resolved = ::realpath(slash == 0 ? "/" : host->substr(0, slash).c_str(), nullptr);
    if (resolved == nullptr) return false;
    const std::string dir = resolved;
    std::free(resolved);
    // The substring keeps its leading slash: /home/u/link/f, where link leads to /data, becomes
    // /data/f, and an entry directly under the root gets no double slash.
    const std::string path = (dir == "/" ? "" : dir) + host->substr(slash);

    const std::string dataHome = BaseDirectory("XDG_DATA_HOME", "/.local/share");
    struct stat home;
    // rename cannot cross file systems, so the home trash serves only entries on the same device
    // as the data directory. Its info files record the absolute path.
    if (MakeDirectories(dataHome) && ::stat(dataHome.c_str(), &home) == 0 && home.st_dev == st.st_dev)
        return MoveIntoTrash(path, dataHome + "/Trash", path);
    // Reached when the home trash is on another device or cannot be made. With /mnt/usb as top,
    // the entry /mnt/usb/a/f is recorded as a/f.
    const std::string top = TopDirectory(dir, st.st_dev);
    const auto trash = TopDirectoryTrash(top);
    if (!trash) {
        errno = EXDEV;
        return false;
    }
    // A top directory's trash names its files relative to that directory.
    return MoveIntoTrash(path, *trash, path.substr(top == "/" ? 1 : top.size() + 1));
}

namespace {

// Hidden stands for either of the keys Hidden and NoDisplay. It keeps an entry out of the
// directory scan in ApplicationsFor, not out of the defaults.
struct DesktopEntry {
    DesktopApplication Application;
    std::vector<std::string> MimeTypes;
    bool Hidden = false;
};

// The order is the precedence: the user's directory comes before the system ones, and
// FindDesktopEntry takes the first match.
std::vector<std::string> ApplicationDirectories() {
    std::vector<std::string> dirs{BaseDirectory("XDG_DATA_HOME", "/.local/share") + "/applications"};
    const auto list = GetEnv("XDG_DATA_DIRS");
    // A variable that is set but empty counts as unset and gives the two standard directories.
    for (const std::string& d : SplitList(list && !list->empty() ? *list : "/usr/local/share:/usr/share", ':'))
        dirs.push_back(d + "/applications");
    return dirs;
}

std::optional<DesktopEntry> ReadDesktopEntry(const std::string& path, const std::string& id) {
    std::ifstream in(path);
    if (!in) return std::nullopt;
    DesktopEntry entry;
    entry.Application.Id = id;
    bool inMain = false;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.starts_with("[")) {
            // Other groups, such as those for extra actions, carry Name and Exec keys of their
            // own, which would overwrite the main ones if they were read.
            inMain = line == "[Desktop Entry]";
            continue;
        }
        const size_t eq = line.find('=');
        if (!inMain || eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        // Keys are compared whole, so a translated "Name[de]" is passed over and the untranslated
        // name stays.
        if (key == "Name") entry.Application.Name = value;
        if (key == "Exec") entry.Application.Exec = value;
        if (key == "MimeType") entry.MimeTypes = SplitList(value, ';');
        if ((key == "Hidden" || key == "NoDisplay") && value == "true") entry.Hidden = true;
        if (key == "Terminal") entry.Application.Terminal = value == "true";
    }
    // Without a command there is nothing to start; FindDesktopEntry then goes on to the next
    // directory.
    if (entry.Application.Exec.empty()) return std::nullopt;
    return entry;
}

std::optional<DesktopEntry> FindDesktopEntry(const std::string& id) {
    for (const std::string& dir : ApplicationDirectories())
        if (auto entry = ReadDesktopEntry(dir + "/" + id, id)) return entry;
    return std::nullopt;
}

// The ids that the desktop's mimeapps.list files name as the default for the type, in the
// order of their precedence.
std::vector<std::string> DefaultIds(std::string_view mimeType) {
    // The user's configuration comes first, then both list files of each application directory. An
    // id named in several files appears several times in the result; ApplicationsFor drops the
    // repeats.
    std::vector<std::string> files{BaseDirectory("XDG_CONFIG_HOME", "/.config") + "/mimeapps.list"};
    for (const std::string& dir : ApplicationDirectories()) {
        files.push_back(dir + "/mimeapps.list");
        files.push_back(dir + "/defaults.list");
    }
    std::vector<std::string> ids;
    for (const std::string& file : files) {
        std::ifstream in(file);
        bool inDefaults = false;
        for (std::string line; std::getline(in, line);) {
            if (line.starts_with("[")) {
                inDefaults = line.starts_with("[Default Applications]");
                continue;
            }
            // The "=" belongs to the prefix, so that text/x does not match a line for text/x-c.
            if (inDefaults && line.starts_with(std::string(mimeType) + "="))
                for (const std::string& id : SplitList(line.substr(mimeType.size() + 1), ';')) ids.push_back(id);
        }
    }
    return ids;
}

}  // namespace

std::string MimeTypeOf(const std::string& hostPath) {
    struct stat st;
    // stat follows links, so a link to a directory counts as a directory, and no tool is started
    // for it.
    if (::stat(hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return "inode/directory";
    const std::vector<std::vector<std::string>> tools = {
        {"xdg-mime", "query", "filetype", hostPath},
        {"file", "--brief", "--mime-type", "--", hostPath},
    };
    // Both read the file's own bytes, outside input: held to the bounds every such child has.
    for (const auto& argv : tools) {
        // A tool that is missing, fails or gives an unusable answer hands over to the next one.
        if (!FindProgram(argv[0])) continue;
        BoundedRun run = RunBoundedProgram(argv);
        if (!run.Succeeded()) continue;
        std::string type = std::move(run.Output);
        while (!type.empty() && (type.back() == '\n' || type.back() == ' ')) type.pop_back();
        // A type has a slash and no blank; other output, such as an error sentence, is not taken
        // for one.
        if (type.find('/') != std::string::npos && type.find(' ') == std::string::npos) return type;
    }
    // Empty means the type is unknown, for which ApplicationsFor returns no applications.
    return {};
}

std::vector<DesktopApplication> ApplicationsFor(std::string_view mimeType) {
    std::vector<DesktopApplication> apps;
    // Compares ids, not names: an application already listed as a default, or from an earlier
    // directory, is not added again.
    const auto known = [&](const std::string& id) {
        for (const DesktopApplication& a : apps)
            if (a.Id == id) return true;
        return false;
    };
    if (mimeType.empty()) return apps;
    // Started without a terminal, such a program has no screen and no keyboard: it shows
    // nothing and ends with an error.
    const bool terminal = TerminalCommand().has_value();
    const auto usable = [terminal](const DesktopEntry& entry) { return terminal || !entry.Application.Terminal; };
    for (const std::string& id : DefaultIds(mimeType)) {
        const auto entry = FindDesktopEntry(id);
        if (entry && usable(*entry) && !known(id)) apps.push_back(entry->Application);
    }
    for (const std::string& dir : ApplicationDirectories()) {
        DIR* d = ::opendir(dir.c_str());
        if (d == nullptr) continue;
        std::vector<std::string> names;
        while (const dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (name.ends_with(".desktop")) names.push_back(name);
        }
        ::closedir(d);
        // readdir gives no fixed order; sorting keeps the list the same from call to call within
        // each directory.
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            if (known(name)) continue;
            const auto entry = ReadDesktopEntry(dir + "/" + name, name);
            if (!entry || entry->Hidden || !usable(*entry)) continue;
            for (const std::string& type : entry->MimeTypes)
                if (type == mimeType) {
                    // Leaving the loop here adds the entry once even when its MimeType list
                    // repeats the type.
                    apps.push_back(entry->Application);
                    break;
                }
        }
    }
    return apps;
}

std::vector<std::string> ApplicationCommand(const DesktopApplication& application, const std::string& hostPath) {
    // Words split at blanks outside double quotes; inside them a backslash keeps the next
    // character.
    std::vector<std::string> words;
    std::string word;
    // inWord is kept apart from the text so that a quoted empty string still counts as a word.
    bool inWord = false, quoted = false;
    const std::string& exec = application.Exec;
    for (size_t i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        if (quoted) {
            if (c == '\\' && i + 1 < exec.size()) {
                word += exec[++i];
            } else if (c == '"') {
                quoted = false;
            } else {
                word += c;
            }
        } else if (c == '"') {
            // Quotes may open in the middle of a word: a"b c"d becomes the single word ab cd.
            quoted = inWord = true;
        } else if (c == ' ' || c == '\t') {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(word);

    std::vector<std::string> argv;
    if (application.Terminal)
        if (auto terminal = TerminalCommand()) argv = std::move(*terminal);
    // Where the program's own words begin: 2 behind a terminal and its "-e", otherwise 0.
    const size_t programAt = argv.size();
    bool fileGiven = false;
    for (const std::string& w : words) {
        if (w == "%f" || w == "%F" || w == "%u" || w == "%U") {
            argv.push_back(hostPath);  // as a word of its own, whatever it holds
            fileGiven = true;
            continue;
        }
        // Icon, name and desktop file codes are dropped as whole words, leaving no empty argument
        // behind.
        if (w == "%i" || w == "%c" || w == "%k") continue;
        std::string out;
        for (size_t i = 0; i < w.size(); ++i) {
            // A percent sign at the very end has no code after it and is kept as it is.
            if (w[i] != '%' || i + 1 == w.size()) {
                out += w[i];
                continue;
            }
            // Codes inside a longer word are replaced in place: "--file=%f" with /tmp/x gives
            // "--file=/tmp/x" and "%%" gives "%". Other codes vanish from the word.
            const char code = w[++i];
            if (code == '%') out += '%';
            if (code == 'f' || code == 'F' || code == 'u' || code == 'U') {
                out += hostPath;
                fileGiven = true;
            }
        }
        argv.push_back(out);
    }
    // An Exec line that names no file code gets the file as its last argument: "viewer" becomes
    // viewer and the path. An Exec line without words gets nothing added.
    if (argv.size() > programAt && !fileGiven) argv.push_back(hostPath);
    return argv;
}

std::optional<std::vector<std::string>> TerminalCommand() {
    // The default applies only when the variable is unset. Set but empty, it means no terminal,
    // and ApplicationsFor then leaves out the applications that need one.
    const std::string terminal = GetEnv("ZARVIK_TERMINAL").value_or("x-terminal-emulator");
    if (terminal.empty() || !FindProgram(terminal)) return std::nullopt;
    return std::vector<std::string>{terminal, "-e"};
}

std::optional<std::vector<std::string>> SystemOpener() {
    // xdg-open is preferred; gio needs its "open" subcommand in front of the file.
    if (FindProgram("xdg-open")) return std::vector<std::string>{"xdg-open"};
    if (FindProgram("gio")) return std::vector<std::string>{"gio", "open"};
    return std::nullopt;
}

bool CreateSymbolicLink(std::string_view linkPath, std::string_view target) {
    const auto host = ToHostPathForChange(linkPath, Leaf::AsWritten);
    if (!host) {
        errno = ENOENT;
        return false;
    }
    std::string hostTarget(target);
    // A backslash or colon marks the target as a Windows path to be mapped to the host. Anything
    // else, such as ../lib/x, is stored in the link as written and stays relative.
    if (target.find('\\') != std::string_view::npos || target.find(':') != std::string_view::npos) {
        const auto mapped = ToHostPath(target);
        if (!mapped) {
            errno = ENOENT;
            return false;
        }
        hostTarget = *mapped;
    }
    // symlink does not ask whether the target exists, but fails with EEXIST when the link's own
    // name is taken.
    return ::symlink(hostTarget.c_str(), host->c_str()) == 0;
}

}  // namespace zarvik::platform
