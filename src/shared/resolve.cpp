// Placeholder paths, path access and registry values: everything here reaches the
// environment, the registry or the file system through the platform layer.
#include <cstdint>

#include "platform/environment.h"
#include "platform/filesystem.h"
#include "app/app.h"
#include "shared/window_services.h"
#include "shared/debuglog.h"
#include "shared/network.h"
#include "shared/paths.h"
#include "shared/strings.h"

namespace zarvik {

namespace {

// A placeholder whose value is itself a placeholder is expanded again through the access
// check; a value that names itself must not recurse without end.
constexpr int kMaxNesting = 8;

// Declared ahead because it and ResolvePathAt call each other. Each nested check passes depth + 1,
// which is what ends the recursion.
int16_t CheckPathAccessAt(App& app, std::string_view path, int16_t connect, int depth);

// Splits the path at the first ":\" into a head and a tail, and replaces the head when it is a
// placeholder, the program's own name or an entry of the drive list. "ZARVIK:\sub" has the head
// "ZARVIK" and the tail "sub", and becomes the program directory joined with "sub". Past the
// nesting limit the text comes back unexpanded.
std::string ResolvePathAt(App& app, std::string_view path, int depth) {
    if (path.empty()) return {};
    std::string text(path);
    if (depth > kMaxNesting) return text;
    auto separator = text.find(":\\");
    // Without a separator find gives npos, so the head is the whole text and the tail stays empty.
    std::string head = text.substr(0, separator);
    std::string tail = separator == std::string::npos ? "" : text.substr(separator + 2);

    // A placeholder's value replaces the text only if it passes the access check; otherwise the
    // text keeps the placeholder as written. The -1 lets that check connect to a network path, so
    // resolving a path can bring up the logon question.
    auto expandIfReachable = [&](const std::string& value) {
        if (CheckPathAccessAt(app, value, -1, depth + 1)) text = JoinPath(value, tail);
    };
    // The prefix has five characters, so the size test demands at least one character of name
    // after it.
    if (head.size() > 5 && StartsWithNoCase(head, "*ENV_")) {
        std::string value = platform::GetEnv(head.substr(5)).value_or("");
        // Variables set outside the program hold host paths.
        if (value.starts_with('/')) value = platform::FromHostPath(value).value_or(value);
        expandIfReachable(value);
    } else if (head.size() > 5 && StartsWithNoCase(head, "*REG_")) {
        std::string key = head.substr(5);
        // The key is a named variable because RegistryPlaceholder cuts a trailing "_" off it in
        // place.
        expandIfReachable(RegistryPlaceholder("R", key));
    }

    std::optional<std::string> root;
    if (EqualsNoCase(head, "ZARVIK")) {
        root = platform::ProgramDirectory();
        // The size test keeps the backslash of a drive root such as "C:\".
        if (root->size() > 3 && root->back() == '\\') root->pop_back();
    } else {
        const auto& rows = app.Opt.DriveList;
        // A negative count becomes 0 and one beyond the stored rows is cut to their number, so the
        // loop stays inside the list.
        const size_t count = std::min<size_t>(std::max<int16_t>(app.Opt.DriveListCount, 0), rows.size());
        // A row matches with or without brackets: the head "DATA" finds a row named "[DATA]" or
        // "DATA". The first match wins.
        const std::string bracketed = "[" + head + "]";
        for (size_t i = 0; i < count; ++i) {
            if (EqualsNoCase(rows[i].Name, bracketed) || EqualsNoCase(rows[i].Name, head)) {
                root = rows[i].Root;
                break;
            }
        }
    }

    std::string result;
    if (root) {
        result = JoinPath(*root, tail);
    } else {
        result = text;
        // A user path in its stored form, "path>name".
        auto mark = text.find('>', 1);
        // "C:\docs>report" becomes "C:\docs", but only if that folder passes the check; otherwise
        // the ">" is taken as part of the path. The search starts at 1, so the part before the
        // mark is never empty.
        if (mark != std::string::npos && CheckPathAccessAt(app, text.substr(0, mark), -1, depth + 1))
            result = text.substr(0, mark);
    }
    if (result.size() > 3 && result.back() == '\\') result.pop_back();
    return result;
}

uint32_t Connect(const App& app, std::string_view remote, std::string_view user, std::string_view password) {
    return app.Network->Connect(remote, user, password);
}

// Codes for which a user name and password would not help; the caller shows a message for them
// instead of the logon question.
bool IsUnreachableNetworkCode(uint32_t code) {
    return code == kNetBadPath || code == kNetBadName || code == kNetNoNetOrBadPath || code == kNetNoNetwork;
}

// The logon question and the second connection. The password leaves RequestText and the
// requester's box as soon as it has been used, whatever the outcome.
bool ConnectWithLogon(App& app, const std::string& resolved) {
    auto setPathBox = [&](std::string_view text) { app.Main->SetPathBoxText(app.ActiveSide, text); };
    // The path box shows the saved path while the question is open and the requested one
    // afterwards.
    setPathBox(app.SavedPath);
    ShowRequester(app, kRequestNetworkLogon);
    setPathBox(resolved);
    bool reachable = false;
    if (app.RequestResult == kRequestOk) {
        reachable = Connect(app, resolved, app.RequestText2, app.RequestText) == kNetOk;
    }
    // Overwritten first because clear() only resets the length and can leave the characters in the
    // buffer.
    std::fill(app.RequestText.begin(), app.RequestText.end(), '\0');
    app.RequestText.clear();
    if (app.StandardRequester) app.StandardRequester->ClearBoxes();
    return reachable;
}

// Answers -1 for an accessible path and 0 otherwise. It first tries to list the directory, then
// connects if the path is a network one and connect is not 0, and last accepts a short path whose
// drive letter is in the drive list.
int16_t CheckPathAccessAt(App& app, std::string_view path, int16_t connect, int depth) {
    const std::string resolved = ResolvePathAt(app, path, depth);
    if (RemoveSpaces(resolved).empty()) return 0;

    bool reachable = platform::CanListDirectory(resolved);
    if (!reachable && IsUncPath(resolved) && connect != 0) {
        auto setBusy = [&](bool busy) { SetBusyPointer(app, busy); };
        setBusy(true);
        uint32_t code = Connect(app, resolved, "", "");
        if (app.Opt.TestMode == 1) DebugLog(app, "WNetAddConnection returns" + NumberText(code), 0);
        if (IsUnreachableNetworkCode(code)) {
            // The pointer goes back to normal before the message box waits for the user.
            setBusy(false);
            MessageBox(app, "Can not access network path !");
        } else if (code == kNetOk) {
            reachable = true;
        } else {
            // Any other code may be a matter of credentials, so the user is asked and the
            // connection tried once more.
            reachable = ConnectWithLogon(app, resolved);
        }
        setBusy(false);
    }
    // Three characters cover "D:" and "D:\"; a longer path on a drive without a medium stays
    // inaccessible.
    if (!reachable && resolved.size() <= 3) {
        // A known drive letter counts even while its drive holds no medium.
        const auto& rows = app.Opt.DriveList;
        const size_t count = std::min<size_t>(std::max<int16_t>(app.Opt.DriveListCount, 0), rows.size());
        for (size_t i = 0; i < count && !reachable; ++i) {
            reachable = rows[i].Root.size() == 3 && EqualsNoCase(rows[i].Root.substr(0, 1), resolved.substr(0, 1));
        }
    }
    return reachable ? -1 : 0;
}

}  // namespace

std::string ResolvePath(App& app, std::string_view path) { return ResolvePathAt(app, path, 0); }

int16_t CheckPathAccess(App& app, std::string_view path, int16_t connect) {
    return CheckPathAccessAt(app, path, connect, 0);
}

// Paths that differ in more than case count as different, even if they lead to the same folder. If
// only the case differs, the file system decides, since it may tell "Docs" from "docs".
bool SameFolderPath(std::string_view a, std::string_view b) {
    if (!EqualsNoCase(a, b)) return false;
    return a == b || platform::SameFile(a, b);
}

// Answers -1 if at least one entry found under the name is not a directory, else 0. A name without
// a backslash is looked up in the current directory.
int16_t FileExists(App& app, std::string_view path) {
    const std::string resolved = ResolvePath(app, path);
    if (resolved.empty()) return 0;
    auto separator = resolved.rfind('\\');
    std::string directory, name;
    if (separator == std::string::npos) {
        directory = platform::GetCurrentDirectory();
        name = resolved;
    } else {
        directory = resolved.substr(0, separator);
        // "C:" alone would mean the current directory of that drive, not its root.
        if (directory.size() == 2 && directory[1] == ':') directory += '\\';
        name = resolved.substr(separator + 1);
    }
    if (name.empty()) return 0;
    std::vector<platform::FindData> found;
    if (!platform::FindFiles(directory, name, found)) return 0;
    for (const auto& entry : found) {
        if (!(entry.Attributes & platform::kAttrDirectory)) return -1;
    }
    return 0;
}

// Takes the first character as the drive letter and goes to that drive's root before the full
// path: "D:\work" sets "D:\" and then "D:\work".
void ChangeDirectory(std::string_view path) {
    if (path.empty()) return;
    platform::SetCurrentDirectory(std::string(1, path[0]) + ":\\");
    platform::SetCurrentDirectory(path);
}

// Reads "key|value name", with an optional trailing "_" that asks for the end mark and is removed
// from the caller's string. Without a bar the value name is empty. A missing value and an empty
// one both give "<not available>", and the end mark is added to that text too.
std::string RegistryPlaceholder(std::string_view mode, std::string& key) {
    bool endMark = false;
    if (!key.empty() && key.back() == '_') {
        key.pop_back();
        endMark = true;
    }
    auto bar = key.find('|');
    std::string registryKey = key.substr(0, bar);
    std::string valueName = bar == std::string::npos ? "" : key.substr(bar + 1);
    std::string value = ReadRegistryValue(registryKey, valueName);
    std::string result;
    if (value.empty()) {
        result = "<not available>";
    } else if (mode == "r") {
        uint64_t number = 0;
        // Goes from the last byte to the first, so the first byte is the lowest: the bytes 01 02
        // give 0x0201, shown as 513. Of more than eight bytes only the first eight remain.
        for (auto it = value.rbegin(); it != value.rend(); ++it)
            number = (number << 8) | static_cast<unsigned char>(*it);
        result = NumberText(number);
    } else {
        result = value;
    }
    if (endMark) result += kRegistryEndMark;
    return result;
}

std::string ReadRegistryValue(std::string key, std::string_view valueName) {
    struct Root {
        const char* Name;
        uint32_t Number;
    };
    static constexpr Root kRoots[] = {
        {"HKEY_CLASSES_ROOT", platform::kHKeyClassesRoot},
        {"HKEY_CURRENT_USER", platform::kHKeyCurrentUser},
        {"HKEY_LOCAL_MACHINE", platform::kHKeyLocalMachine},
        {"HKEY_USERS", platform::kHKeyUsers},
        {"HKEY_UNKNOWN", platform::kHKeyPerformanceData},
        {"HKEY_CURRENT_CONFIG", platform::kHKeyCurrentConfig},
        {"HKEY_DYN_DATA", platform::kHKeyDynData},
    };
    // The first root name that matches decides which registry root is read; a key that starts with
    // none of them gives an empty text.
    for (const auto& root : kRoots) {
        if (StripKeyPrefix(root.Name, key)) return platform::RegistryRead(root.Number, key, valueName).value_or("");
    }
    return {};
}

}  // namespace zarvik
