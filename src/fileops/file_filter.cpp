/*
 * Decides whether a file passes a one-line filter by splitting the line into tokens and letting
 * them act from left to right on a single yes or no that starts as no. MatchesFilter splits the
 * line once to learn whether a token needs size or attributes, looks the file up only then, and
 * hands the facts to MatchesFilterFacts, which splits the line again and judges without a lookup
 * of its own. No state outlives a call.
 */
#include "fileops/file_filter.h"

#include <cctype>
#include <charconv>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "platform/filesystem.h"
#include "shared/fileinfo.h"
#include "shared/paths.h"
#include "shared/strings.h"
#include "shared/wildcard.h"
#include "shared/window_services.h"
#include "ui/text_util.h"

namespace zarvik {

namespace {

struct FilterToken {
    std::string Text;      // without the leading "!" and the enclosing quotes
    bool Include = true;   // false: the token began with "!"
    bool IsSpecial = false;  // a size or attribute test
};

// Sets needsData but never clears it, so the caller passes it in as false. Blanks yield empty
// tokens, which are dropped: !"my file" *.c gives my file as an exclusion and *.c as an inclusion.
std::vector<FilterToken> SplitFilter(std::string_view rest, bool& needsData) {
    std::vector<FilterToken> tokens;
    tokens.reserve(41);
    while (!rest.empty()) {
        FilterToken t;
        if (rest.front() == '!') {
            t.Include = false;
            rest.remove_prefix(1);
        }
        if (!rest.empty() && (rest.front() == '>' || rest.front() == '<' || rest.front() == '/')) {
            t.IsSpecial = true;
            needsData = true;
        }
        // The operator test above comes first, so a quoted text that begins with ">" stays a name
        // pattern. Without a closing quote the pattern runs to the end of the line.
        if (!rest.empty() && rest.front() == '"') {
            rest.remove_prefix(1);
            const size_t close = rest.find('"');
            t.Text = std::string(rest.substr(0, close));
            rest = close == std::string_view::npos ? std::string_view{} : rest.substr(close + 1);
        } else {
            const size_t blank = rest.find(' ');
            t.Text = std::string(rest.substr(0, blank));
            rest = blank == std::string_view::npos ? std::string_view{} : rest.substr(blank + 1);
        }
        if (!t.Text.empty()) tokens.push_back(std::move(t));
    }
    return tokens;
}

// The number the text begins with: digits and an optional decimal part; 0 without digits.
double LeadingNumber(std::string_view text) {
    size_t end = 0;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
    if (end == 0) return 0;
    if (end < text.size() && text[end] == '.') {
        size_t frac = end + 1;
        while (frac < text.size() && std::isdigit(static_cast<unsigned char>(text[frac]))) ++frac;
        // A point counts only with a digit after it: "1.5KB" gives 1.5, "10.KB" gives 10.
        if (frac > end + 1) end = frac;
    }
    double value = 0;
    std::from_chars(text.data(), text.data() + end, value);  // independent of the locale
    return value;
}

// Every condition on the attribute letters holds: an upper-case letter must be among them,
// a lower-case one must not, any other character must.
bool AttributesHold(std::string_view conditions, std::string_view letters) {
    // "Ra" against "RH" holds, since R is present and A is absent. Empty conditions, from a lone
    // "/", hold for every file.
    for (char c : conditions) {
        const auto u = static_cast<unsigned char>(c);
        const char upper = static_cast<char>(std::toupper(u));
        const bool present = letters.find(upper) != std::string_view::npos;
        if (std::islower(u) ? present : !present) return false;
    }
    return true;
}

}  // namespace

bool MatchesFilterFacts(std::string_view name, double size, std::string_view attributeLetters, std::string_view filter) {
    if (filter.empty()) return true;
    bool needsData = false;
    const std::vector<FilterToken> tokens = SplitFilter(filter, needsData);
    if (tokens.empty()) return false;
    const std::string upperName = UpperCase(name);
    const std::string letters = UpperCase(attributeLetters);
    // Starting from no means that a filter of exclusions alone passes nothing; "* !*.BAK" first
    // lets every name in, then takes the .BAK ones out.
    bool result = false;
    for (const FilterToken& t : tokens) {
        if (!t.IsSpecial) {
            if (MatchesWildcard(upperName, t.Text)) result = t.Include;
            continue;
        }
        // A special token keeps its operator as its first character, so Text is never empty here
        // and the argument may be.
        const std::string_view arg = std::string_view(t.Text).substr(1);
        switch (t.Text.front()) {
            case '>':
                // A size test that fails leaves the earlier answer standing, so "*.TXT >100"
                // passes a 50-byte A.TXT by its name and a 200-byte B.DOC by its size. An
                // attribute test overwrites the answer either way.
                if (size > LeadingNumber(arg)) result = true;
                break;
            case '<':
                if (size < LeadingNumber(arg)) result = true;
                break;
            default:
                result = AttributesHold(arg, letters);
                break;
        }
    }
    return result;
}

namespace {

// The file as a find-first of its name reports it: a link as itself, as the listing shows it.
std::optional<platform::FindData> FindFirst(std::string_view path) {
    std::string directory = ParentPath(path);
    // "C:" alone would mean the drive's current directory; the backslash makes it the root.
    if (directory.size() == 2 && directory[1] == ':') directory += '\\';
    std::vector<platform::FindData> found;
    if (!platform::FindFiles(directory, FileNamePart(path), found, false) || found.empty()) return std::nullopt;
    return std::move(found.front());
}

}  // namespace

bool MatchesFilter(App& app, std::string_view path, std::string_view filter) {
    if (filter.empty()) return true;
    bool needsData = false;
    if (SplitFilter(filter, needsData).empty()) return false;
    double size = 0;
    std::string letters;
    if (needsData) {
        if (auto info = FindFirst(path)) {
            size = static_cast<double>(info->Size);
            letters = AttributeString(info->Attributes);
        } else {
            // The facts stay 0 and empty, so "<1" and "/r" still hold for this file while ">0"
            // does not.
            MessageBox(app, "There was a problem with file " + ui::ControlPictures(std::string(path)) +
                                "\rPlease contact the programmers and report circumstances !");
        }
    }
    return MatchesFilterFacts(FileNamePart(path), size, letters, filter);
}

}  // namespace zarvik
