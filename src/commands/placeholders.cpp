/*
 * Turns a command line with brace tokens into text whose file arguments carry marks.
 * `ExpandBraces` copies the plain text, cuts out one token at a time, lets `Expand` replace it and
 * then updates the one-shot modifiers, so the order of tokens in the line decides the result. Name
 * tokens draw on the active side's selection or, in a recursive run, on the work list; the
 * consuming forms unselect the entry or advance the cursor, which the next token then sees.
 * `PlaceholderRun` carries the answers, modifiers and marks from token to token.
 */
#include "commands/placeholders.h"

#include <cmath>

#include "app/app.h"
#include "shared/button_def.h"
#include "dirwindows/display_line.h"
#include "dirwindows/listing_access.h"
#include "fileops/operation_results.h"
#include "fileops/work_list.h"
#include "platform/host_names.h"
#include "shared/option_changes.h"
#include "shared/paths.h"
#include "shared/requester_api.h"
#include "shared/run_flags.h"
#include "shared/strings.h"

namespace zarvik {

namespace {

constexpr int16_t kRequestPrompt = 11;
constexpr size_t kLineLimit = 126;
// An expansion that names a file or directory becomes an argument; an empty one stays
// nothing, as the line shows it.
std::string Argument(std::string_view text) { return text.empty() ? std::string() : MarkArgument(text); }

SideState& SideOf(App& app, int side) { return app.Sides[static_cast<size_t>(side)]; }

// A drive root ("X:\") as the letter and the colon; in 8.3 form with the option on.
std::string DirectoryText(App& app, std::string path) {
    // "C:\" leaves here as "C:", before the 8.3 option is looked at; a longer path keeps its form
    // or is shortened.
    if (path.size() == 3 && path[1] == ':' && path[2] == '\\') return path.substr(0, 2);
    if (app.Opt.UseDOS83Names != 0) path = app.ExternalCommands->ShortPath(path);
    return path;
}


// The next file: the first selected entry of the active side, or the work-list item at
// the cursor.
struct NextFile {
    bool Found = false;
    int32_t Entry = -1;
    std::string Full, Name, Size;
};

NextFile FindNextFile(App& app, PlaceholderRun& run) {
    NextFile next;
    if (run.Recursive) {
        // This may move the cursor past entries that changed, so even a lookup that consumes
        // nothing can advance the work list.
        const int32_t item = NextStandingFile(app, run);
        if (item < 0) return next;
        next.Found = true;
        next.Full = WorkListItemName(app, item, 0);
        next.Name = WorkListItemName(app, item, 1);
        next.Size = " " + RemoveSpaces(NumberText(app.CopyList[static_cast<size_t>(item)].Size));
        return next;
    }
    const int32_t entry = FirstSelected(app, 0);
    if (entry < 0) return next;
    const SideState& s = SideOf(app, app.ActiveSide);
    next.Found = true;
    next.Entry = entry;
    next.Name = EntryName(app, entry);
    next.Full = JoinPath(s.CurrentPath, next.Name);
    next.Size = EntrySizeText(s.DirEntries[static_cast<size_t>(entry)]);
    return next;
}

// Moves past the next file: unselects the entry, or advances the work list.
void Consume(App& app, PlaceholderRun& run, const NextFile& next, bool markChanged) {
    if (!next.Found) return;
    if (run.Recursive) {
        // `NextStandingFile` left the cursor on the file just used, so one step is enough; `Entry`
        // stays -1 in a recursive run and is not needed.
        SetCopyListCursor(app, app.CopyListCursor + 1);
        return;
    }
    SetEntrySelected(app, app.ActiveSide, next.Entry, 0);
    if (markChanged) MarkSelectionChanged(app);
}

std::string CounterText(App& app) {
    std::string text = RemoveSpaces(NumberText(app.Opt.Counter));
    // A negative digit count is raised to 0 before the cast, which would otherwise make it huge.
    // With 3 digits, counter 7 gives "007" and 1234 stays "1234", since nothing is cut off.
    const size_t digits = static_cast<size_t>(std::max<int16_t>(app.Opt.CounterDigits, 0));
    return text.size() < digits ? std::string(digits - text.size(), '0') + text : text;
}

std::string CharacterOf(std::string_view number) {
    // The number is taken as a Unicode code point and written as UTF-8: 65 gives "A", 233 gives
    // "é" in two bytes. Fractions are rounded first, so 64.5 also gives "A".
    const double code = std::round(NumberValue(number));
    if (code < 0 || code > 255) return {};  // no character of the table
    std::string out;
    platform::AppendUtf8(out, static_cast<char32_t>(code));
    return out;
}

std::string Ask(App& app, PlaceholderRun& run, const std::string& token) {
    if (app.CancelAll != 0) return {};
    // For "{aName}" the prompt is "Name": two characters go at the front and the closing brace at
    // the end. The caller has made sure that the token has at least three characters.
    const std::string prompt = token.substr(2, token.size() - 3);
    // Answers are looked up without regard to case, so "{aName}" and "{aNAME}" in one run ask only
    // once, unless the button always asks.
    const std::string key = UpperCase(token);
    std::string answer;
    bool answered = false;
    if ((run.Flags & kButtonAlwaysAsk) == 0) {
        for (size_t i = 0; i < run.AnswerRows; ++i) {
            if (UpperCase(run.Answers[i].first) != key) continue;
            answer += run.Answers[i].second;
            answered = true;
        }
    }
    if (answered) return answer;
    // Once all 11 rows are in use, a further question overwrites the last one instead of writing
    // past the array; the question it displaces is asked again if it returns.
    const size_t row = std::min(run.AnswerRows, run.Answers.size() - 1);
    run.AnswerRows = std::min(run.AnswerRows + 1, run.Answers.size());
    run.Answers[row].first = token;
    const RequestReply reply = AskRequester(app, kRequestPrompt, prompt);
    if (reply.Result == kRequestCancel) SetCancelAll(app, -1);
    run.Answers[row].second = reply.Text;
    return reply.Text;
}

// "{F}" and "{O}": every remaining name, the line broken before it reaches 126 characters;
// each broken line repeats the text before the token.
void AddAllSelectedNames(App& app, PlaceholderRun& run, std::string& batchLine, bool full) {
    // The text before the token is kept because it starts every continued line. Text after the
    // token is appended later by `ExpandBraces` and so lands on the last line only.
    const std::string lineStart = batchLine;
    for (NextFile next = FindNextFile(app, run); next.Found; next = FindNextFile(app, run)) {
        const std::string name = PrepareFileArgument(app, run, full ? next.Full : next.Name);
        // Marks do not count towards the limit, and neither does the blank that follows. With 100
        // characters in the line, a name of 25 still fits (125 < 126), while one of 26 starts a
        // new line.
        if (UnmarkedText(batchLine).size() + name.size() < kLineLimit) {
            batchLine += Argument(name) + " ";
        } else {
            if (run.EmitLine) run.EmitLine(batchLine + kLineBroken);
            batchLine = lineStart + Argument(name) + " ";
        }
        // Consuming the file is what ends the loop: without it the next lookup would return the
        // same name again.
        Consume(app, run, next, true);
    }
}

// The first selected entry of the other side; the active side is switched for the lookup.
std::string OtherSideName(App& app, bool full, bool unselect) {
    // `FirstSelected` and `EntryName` take no side and work on the active one, hence the switch.
    // It has to be undone on every way out, because the caller goes on with its own side. The
    // other side's selection is used in a recursive run too.
    SetActiveSide(app, 1 - app.ActiveSide);
    std::string name;
    if (const int32_t entry = FirstSelected(app, 0); entry >= 0) {
        name = EntryName(app, entry);
        if (full) name = JoinPath(SideOf(app, app.ActiveSide).CurrentPath, name);
        if (unselect) SetEntrySelected(app, app.ActiveSide, entry, 0);
    }
    SetActiveSide(app, 1 - app.ActiveSide);
    return name;
}

std::string Expand(App& app, PlaceholderRun& run, const std::string& token, std::string& batchLine) {
    const int active = app.ActiveSide;
    const int other = 1 - active;
    const auto path = [&](int side) { return SideOf(app, side).CurrentPath; };
    const auto lastComponent = [&](int side) {
        const std::string p = path(side);
        return IsDriveAlone(p) ? std::string() : FileNamePart(p);
    };
    const auto fileToken = [&](bool full, bool consume) {
        // Set before the lookup, so the mark says that the line asked for a file, not that one was
        // found.
        run.FileMark = true;
        const NextFile next = FindNextFile(app, run);
        if (!next.Found) return std::string();
        const std::string name = PrepareFileArgument(app, run, full ? next.Full : next.Name);
        if (consume) Consume(app, run, next, true);
        return Argument(name);
    };
    const auto otherToken = [&](bool full, bool unselect) {
        run.DestinationMark = true;
        return Argument(PrepareFileArgument(app, run, OtherSideName(app, full, unselect)));
    };
    // "{filesize}" moves past the file as "{f}" does. "{fu} {filesize}" therefore gives name and
    // size of one file, whereas "{f} {filesize}" gives the name of the first and the size of the
    // second.
    const auto sizeToken = [&](bool consume) {
        const NextFile next = FindNextFile(app, run);
        if (consume) Consume(app, run, next, false);
        return next.Size;
    };

    if (token == "{f}") return fileToken(true, true);
    if (token == "{fu}") return fileToken(true, false);
    if (token == "{o}") return fileToken(false, true);
    if (token == "{ou}") return fileToken(false, false);
    if (token == "{F}" || token == "{O}") {
        run.FileMark = true;
        // The names go straight into `batchLine`, which may be restarted on the way, so there is
        // nothing left to return.
        AddAllSelectedNames(app, run, batchLine, token == "{F}");
        return {};
    }
    if (token == "{xf}") return otherToken(true, true);
    if (token == "{xo}") return otherToken(false, true);
    if (token == "{xfu}") return otherToken(true, false);
    if (token == "{xou}") return otherToken(false, false);
    if (token == "{d}") return Argument(DirectoryText(app, path(other)));
    if (token == "{s}") return Argument(DirectoryText(app, path(active)));
    if (token == "{dp}") return Argument(DirectoryText(app, ParentPath(path(other))));
    if (token == "{sp}") return Argument(DirectoryText(app, ParentPath(path(active))));
    if (token == "{dn}") return Argument(lastComponent(other));
    if (token == "{sn}") return Argument(lastComponent(active));
    if (token == "{dl}") return WithoutMarks(path(other).substr(0, 1));
    if (token == "{sl}") return WithoutMarks(path(active).substr(0, 1));
    if (token == "{c}" || token == "{c+}" || token == "{c-}") {
        // The text is taken before the counter steps, so "{c+}" at 7 writes 7 and leaves the next
        // value for the following token.
        const std::string text = CounterText(app);
        if (token == "{c+}") StepCounter(app.Opt, true);
        if (token == "{c-}") StepCounter(app.Opt, false);
        return text;
    }
    if (token == "{filesize}") return sizeToken(true);
    if (token == "{filesizeu}") return sizeToken(false);
    if (token == "{tmp}") return Argument(app.Opt.TempDir);
    if (token == "{H}") return WithoutMarks(ResolvePath(app, "ZARVIK:\\").substr(0, 1));
    if (token == "{h}") return Argument(ResolvePath(app, "ZARVIK:\\"));
    if (token == "{Archive0}") return Argument(app.ArchiveListings[static_cast<size_t>(active)].ArchiveFile);
    if (token == "{Archive1}") return Argument(app.ArchiveListings[static_cast<size_t>(other)].ArchiveFile);
    if (token == "{wf}") return Argument(PrepareFileArgument(app, run, app.WatchedFileName));
    if (token == "{_CRC}") {
        if (run.Recursive) return "0";
        const int32_t entry = FirstSelected(app, 0);
        if (entry < 0) return {};
        run.FileMark = true;
        const SideState& s = SideOf(app, active);
        const std::string line = EntryLine(s.DirEntries[static_cast<size_t>(entry)]);
        // The sum is held at 0 or above before the cast, and a line that ends before the column
        // gives an empty text.
        const size_t cut = static_cast<size_t>(std::max(0, s.DisplayWidth + 18));
        std::string tail = cut < line.size() ? line.substr(cut) : std::string();
        while (!tail.empty() && tail.front() == ' ') tail.erase(0, 1);
        while (!tail.empty() && tail.back() == ' ') tail.pop_back();
        return Argument(tail);  // the column may hold the end of a long name
    }
    if (token.size() < 3) return {};
    // Only the fixed names above are compared as a whole; from here the first letter chooses and
    // the rest is the parameter. An unknown token, and a modifier such as "{ne}", expands to
    // nothing.
    const std::string parameter = token.substr(2, token.size() - 3);
    switch (token[1]) {
        case 'a': return WithoutMarks(Ask(app, run, token));
        case '\\': return CharacterOf(parameter);
        case 'r':
        case 'R': {
            std::string key = parameter;
            return WithoutMarks(RegistryPlaceholder(std::string(1, token[1]), key));
        }
        case 'P': return Argument(ResolvePath(app, parameter + ":\\"));
        default: return {};
    }
}

// Runs after the token's expansion, so a modifier acts on the next token and any other token
// clears it. "{ne}" and "{83}" spare each other and combine in either order; "{e}" clears both.
// Plain text in between changes nothing.
void UpdateModifiers(PlaceholderRun& run, std::string_view token) {
    if (!token.starts_with("{ne}")) run.Short83 = false;
    if (token.starts_with("{83}")) run.Short83 = true;
    run.ExtensionOnly = token.starts_with("{e}");
    if (!token.starts_with("{83}")) run.NoExtension = false;
    if (token.starts_with("{ne}")) run.NoExtension = true;
}

}  // namespace

std::string NextBraceToken(std::string_view text) {
    int depth = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '{') ++depth;
        if (text[i] == '}') --depth;
        // The text has to begin with "{", or the depth would be 0 at the first character already.
        // Nested pairs stay inside: "{aUse {x}?} b" gives "{aUse {x}?}".
        if (depth == 0) return std::string(text.substr(0, i + 1));
    }
    return "{}";
}

