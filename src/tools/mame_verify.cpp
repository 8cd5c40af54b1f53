#include "tools/mame_verify.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/app.h"
#include "platform/filesystem.h"
#include "platform/process.h"
#include "shared/paths.h"
#include "shared/strings.h"
#include "shared/window_services.h"
#include "ui/window_system.h"

namespace zarvik {

namespace {

constexpr std::string_view kListFile = "Zarvik_MameList.txt";
constexpr std::string_view kVerifyFile = "Zarvik_MameVerifyTemp.txt";
constexpr std::string_view kResultsFile = "Zarvik_MameAlreadyVerified.txt";
constexpr std::string_view kQuick = " QUICK";
constexpr size_t kGoodIndent = 30;
constexpr size_t kBestIndent = 23;
constexpr size_t kNamePadding = 10;
constexpr size_t kFoundIndent = 22;
constexpr int kWaitMilliseconds = 20;
// Refreshing a list of many thousand lines after every set would cost more than the sets.
constexpr double kListRefreshSeconds = 0.25;

enum class Kind { Good, Best };

bool ContainsNoCase(std::string_view text, std::string_view part) {
    return UpperCase(text).find(UpperCase(part)) != std::string::npos;
}

// A set name enters an argument vector and the results file: only the characters the
// emulator itself uses for its names.
bool IsSetName(std::string_view name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

std::string FirstWord(std::string_view text) {
    text = TrimBlanks(text);
    return std::string(text.substr(0, text.find(' ')));
}

std::vector<std::string> TextLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

// The sets found before, by upper-cased name. A result line keeps the whole name (not cut to
// the width of the column it is shown in) and says by its wording which kind it is.
std::unordered_map<std::string, Kind> ReadCache(const std::string& text, bool quick) {
    std::unordered_map<std::string, Kind> cache;
    for (const std::string& line : TextLines(text)) {
        if (ContainsNoCase(line, " is OK !")) {
            cache[UpperCase(FirstWord(line))] = Kind::Good;
        } else if (quick && ContainsNoCase(line, " is best available")) {
            std::string_view rest = TrimBlanks(line);
            if (StartsWithNoCase(rest, "romset ")) rest.remove_prefix(7);
            cache.try_emplace(UpperCase(FirstWord(rest)), Kind::Best);
        }
    }
    return cache;
}

std::string Padded(std::string name) {
    if (name.size() < kNamePadding) name.resize(kNamePadding, ' ');
    return name;
}

// Runs the emulator to its end with its output in the file, letting window events run
// meanwhile; false when it could not be started.
bool RunEmulator(App& app, std::vector<std::string> argv, const std::string& directory, const std::string& output) {
    const auto host = platform::ToHostPath(output);
    if (!host) return false;
    auto emulator = platform::StartProcess({std::move(argv), directory, true}, *host);
    if (!emulator) return false;
    while (!emulator->ExitCode()) {
        if (app.Windows != nullptr)
            PauseWithEvents(app, kWaitMilliseconds);
        else
            app.Clock->Sleep(kWaitMilliseconds);
    }
    return true;
}

struct Emulator {
    std::string Program;    // argv[0]: its host path, or a bare name found on the search path
    std::string Directory;  // host directory it runs in; empty keeps the program's own
};

std::optional<Emulator> FindEmulator(App& app, std::string_view argument) {
    std::string path(TrimBlanks(argument));
    if (path.size() >= 2 && path.front() == '"' && path.back() == '"') path = path.substr(1, path.size() - 2);
    path = ResolvePath(app, path);
    if (path.find_first_of("\\:") == std::string::npos) {
        if (!platform::FindProgram(path)) return std::nullopt;
        return Emulator{path, {}};
    }
    const auto host = platform::ToHostPath(path);
    if (!host || !platform::FindProgram(*host)) return std::nullopt;
    return Emulator{*host, host->substr(0, host->rfind('/') + 1)};
}

struct Totals {
    int64_t Good = 0, GoodBefore = 0, Best = 0, BestBefore = 0, Bad = 0, Missing = 0;
};

// The result line of one verification from the emulator's last two lines, counted; nothing
// when it printed nothing.
std::optional<std::string> Verdict(const std::string& name, const std::string& output, Totals& totals) {
    const std::vector<std::string> lines = TextLines(output);
    if (lines.empty()) return std::nullopt;
    const std::string& last = lines.back();
    const std::string before = lines.size() >= 2 ? lines[lines.size() - 2] : std::string();
    const bool best = ContainsNoCase(before, "best available");
    if (ContainsNoCase(last, "1 were OK.") && !best) {
        ++totals.Good;
        return std::string(kGoodIndent, ' ') + Padded(name) + " is OK !";
    }
    if (best) {
        ++totals.Best;
        return std::string(kBestIndent, ' ') + before;
    }
    const std::string& explaining = ContainsNoCase(last, " 0 were ok.") ? before : last;
    ++(ContainsNoCase(explaining, " is bad") ? totals.Bad : totals.Missing);
    return explaining;
}

}  // namespace

void AppendLineToFile(std::string_view path, std::string_view text) {
    platform::File file;
    if (!file.Open(path, platform::File::Mode::OpenOrCreate, platform::File::Links::Refuse)) return;
    file.Seek(file.Size());
    const std::string line = std::string(text) + "\r\n";
    file.Write(line.data(), line.size());
}

void VerifyMameRoms(App& app) {
    if (!IsSet(app.CommandHasArgument) || app.CommandArgument.empty()) {
        MessageBox(app, "You did not state the path to MAME !", ui::mb::OKOnly);
        return;
    }
    std::string argument = app.CommandArgument;
    const bool quick =
        argument.size() > kQuick.size() && UpperCase(argument.substr(argument.size() - kQuick.size())) == kQuick;
    if (quick) argument.resize(argument.size() - kQuick.size());
    const std::string listFile = JoinPath(app.Opt.TempDir, kListFile);
    const std::string verifyFile = JoinPath(app.Opt.TempDir, kVerifyFile);
    const std::string resultsFile = JoinPath(app.Opt.TempDir, kResultsFile);

    const std::optional<Emulator> emulator = FindEmulator(app, argument);
    if (!emulator || !RunEmulator(app, {emulator->Program, "-listfull"}, emulator->Directory, listFile)) {
        MessageBox(app, "Could not start MAME: " + std::string(TrimBlanks(argument)), ui::mb::OKOnly);
        app.Main->SetStatusText("MAME could not be started");
        return;
    }
    std::vector<std::string> names;
    for (const std::string& line : TextLines(platform::ReadWholeFile(listFile).value_or(""))) {
        if (IsSet(app.UserAbort)) break;
        if (line.find(" \"") == std::string::npos) continue;
        std::string name = FirstWord(line);
        if (IsSetName(name)) names.push_back(std::move(name));
    }
    if (names.empty()) {
        // The results of the last run stay for the next one.
        MessageBox(app, "MAME listed no romsets: " + std::string(TrimBlanks(argument)), ui::mb::OKOnly);
        app.Main->SetStatusText("MAME listed no romsets");
        return;
    }
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& a, const std::string& b) { return UpperCase(a) < UpperCase(b); });

