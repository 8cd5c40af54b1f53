#include "fileops/rename_files.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>
#include <utility>

#include "app/app.h"
#include "dirwindows/listing_access.h"
#include "dirwindows/navigation.h"
#include "fileops/conflicts.h"
#include "platform/filesystem.h"
#include "platform/host_names.h"
#include "shared/language.h"
#include "shared/paths.h"
#include "shared/requester_api.h"
#include "shared/run_flags.h"
#include "shared/strings.h"
#include "shared/window_services.h"
#include "ui/text_util.h"

namespace zarvik {

namespace {

constexpr int16_t kRequestRename = 5;
constexpr int16_t kRequestReplace = 30;
constexpr int16_t kRequestRetry = 36;
constexpr int kTextInvalidName = 9;
constexpr int kTextTooManyStars = 26;
constexpr int kTextCannotRename = 27;
constexpr int kTextTo = 28;
constexpr int kTextAlreadyExists = 29;
constexpr int kTextAccessError = 30;
constexpr int kTextUnhandled = 31;
constexpr int16_t kErrorExists = 58;
constexpr int16_t kErrorAccess = 75;
constexpr int16_t kErrorNotFound = 53;
constexpr int16_t kErrorBadName = 52;
constexpr std::string_view kOperandSeparator = "*!*";
constexpr std::string_view kTextRecursion = "Values would cause recursion ! Please check !";

bool Selected(App& app, int32_t i) { return Active(app).DirEntries[static_cast<size_t>(i)].Selected != 0; }

std::string WithoutTrailingBlanks(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// A name typed for a group of files stays in their directory.
bool HoldsSeparator(std::string_view name) { return name.find_first_of("\\/") != std::string_view::npos; }

// Renames one entry; the error as the run time names it when that fails. A target that is
// there already is replaced only where the user gave it up (`replacing`), by the rename itself;
// one the user kept, or one that came meanwhile, never.
std::optional<RunTimeError> RenameOnDisk(const std::string& source, const std::string& target, bool replacing = false) {
    // A wildcard or another character Windows refuses in a name makes no name.
    if (FileNamePart(target).find_first_of("*?\"<>|") != std::string::npos)
        return RunTimeError{kErrorBadName, "Bad file name or number"};
    if (platform::MoveFile(source, target, replacing)) return std::nullopt;
    const int error = errno;
    if (!platform::SameFile(source, target) && platform::PathExists(target)) return RunTimeError{kErrorExists, "File already exists"};
    return ErrorFromErrno(error);
}

// Settles an existing target, then renames: nullopt when renamed or left alone.
std::optional<RunTimeError> RenameWithCheck(App& app, const std::string& source, std::string target) {
    // A change of case alone finds the source itself as the existing target: there is
    // nothing to replace. Case goes as the host's lookup folds it, Cyrillic and Greek too.
    if (platform::NamesEqualNoCase(source, target) && platform::SameFile(source, target))
        return RenameOnDisk(source, target);
    FileOperation context = CommandContext(app);
    bool replacing = false;
    const int16_t settled = CheckOverwrite(app, context, target, source, false, nullptr, TargetLookup::AsTyped, &replacing);
    KeepAnswers(app, context);
    if (settled != 0) return std::nullopt;
    return RenameOnDisk(source, target, replacing);
}

// What "*!Rename" works on for one entry.
struct RenameQuestion {
    std::string OldName;  // the upper box: the entry's name, or an old-name pattern
    std::string NewName;
    bool Asked = true;    // false when the user cancelled
};

RenameQuestion AskRename(App& app, int32_t i, std::optional<std::string>& retry) {
    RenameQuestion q;
    SetRequestText2(app, EntryName(app, i));
    SetRequestText(app, retry ? *retry : EntryName(app, i));
    retry.reset();
    if (IsSet(app.CommandHasArgument)) {
        const std::string& argument = app.CommandArgument;
        const size_t split = argument.find(kOperandSeparator);
        if (split == std::string::npos) {
            q.NewName = argument;
        } else {
            SetRequestText2(app, argument.substr(0, split));
            q.NewName = argument.substr(split + kOperandSeparator.size());
        }
    } else {
        ShowRequester(app, kRequestRename);
        q.Asked = app.RequestResult == kRequestOk;
        q.NewName = app.RequestText;
    }
    q.OldName = app.RequestText2;
    return q;
}

// The error requester of "*!Rename": true when the user wants the entry tried again.
bool AskRetry(App& app, const RunTimeError& error, const RenameQuestion& q, std::string_view patternEntry) {
    const LanguageTable& l = app.Language;
    std::string text;
    if (error.Number == kErrorExists || error.Number == kErrorAccess) {
        text = l.Text(kTextCannotRename) + q.OldName + "\r" + l.Text(kTextTo) + q.NewName + "\r" +
               l.Text(error.Number == kErrorExists ? kTextAlreadyExists : kTextAccessError);
    } else if (error.Number == kErrorNotFound) {
        text = std::string(patternEntry) + "   " + error.Description;
    } else {
        text = l.Text(kTextUnhandled) + NumberText(error.Number) + " - " + error.Description;
    }
    return AskRequester(app, kRequestRetry, text).Result == kRequestYes;
}

// Pattern mode: every selected entry from `first` on whose name fits the old pattern.
// False when the user wants to try again.
bool RenameByPattern(App& app, int32_t first, const RenameQuestion& q) {
    std::string front, back, newFront, newBack;
    SplitAtStar(q.OldName, front, back);
    SplitAtStar(q.NewName, newFront, newBack);
    const std::string upperFront = UpperCase(front), upperBack = UpperCase(back);
    const std::string& dir = Active(app).CurrentPath;
    for (int32_t j = first; j <= Active(app).LastEntry; ++j) {
        if (!Selected(app, j)) continue;
        const std::string name = EntryName(app, j);
        const std::string upper = UpperCase(name);
        // Front and back may not share characters: "a*a" does not fit "a".
        if (upper.size() < front.size() + back.size() || !upper.starts_with(upperFront) || !upper.ends_with(upperBack))
            continue;
        const std::string middle = name.substr(front.size(), name.size() - front.size() - back.size());
        const std::string target = WithoutTrailingBlanks(JoinPath(dir, newFront + middle + newBack));
        if (const auto error = RenameWithCheck(app, JoinPath(dir, name), target)) {
            if (AskRetry(app, *error, q, name)) return false;
        }
    }
    return true;
}

}  // namespace

void InternalRename(App& app) {
    SetCancelAll(app, kFalse);
    bool tried = false;
    std::optional<std::string> retry;
    for (int32_t i = 0; i <= Active(app).LastEntry; ++i) {
        if (!Selected(app, i)) continue;
        const RenameQuestion q = AskRename(app, i, retry);
        if (!q.Asked) {
            SetCancelAll(app, kTrue);
            break;
        }
        tried = true;
        if (q.OldName.find('*') != std::string::npos) {
            if (std::ranges::count(q.OldName, '*') > 1 || std::ranges::count(q.NewName, '*') != 1) {
                MessageBox(app, app.Language.Text(kTextTooManyStars));
            } else if (HoldsSeparator(q.NewName)) {
                MessageBox(app, app.Language.Text(kTextInvalidName));
            } else if (!RenameByPattern(app, i, q)) {
                retry = q.NewName;
                --i;
                continue;
            }
            break;
        }
        const std::string& dir = Active(app).CurrentPath;
        const std::string target = WithoutTrailingBlanks(JoinPath(dir, q.NewName));
        if (const auto error = RenameWithCheck(app, JoinPath(dir, EntryName(app, i)), target)) {
            if (AskRetry(app, *error, q, "")) {
                retry = q.NewName;
                --i;
                continue;
            }
        }
        if (IsSet(app.CommandHasArgument)) {
            SetEntrySelected(app, app.ActiveSide, i, kFalse);
            break;
        }
    }
    if (!(IsSet(app.CancelAll) && !tried)) ReReadCurrentWindow(app);
}

namespace {

// The letters both rules spell out.
constexpr std::array<std::pair<std::string_view, std::string_view>, 7> kUmlauts = {{
    {"ä", "ae"}, {"ö", "oe"}, {"ü", "ue"}, {"Ä", "Ae"}, {"Ö", "Oe"}, {"Ü", "Ue"}, {"ß", "ss"},
}};

std::string ReplaceAll(std::string text, std::string_view find, std::string_view replacement) {
    for (size_t at = text.find(find); at != std::string::npos; at = text.find(find, at + replacement.size()))
        text.replace(at, find.size(), replacement);
    return text;
}

std::string SpellOutUmlauts(std::string name) {
    for (const auto& [letter, spelt] : kUmlauts) name = ReplaceAll(std::move(name), letter, spelt);
    return name;
}

// The character at `at` (a whole code point) in upper case.
std::string UpperCaseCharacterAt(std::string text, size_t at) {
    if (at >= text.size()) return text;
    size_t end = at;
    ui::DecodeUtf8(text, end);
    return text.substr(0, at) + UpperCase(text.substr(at, end - at)) + text.substr(end);
}

// Step 4 of rule 1, which rule 2 shares: a new name that is not there yet.
void RenameByRule(App& app, const std::string& name, std::string newName) {
    if (newName == name) return;
    const std::string& dir = Active(app).CurrentPath;
    if (!EqualsNoCase(newName, name))
        while (IsSet(FileExists(app, JoinPath(dir, newName)))) newName += "_";
    if (const auto error = RenameOnDisk(JoinPath(dir, name), JoinPath(dir, newName)))
        MessageBox(app, app.Language.Text(kTextUnhandled) + NumberText(error->Number) + " - " + error->Description);
}

// The first occurrence of `find` replaced again and again until there is none. A replacement
// can make the find text anew around itself ("ab" by "bbaa" in "aab" never ends): a name
// grown past any a file can have, or replaced more often than any name can need, is such a
// loop, and nullopt.
std::optional<std::string> ReplaceUntilGone(std::string name, std::string_view find, std::string_view replacement) {
    constexpr size_t kLongestName = 4096;
    constexpr size_t kMostReplacements = size_t{1} << 20;
    size_t replacements = 0;
    for (size_t at = name.find(find); at != std::string::npos; at = name.find(find)) {
        name.replace(at, find.size(), replacement);
        if (name.size() > kLongestName || ++replacements > kMostReplacements) return std::nullopt;
    }
    return name;
}

std::string WithoutQuotes(std::string text) {
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return text.substr(1, text.size() - 2);
    return text;
}

}  // namespace

std::string TidyName(std::string_view name) {
    std::string text = LowerCase(SpellOutUmlauts(std::string(name)));
    if (text.find('_') != std::string::npos) {
        size_t rest = 0;
        while (NumberValue(std::string_view(text).substr(rest)) > 0 && text.find('_', rest) != std::string::npos)
            rest = text.find('_', rest) + 1;
        text = UpperCaseCharacterAt(std::move(text), rest);
    }
    for (size_t blank = text.find(' '); blank != std::string::npos; blank = text.find(' ', blank)) {
        text.erase(blank, 1);
        text = UpperCaseCharacterAt(std::move(text), blank);
    }
    return text;
}

std::string PlainName(std::string_view name) {
    return ReplaceAll(ReplaceAll(SpellOutUmlauts(std::string(name)), "&", "und"), " ", "_");
}

void InternalReplacePattern(App& app) {
    SetCancelAll(app, kFalse);
    bool replaced = false;
    std::optional<std::pair<std::string, std::string>> texts;  // find, replace
    for (int32_t i = 0; i <= Active(app).LastEntry; ++i) {
        if (!Selected(app, i)) continue;
        SetRequestText2(app, "");
        ClearRequestText(app);
        if (!texts) {
            if (IsSet(app.CommandHasArgument)) {
                const size_t split = app.CommandArgument.find(kOperandSeparator);
                if (split == std::string::npos) {
                    MessageBox(app, "Error in external command !");
                    return;
                }
                texts.emplace(app.CommandArgument.substr(0, split),
                              app.CommandArgument.substr(split + kOperandSeparator.size()));
            } else {
                ShowRequester(app, kRequestReplace);
                if (app.RequestResult != kRequestOk) {
                    SetCancelAll(app, kTrue);
                    break;
                }
                texts.emplace(app.RequestText2, app.RequestText);
            }
            texts->first = WithoutQuotes(texts->first);
            texts->second = WithoutQuotes(texts->second);
        }
        const auto& [find, replacement] = *texts;
        const std::string name = EntryName(app, i);
        const std::string upperFind = UpperCase(find), upperReplacement = UpperCase(replacement);
        if (upperReplacement == "#RULE1#" || upperFind == "#RULE1#") {
            RenameByRule(app, name, TidyName(name));
            continue;
        }
        if (upperReplacement == "#RULE2#" || upperFind == "#RULE2#") {
            RenameByRule(app, name, PlainName(name));
            continue;
        }
        if (replacement.find(find) != std::string::npos) {
            MessageBox(app, kTextRecursion);
            return;
        }
        if (HoldsSeparator(replacement)) {
            MessageBox(app, app.Language.Text(kTextInvalidName));
            return;
        }
        const std::optional<std::string> result = ReplaceUntilGone(name, find, replacement);
        if (!result) {
            MessageBox(app, kTextRecursion);
            return;
        }
        const std::string& newName = *result;
        if (newName == name) continue;
        const std::string& dir = Active(app).CurrentPath;
        replaced = true;
        if (const auto error = RenameWithCheck(app, JoinPath(dir, name), JoinPath(dir, newName)))
            MessageBox(app, app.Language.Text(kTextUnhandled) + NumberText(error->Number) + " - " + error->Description);
    }
    if (!(IsSet(app.CancelAll) && !replaced)) ReReadCurrentWindow(app);
}

void InternalBringToRoot(App& app, std::string_view path) {
    if (!IsSet(app.CommandHasArgument)) return;
    app.Main->SetStatusText(path);
    // Only a path below a drive root has a root to come to.
    if (path.size() <= 3 || path.substr(1, 2) != ":\\") return;
    std::string folded(path.substr(3));
    std::ranges::replace(folded, '\\', '\'');
    const std::string target = std::string(path.substr(0, 3)) + folded;
    if (const auto error = RenameOnDisk(std::string(path), target))
        app.Main->SetStatusText(app.Language.Text(kTextCannotRename) + std::string(path) + ": " + error->Description);
}

}  // namespace zarvik