std::string QuoteIfBlank(std::string& text) {
    if (text.find(' ') != std::string::npos && !text.starts_with('"')) text = "\"" + text + "\"";
    return text;
}

int32_t NextStandingFile(App& app, PlaceholderRun& run) {
    for (;;) {
        const int32_t item = NextFileInCopyList(app);
        if (item < 0 || !run.Listed) return item;
        // A copy, so the state found here goes into the result line only and the work list itself
        // stays as it was.
        CopyListEntry entry = app.CopyList[static_cast<size_t>(item)];
        entry.State = ListedEntryStands(run.Listed->Of(item), entry, run.ListedWay.get());
        if (entry.State == 0) return item;
        run.LeftOut.push_back(ResultLine(app, entry));
        SetCopyListCursor(app, item + 1);
    }
}

std::string WorkListItemName(const App& app, int32_t item, int mode) {
    if (item < 0 || item > app.CopyListLast || static_cast<size_t>(item) >= app.CopyList.size()) return {};
    const std::string& source = app.CopyList[static_cast<size_t>(item)].Source;
    if (mode != 1) return source;
    const std::string& current = app.Sides[static_cast<size_t>(app.ActiveSide)].CurrentPath;
    // A drive root already ends in a backslash, a longer path needs one more character cut:
    // "C:\Work" takes 8 off "C:\Work\a\b.txt" and leaves "a\b.txt". Only lengths are compared, so
    // `Source` has to lie below the active directory.
    const size_t cut = current.size() > 3 ? current.size() + 1 : current.size();
    return cut < source.size() ? source.substr(cut) : std::string();
}

