#include "tools/pattern_hunt.h"

#include <memory>
#include <unordered_map>

#include "app/app.h"
#include "dirwindows/listing_access.h"
#include "fileops/work_list.h"
#include "platform/filesystem.h"
#include "shared/paths.h"
#include "shared/requester_api.h"
#include "shared/strings.h"
#include "shared/wildcard.h"
#include "shared/window_services.h"
#include "ui/window_system.h"

namespace zarvik {

namespace {

constexpr int16_t kRequestHuntPattern = 13;
constexpr int kTextPatternFound = 60;
constexpr int kTextMatchesFound = 61;
constexpr int32_t kNarrowestWrap = 4;
// Long walks let the window draw and notice Shift+Esc this often.
constexpr int32_t kEventsEvery = 200;

// The pattern into `RequestText`; false when the user gave none.
bool TakePattern(App& app) {
    if (IsSet(app.CommandHasArgument) && !app.CommandArgument.empty()) {
        SetRequestText(app, app.CommandArgument);
        SetRequestResult(app, kRequestOk);
    } else {
        ShowRequester(app, kRequestHuntPattern);
        if (app.RequestText.empty()) return false;
    }
    if (app.RequestResult != kRequestOk) return false;
    SetRequestText(app, PrefixedHuntPattern(app.RequestText));
    return true;
}

std::string CountLine(const App& app, int64_t count) {
    return NumberText(count) + app.Language.Text(kTextMatchesFound);
}

// New lines for the output list, which stays shown or hidden as it was.
void ReplaceOutputList(App& app, const std::vector<std::string>& lines) {
    const bool visible = app.Main->OutputListVisible();
    app.Main->ShowOutputList(lines);
    if (!visible) app.Main->HideOutputList();
}

// The part after the last "\" (the whole text without one).
std::string LastComponent(std::string_view path) {
    const size_t slash = path.rfind('\\');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

void HuntArchive(App& app) {
    const auto side = static_cast<size_t>(app.ActiveSide);
    const std::vector<ArchiveEntry>& members = app.ArchiveEntries[side];
    const int32_t last =
        std::min<int32_t>(app.ArchiveListings[side].ArchiveLast, static_cast<int32_t>(members.size()) - 1);
    std::vector<std::string> lines;
    int64_t count = 0;
    for (int32_t i = 0; i <= last; ++i) {
        const ArchiveEntry& member = members[static_cast<size_t>(i)];
        if (!MatchesWildcard(SlashToBackslash(member.UpperName), app.RequestText)) continue;
        lines.push_back(member.Name);
        ++count;
    }
    lines.emplace_back(" ");
    lines.push_back(CountLine(app, count));
    app.Main->ShowOutputList(lines);
}

void HuntWorkList(App& app) {
    SetBusyPointer(app, true);
    std::vector<std::string> lines{app.Language.Text(kTextPatternFound)};
    int64_t count = 0;
    for (int32_t i = 0; i <= app.CopyListLast && i < static_cast<int32_t>(app.CopyList.size()); ++i) {
        const std::string& source = app.CopyList[static_cast<size_t>(i)].Source;
        if (!MatchesWildcard(source, app.RequestText)) continue;
        for (std::string& line : HuntResultLines(source, app.ListWidthChars)) lines.push_back(std::move(line));
        ++count;
    }
    if (count > 0) {
        lines.emplace_back(" ");
        lines.push_back(CountLine(app, count));
    }
    // Nothing found leaves the list as it was seen, holding only its heading.
    if (count > 0)
        app.Main->ShowOutputList(lines);
    else
        ReplaceOutputList(app, lines);
    SetBusyPointer(app, false);
}

}  // namespace

std::string PrefixedHuntPattern(std::string_view pattern) {
    if (pattern.starts_with('*')) return std::string(pattern);
    return "*\\" + std::string(pattern);
}

std::vector<std::string> HuntResultLines(std::string_view path, int32_t width) {
    const auto w = static_cast<size_t>(std::max(width, kNarrowestWrap));
    std::vector<std::string> lines;
    std::string rest(path);
    while (rest.size() > w) {
        lines.push_back(rest.substr(0, w));
        rest = "   " + rest.substr(w);
    }
    lines.push_back(std::move(rest));
    return lines;
}

void HuntPattern(App& app) {
    if (app.Sides[static_cast<size_t>(app.ActiveSide)].DirType == kDirTypeArchive) {
        if (TakePattern(app)) HuntArchive(app);
        return;
    }
    if (FirstSelected(app, kFalse) < 0) return;
    if (!TakePattern(app)) return;
    CollectSelectionForOperation(app);
    if (app.CopyListLast < 0 || IsSet(app.UserAbort)) return;
    HuntWorkList(app);
}

void FindLongNames(App& app, const ShortPathSource& shortPath) {
    ReplaceOutputList(app, {});
    CollectSelectionForOperation(app);
    if (IsSet(app.UserAbort)) return;
    SetBusyPointer(app, true);
    std::vector<std::string> lines;
    const int32_t last = std::min<int32_t>(app.CopyListLast, static_cast<int32_t>(app.CopyList.size()) - 1);
    for (int32_t n = 0; n <= last; ++n) {
        if (n % kEventsEvery == 0 && app.Windows != nullptr) app.Windows->DoEvents();
        const std::string& source = app.CopyList[static_cast<size_t>(n)].Source;
        const std::string longName = LastComponent(source);
        const std::string shortName = LastComponent(shortPath(source));
        if (UpperCase(longName) != UpperCase(shortName)) lines.push_back(source + "  ./.  " + shortName);
        if (IsSet(app.UserAbort)) break;
    }
    if (!lines.empty()) app.Main->ShowOutputList(lines);
    SetBusyPointer(app, false);
}

ShortPathSource SystemShortPaths() {
    // Per directory: upper-cased long name to the name the short form ends in.
    auto known = std::make_shared<std::unordered_map<std::string, std::unordered_map<std::string, std::string>>>();
    return [known](const std::string& path) {
        const size_t slash = path.rfind('\\');
        if (slash == std::string::npos) return path;
        const std::string directory = path.substr(0, slash);
        auto [names, fresh] = known->try_emplace(UpperCase(directory));
        if (fresh) {
            std::vector<platform::FindData> found;
            // A root keeps its backslash.
            platform::FindFiles(path.substr(0, directory.empty() || directory.back() == ':' ? slash + 1 : slash), "*",
                                found, true);
            for (platform::FindData& f : found)
                names->second.emplace(UpperCase(f.Name), f.ShortName.empty() ? f.Name : f.ShortName);
        }
        const auto name = names->second.find(UpperCase(path.substr(slash + 1)));
        return name == names->second.end() ? path : path.substr(0, slash + 1) + name->second;
    };
}

}  // namespace zarvik