    std::unordered_map<std::string, Kind> cache;
    if (const auto before = platform::ReadWholeFile(resultsFile)) cache = ReadCache(*before, quick);
    {
        platform::File empty;
        empty.Open(resultsFile, platform::File::Mode::CreateAlways, platform::File::Links::Refuse);
    }

    std::vector<std::string> list;
    app.Main->ShowOutputList(list);
    Totals totals;
    double shown = app.Clock->Seconds();
    const auto add = [&](std::string line) {
        AppendLineToFile(resultsFile, line);
        list.push_back(std::move(line));
        if (app.Clock->Seconds() - shown >= kListRefreshSeconds) {
            app.Main->ShowOutputList(list, true);
            shown = app.Clock->Seconds();
        }
    };
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        app.Main->SetStatusText(name);
        const auto cached = cache.find(UpperCase(name));
        if (cached != cache.end()) {
            if (i % 10 == 0 && app.Windows != nullptr) app.Windows->DoEvents();
            if (cached->second == Kind::Good) {
                ++totals.GoodBefore;
                add(std::string(kGoodIndent, ' ') + Padded(name) + " is OK ! (already tested)");
            } else {
                ++totals.BestBefore;
                add(std::string(kBestIndent, ' ') + "romset " + name + " is best available (already tested)");
            }
        } else {
            if (app.Windows != nullptr) app.Windows->DoEvents();
            if (RunEmulator(app, {emulator->Program, "-verifyroms", name}, emulator->Directory, verifyFile)) {
                const std::string output = platform::ReadWholeFile(verifyFile).value_or("");
                if (std::optional<std::string> line = Verdict(name, output, totals)) add(std::move(*line));
            }
        }
        if (IsSet(app.UserAbort)) break;
    }
    app.Main->ShowOutputList(list, true);
    const auto found = std::count_if(list.begin(), list.end(), [](const std::string& line) {
        return line.starts_with(std::string(kFoundIndent, ' '));
    });
    const std::array totalLines = {
        std::string(),
        NumberText(totals.Good) + " just tested OK," + NumberText(totals.GoodBefore) + " already tested",
        NumberText(totals.Best) + " just tested best available," + NumberText(totals.BestBefore) + " already tested",
        NumberText(totals.Bad) + " bad," + NumberText(totals.Missing) + " missing",
        std::string(),
        NumberText(static_cast<int64_t>(list.size())) + " Romsets tested," + NumberText(static_cast<int64_t>(found)) +
            " were ok.",
    };
    for (const std::string& line : totalLines) AppendLineToFile(resultsFile, line);
    app.Main->SetStatusText("Done ...");
}

}  // namespace zarvik
