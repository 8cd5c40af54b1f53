// The emulated registry: a text file the user edits, in the layout of a ".reg" export:
//
//   ; comment
//   [HKEY_CURRENT_USER\Software\Example]
//   "Value name"="text with \"quotes\" and \\ backslashes"
//   @="the key's default value"
//   "Count"=dword:0000001f
//
// Root names may be abbreviated (HKCU, HKLM, HKCR, HKU, HKCC); key and value names
// match without case; a value may also be written unquoted (Name=text). Values the
// system supplies itself (the program's App Paths entry) come after the file's.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>

#include "platform/environment.h"
#include "platform/filesystem.h"
#include "platform/platform_state.h"
#include "platform/registry_store.h"

namespace zarvik::platform {

namespace {

// The file holds the few values the program reads; one far larger is not such a file.
constexpr uint64_t kMaxRegistryFileBytes = 16u << 20;

std::string Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return std::string(s);
}

std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Reads a quoted text at `pos` (which is at the opening quote); nullopt when unclosed.
std::optional<std::string> Quoted(std::string_view line, size_t& pos) {
    std::string out;
    for (++pos; pos < line.size(); ++pos) {
        const char c = line[pos];
        if (c == '"') {
            ++pos;
            return out;
        }
        if (c == '\\' && pos + 1 < line.size()) {
            out.push_back(line[++pos]);
        } else {
            out.push_back(c);
        }
    }
    return std::nullopt;
}

std::string NormalizeKey(std::string_view key) {
    std::string out;
    for (char c : key) {
        if (c == '/') c = '\\';
        if (c == '\\' && (out.empty() || out.back() == '\\')) continue;
        out.push_back(c);
    }
    while (!out.empty() && out.back() == '\\') out.pop_back();
    return Upper(out);
}

std::string HostRegistryFile() {
    auto& s = State();
    {
        std::lock_guard lock(s.Mutex);
        if (s.RegistryFile) return *s.RegistryFile;
    }
    if (const char* env = std::getenv("ZARVIK_REGISTRY"); env && *env) return env;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') {
        return std::string(xdg) + "/zarvik/registry.txt";
    }
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.config/zarvik/registry.txt";
    return {};
}

}  // namespace

std::optional<uint32_t> RegistryRootFromName(std::string_view name) {
    const std::string n = Upper(name);
    if (n == "HKEY_CLASSES_ROOT" || n == "HKCR") return kHKeyClassesRoot;
    if (n == "HKEY_CURRENT_USER" || n == "HKCU") return kHKeyCurrentUser;
    if (n == "HKEY_LOCAL_MACHINE" || n == "HKLM") return kHKeyLocalMachine;
    if (n == "HKEY_USERS" || n == "HKU") return kHKeyUsers;
    if (n == "HKEY_PERFORMANCE_DATA") return kHKeyPerformanceData;
    if (n == "HKEY_CURRENT_CONFIG" || n == "HKCC") return kHKeyCurrentConfig;
    if (n == "HKEY_DYN_DATA") return kHKeyDynData;
    return std::nullopt;
}

std::optional<std::string> RegistryLookup(std::string_view storeText, uint32_t root, std::string_view subKey,
                                          std::string_view valueName) {
    const std::string wantKey = NormalizeKey(subKey);
    const std::string wantValue = Upper(valueName);
    bool inKey = false;
    std::istringstream in{std::string(storeText)};
    std::string raw;
    while (std::getline(in, raw)) {
        const std::string line = Trim(raw);
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line.front() == '[') {
            inKey = false;
            if (line.back() != ']') continue;
            const std::string_view full = std::string_view(line).substr(1, line.size() - 2);
            const size_t sep = full.find('\\');
            const auto r = RegistryRootFromName(full.substr(0, sep));
            const std::string_view key = sep == std::string_view::npos ? std::string_view{} : full.substr(sep + 1);
            inKey = r && *r == root && NormalizeKey(key) == wantKey;
            continue;
        }
        if (!inKey) continue;
        size_t pos = 0;
        std::string name;
        if (line[0] == '"') {
            auto q = Quoted(line, pos);
            if (!q) continue;
            name = *q;
        } else if (line[0] == '@') {
            pos = 1;
        } else {
            pos = line.find('=');
            if (pos == std::string::npos) continue;
            name = Trim(std::string_view(line).substr(0, pos));
        }
        while (pos < line.size() && line[pos] == ' ') ++pos;
        if (pos >= line.size() || line[pos] != '=') continue;
        ++pos;
        while (pos < line.size() && line[pos] == ' ') ++pos;
        if (Upper(name) != wantValue) continue;
        const std::string_view rest = std::string_view(line).substr(pos);
        if (!rest.empty() && rest[0] == '"') {
            size_t p = pos;
            if (auto v = Quoted(line, p)) return v;
            continue;
        }
        if (rest.size() > 6 && Upper(rest.substr(0, 6)) == "DWORD:") {
            char* end = nullptr;
            const unsigned long v = std::strtoul(std::string(rest.substr(6)).c_str(), &end, 16);
            return std::to_string(v);
        }
        return std::string(rest);
    }
    return std::nullopt;
}

std::optional<std::string> RegistryRead(uint32_t root, std::string_view subKey, std::string_view valueName) {
    const std::string file = HostRegistryFile();
    if (!file.empty()) {
        if (const auto text = ReadWholeHostFile(file, kMaxRegistryFileBytes)) {
            if (auto v = RegistryLookup(*text, root, subKey, valueName)) return v;
        }
    }
    // The program's own App Paths entry, as an installer would have written it.
    if (root == kHKeyLocalMachine &&
        NormalizeKey(subKey) == NormalizeKey("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Zarvik.exe")) {
        const std::string dir = ProgramDirectory();
        if (dir.empty()) return std::nullopt;
        if (valueName.empty()) return dir + (dir.ends_with('\\') ? "" : "\\") + "zarvik";
        if (Upper(valueName) == "PATH") return dir;
    }
    // The processor load and the swap in use, which only the Windows 9x family publishes
    // there, taken from /proc: the load as one character, the swap as the bytes of a signed
    // 32-bit number, lowest first.
    if (root == kHKeyDynData && NormalizeKey(subKey) == NormalizeKey("PerfStats\\StatData")) {
        if (Upper(valueName) == "KERNEL\\CPUUSAGE") return std::string(1, static_cast<char>(GetCpuUsage()));
        if (Upper(valueName) == "VMM\\CPGSWAPFILE") {
            const MemoryStatus m = GetMemoryStatus();
            const uint64_t swapTotal = m.TotalPageFile - m.TotalPhys;
            const uint64_t swapFree = m.AvailPageFile - m.AvailPhys;
            const uint64_t used = swapTotal > swapFree ? swapTotal - swapFree : 0;
            const auto bytes = static_cast<uint32_t>(std::min<uint64_t>(used, 0x7FFFFFFF));
            std::string value;
            for (int i = 0; i < 4; ++i) value += static_cast<char>((bytes >> (8 * i)) & 0xFF);
            return value;
        }
    }
    return std::nullopt;
}

void SetRegistryFile(std::string_view hostPath) {
    auto& s = State();
    std::lock_guard lock(s.Mutex);
    if (hostPath.empty()) {
        s.RegistryFile.reset();
    } else {
        s.RegistryFile = std::string(hostPath);
    }
}

}  // namespace zarvik::platform
