/*
 * Holds two line-ending and text jobs on selected files. The filter reads the first selected file
 * line by line, tests each upper-cased line against an ordered word list and puts the collected
 * lines into the output list at the end. The conversion sends each selected file block by block
 * through a CrLfRemover into a new file, and unselects the entry when the copy is complete. Both
 * let events run at intervals, and that is where UserAbort can come in.
 */
#include "tools/text_tools.h"

#include "app/app.h"
#include "dirwindows/listing_access.h"
#include "dirwindows/navigation.h"
#include "platform/filesystem.h"
#include "platform/io_buffer.h"
#include "shared/line_reader.h"
#include "shared/paths.h"
#include "shared/requester_api.h"
#include "shared/strings.h"
#include "shared/wildcard.h"
#include "shared/window_services.h"
#include "tools/tool_support.h"
#include "ui/text_util.h"

namespace zarvik {

namespace {

constexpr int16_t kRequestFilter = 18;
constexpr int32_t kFilterLineLimit = 30000;
constexpr int32_t kFilterEventLines = 200;
constexpr int64_t kPairsPerReport = 100;
constexpr size_t kCopyBlock = size_t{1} << 20;

// The words and whether they count as answered OK: the argument, the button's first
// command line, or the filter request.
std::pair<std::string, bool> FilterText(App& app, int16_t buttonIndex) {
    // The sources are tried in a fixed order. A command marked as having an argument, but with an
    // empty one, skips the button line too and goes to the requester.
    if (!app.CommandArgument.empty() && IsSet(app.CommandHasArgument)) return {app.CommandArgument, true};
    if (buttonIndex >= 0 && static_cast<size_t>(buttonIndex) < app.Opt.Buttons.size()) {
        const Options& opt = app.Opt;  // a look at the lines gives them no room
        // The lowest bit of ExecBank chooses between the button's two banks.
        const std::string& line0 =
            opt.Buttons[static_cast<size_t>(buttonIndex)][static_cast<size_t>(app.ExecBank & 1)].Lines[0];
        if (!line0.empty() && !IsSet(app.CommandHasArgument)) return {line0, true};
    }
    const RequestReply reply = AskRequester(app, kRequestFilter, app.RequestText);
    return {reply.Text, reply.Result == kRequestOk};
}

}  // namespace

// The order of the words is kept, because LineShown depends on it. "error !debug" becomes ERROR
// (show) and DEBUG (hide). A blank at the very end adds no word, since the loop stops once the
// text is used up.
std::vector<FilterWord> FilterWords(std::string_view text) {
    std::vector<FilterWord> words;
    while (!text.empty() && words.size() < kMaxFilterWords) {
        const size_t blank = text.find(' ');
        std::string word = UpperCase(text.substr(0, blank));
        text.remove_prefix(blank == std::string_view::npos ? text.size() : blank + 1);
        const bool admit = !word.starts_with('!');
        if (!admit) word.erase(0, 1);
        words.push_back({std::move(word), admit});
    }
    return words;
}

// All words are tried without an early exit, since a later match overrules an earlier one. With
// ERROR (show) and DEBUG (hide), "DEBUG ERROR 5" is hidden; with the two words swapped it is
// shown.
bool LineShown(std::string_view line, const std::vector<FilterWord>& words) {
    bool shown = false;
    for (const FilterWord& w : words)
        if (line.find(w.Text) != std::string_view::npos || MatchesWildcard(line, w.Text)) shown = w.Admit;
    return shown;
}

void ASCIIFileFilter(App& app, int16_t buttonIndex) {
    const auto [text, ok] = FilterText(app, buttonIndex);
    // The empty list is opened before the reading starts because the loop takes a closed list as
    // the wish to stop.
    app.Main->ShowOutputList({});
    SetBusyPointer(app, true);
    const int32_t file = FirstSelected(app, kTrue);
    if (!text.empty() && file >= 0 && ok) {
        const std::vector<FilterWord> words = FilterWords(text);
        // The files of this system end their lines in a line feed alone.
        LineReader reader(JoinPath(Active(app).CurrentPath, EntryName(app, file)), true);
        std::vector<std::string> shown;
        int32_t count = 0;
        while (std::optional<std::string> line = reader.Next()) {
            const std::string upper = UpperCase(*line);
            const bool show = LineShown(upper, words);
            // Events run once in 200 lines, so an abort or a closed list is noticed at that pace.
            if (++count % kFilterEventLines == 0) LetEventsRun(app);
            if (show) shown.push_back(upper);
            if (IsSet(app.UserAbort) || !app.Main->OutputListVisible() || count > kFilterLineLimit) break;
        }
        // A list closed meanwhile is not opened again; after an abort the lines found so far are
        // shown.
        if (app.Main->OutputListVisible()) app.Main->ShowOutputList(shown);
        SetEntrySelected(app, app.ActiveSide, file, kFalse);
        MarkSelectionChanged(app);
    }
    // Takes away the empty list opened above when the request was not answered with OK.
    if (!ok) app.Main->HideOutputList();
    SetBusyPointer(app, false);
}

namespace {

// Only Done unselects the entry in ConvertASCII2Bin; Changed means that the source's length did
// not hold still during the copy.
enum class Copied { Done, Failed, Aborted, Changed };

// One file's copy without the CR of its CR LF pairs. The target is made new; a copy that does
// not come to its end is removed again, so that no part of a file bears the target's name,
// while it is the file written: another program's put at the name meanwhile stays
// (`othersLeft`).
Copied CopyWithoutCarriageReturns(App& app, const std::string& source, const std::string& target,
                                  const std::string& name, bool& othersLeft) {
    othersLeft = false;
    platform::File in;
    if (!in.Open(source, platform::File::Mode::Read)) return Copied::Failed;
    platform::File out;
    // CreateNew fails when the name is taken, and this return comes before the removal below, so a
    // file that was there first is not touched.
    if (!out.Open(target, platform::File::Mode::CreateNew)) return Copied::Failed;
    const int64_t length = in.Size();
    int64_t read = 0;
    CrLfRemover remover;
    const platform::IoBuffer block = platform::ReadRoom(length, kCopyBlock);
    std::string converted;
    // A block can give one byte more than it holds: a carriage return held from the block before,
    // followed by "ab", comes out as three bytes.
    converted.reserve(block.Size() + 1);
    // Called after each byte that followed a carriage return, but it reports and lets events run
    // just when the pair count is a multiple of 100. Zero is such a multiple, so lone carriage
    // returns before the first pair report as well.
    const auto afterHeld = [&](int64_t pairs) {
        if (pairs % kPairsPerReport != 0) return true;
        app.Main->SetStatusText("Carriage Returns/Line-feeds removed in " + name + ":" + NumberText(pairs));
        LetEventsRun(app);
        return !IsSet(app.UserAbort);
    };
    Copied result = Copied::Done;
    for (;;) {
        const int64_t got = in.Read(block.Data(), block.Size());
        // Zero is the regular end and leaves the result at Done; a negative count is a failed
        // read. Both leave the loop.
        if (got < 0) result = Copied::Failed;
        if (got <= 0) break;
        read += got;
        converted.clear();
        const bool going = remover.Convert(std::string_view(reinterpret_cast<const char*>(block.Data()), static_cast<size_t>(got)), converted, afterHeld);
        // The bytes converted before an abort are written first, so a failed write is reported as
        // Failed even if the user stopped in the same block. A short write counts as a failure.
        if (out.Write(converted.data(), converted.size()) != static_cast<int64_t>(converted.size())) {
            result = Copied::Failed;
            break;
        }
        if (!going) {
            result = Copied::Aborted;
            break;
        }
    }
    // A file that shrank or grew while it was read gives a copy of no state the file was in.
    if (result == Copied::Done && (read != length || in.Size() != length)) result = Copied::Changed;
    // A carriage return as the file's very last byte has no line feed after it and is still held,
    // so it is written here; without this step the copy would lose it.
    if (result == Copied::Done) {
        converted.clear();
        remover.Finish(converted);
        if (out.Write(converted.data(), converted.size()) != static_cast<int64_t>(converted.size()))
            result = Copied::Failed;
    }
    // Taken while the file is still open, so that the removal below can tell this writing from
    // another file that has come to the name since.
    const std::optional<platform::TakenEntry> written = out.Written();
    out.Close();
    if (result != Copied::Done) {
        platform::RemovalGuard guard;
        othersLeft = platform::RemoveOwnWriting(target, written.value_or(platform::TakenEntry{}), false, guard) ==
                     platform::OwnRemoval::NotOwn;
    }
    return result;
}

}  // namespace

// Clearing the flag makes a second call add nothing; the pair count is left as it is.
void CrLfRemover::Finish(std::string& out) {
    if (held_) out += '\r';
    held_ = false;
}

void ConvertASCII2Bin(App& app) {
    SetBusyPointer(app, true);
    const int side = app.ActiveSide;
    for (int32_t i = 0; i <= Active(app).LastEntry; ++i) {
        if (!IsSelectedFile(app, i)) continue;
        const std::string name = EntryName(app, i);
        const std::string target = JoinPath(OtherPath(app), name + "__.bin");
        // "readme.txt" goes to "readme.txt__.bin"; if that exists, the entry is passed over and
        // stays selected. A file that appears after this test is still caught by CreateNew.
        if (FileExists(app, target) != 0) continue;
        // The entry stays selected unless its copy is complete.
        bool othersLeft = false;
        const Copied copied =
            CopyWithoutCarriageReturns(app, JoinPath(Active(app).CurrentPath, name), target, name, othersLeft);
        if (othersLeft) MessageBox(app, ui::ControlPictures(target) + ": what stands there now is not what this operation wrote, left in place !");
        if (copied == Copied::Done) {
            SetEntrySelected(app, side, i, kFalse);
            MarkSelectionChanged(app);
        } else if (copied == Copied::Changed) {
            MessageBox(app, ui::ControlPictures(name) + ": the file changed its length while it was read, no copy is kept !");
        }
        // Tested after the entry's result has been dealt with, so a copy that was finished is
        // unselected even when the abort came during it.
        if (IsSet(app.UserAbort)) break;
    }
    SetBusyPointer(app, false);
    // Reached after an abort too, so that the copies completed before it show up in the other
    // window.
    ReReadOtherWindow(app);
}

}  // namespace zarvik