std::string PrepareFileArgument(App& app, const PlaceholderRun& run, std::string_view name) {
    std::string result(name);
    if (run.NoExtension || run.ExtensionOnly) {
        size_t stem = result.size();
        // Searches backwards and stops at a backslash, so a dot in a folder name does not count.
        // "C:\a\b.tar.gz" gives "C:\a\b.tar" without the extension and ".gz" as the extension
        // alone.
        for (size_t i = result.size(); i-- > 0;) {
            if (result[i] == '\\') break;
            if (result[i] == '.') {
                if (i > 0) stem = i;
                break;
            }
        }
        result = run.ExtensionOnly ? result.substr(stem) : result.substr(0, stem);
    } else if ((run.Flags & kButtonShortNames) != 0 &&
               ((result.size() > 1 && result[1] == ':') || result.starts_with("\\\\"))) {
        result = app.ExternalCommands->ShortPath(result);
    }
    // The host keeps long names only, so a name is its own short form; nothing is probed.
    if (run.Short83) result = app.ExternalCommands->ShortPath(result);
    // Quotes come last, because the steps above need the bare name.
    if ((run.Flags & kButtonQuoteNames) != 0) result = "\"" + result + "\"";
    return result;
}

std::string ExpandBraces(App& app, PlaceholderRun& run, std::string_view line) {
    std::string batchLine;
    // Marks already in the line are removed first, so that they cannot be taken for those of an
    // expanded argument.
    std::string rest = WithoutMarks(line);
    for (;;) {
        const size_t open = rest.find('{');
        if (open == std::string::npos) {
            batchLine += rest;
            rest.clear();
            break;
        }
        batchLine += rest.substr(0, open);
        rest.erase(0, open);
        if (rest.find('}') == std::string::npos) break;
        const std::string token = NextBraceToken(rest);
        // Braces that never balance cost two characters and the scan goes on, so the loop always
        // advances: "{a{b} x" continues with "{b} x".
        rest.erase(0, token == "{}" ? std::min<size_t>(2, rest.size()) : token.size());
        const std::string expansion = Expand(app, run, token, batchLine);
        // The expansion joins the finished text and is not scanned again, so braces in a file name
        // stay as they are.
        batchLine += expansion;
        UpdateModifiers(run, token);
    }
    return batchLine + rest;
}

}  // namespace zarvik
