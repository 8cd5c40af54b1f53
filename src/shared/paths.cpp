/*
 * Takes path texts apart and puts them together by looking at characters alone, without asking the
 * disk whether anything exists. The joining and parent functions know just the backslash as
 * separator, so text with forward slashes has to go through SlashToBackslash first.
 */
#include "shared/paths.h"

#include "shared/strings.h"

namespace zarvik {

void JoinPathInto(std::string& out, std::string_view directory, std::string_view name) {
    if (name.starts_with("\\\\") || (name.size() >= 3 && name.substr(1, 2) == ":\\")) {
        out.assign(name);
        return;
    }
    // Reserving the full length first means at most one allocation for the three pieces, and none
    // when the text already has the room.
    out.reserve(directory.size() + 1 + name.size());
    out.assign(directory);
    if (!out.empty() && out.back() != '\\') out += '\\';
    out += name;
}

std::string JoinPath(std::string_view directory, std::string_view name) {
    std::string out;
    JoinPathInto(out, directory, name);
    return out;
}

std::string ParentPath(std::string_view path) {
    std::string result(path);
    // The first character looked at is the last but one, which is how a final backslash is passed
    // over: "C:\a\" is cut at index 2. Texts shorter than two characters skip the loop.
    for (size_t i = path.size() >= 2 ? path.size() - 1 : 0; i-- > 0;) {
        if (path[i] == ':') {
            result = std::string(path.substr(0, 2)) + "\\";
            break;
        }
        if (path[i] == '\\') {
            // The leading "\\" of a network path is never cut.
            if (path.starts_with("\\\\") && i <= 1) break;
            result = std::string(path.substr(0, i));
            break;
        }
    }
    // Cutting "C:\a" at its backslash leaves "C:", which needs its backslash back to mean the
    // root.
    if (result.size() == 2 && result[1] == ':') result += '\\';
    return result;
}

// The result points into the caller's text and must not outlive it. A path ending in a backslash
// gives an empty name.
std::string_view FileNameIn(std::string_view path) {
    const size_t pos = path.rfind('\\');
    return pos == std::string_view::npos ? path : path.substr(pos + 1);
}

std::string FileNamePart(std::string_view path) { return std::string(FileNameIn(path)); }

namespace {

std::string Replace(std::string_view text, char from, char to) {
    std::string out(text);
    for (char& c : out) {
        if (c == from) c = to;
    }
    return out;
}

}  // namespace

bool IsDriveRowRoot(std::string_view root) { return root.size() == 3 && root[1] == ':' && root[2] == '\\'; }

bool IsDriveAlone(std::string_view path) { return path.size() <= 3 && path.size() >= 2 && path[1] == ':'; }

std::string SlashToBackslash(std::string_view text) { return Replace(text, '/', '\\'); }
std::string BackslashToSlash(std::string_view text) { return Replace(text, '\\', '/'); }

std::string TextBefore(std::string_view text, std::string_view separator) {
    auto pos = text.find(separator);
    return std::string(pos == std::string_view::npos ? text : text.substr(0, pos));
}

// Later stars stay in the second part: "a*b*c" gives "a" and "b*c". The pattern must not view
// either output, because the first assignment may overwrite it before the second reads it.
void SplitAtStar(std::string_view pattern, std::string& before, std::string& after) {
    auto pos = pattern.find('*');
    if (pos == std::string_view::npos) return;
    before = std::string(pattern.substr(0, pos));
    after = std::string(pattern.substr(pos + 1));
}

int16_t StripKeyPrefix(std::string_view rootName, std::string& key) {
    if (key.size() <= rootName.size() || !StartsWithNoCase(key, rootName)) return 0;
    // The extra character is removed without being compared; the length test above guarantees that
    // it exists.
    key.erase(0, rootName.size() + 1);
    return -1;
}

}  // namespace zarvik
