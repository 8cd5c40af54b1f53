/*
 * Replaces a requester line by the answer given to it, in three steps: fetch the answer or reuse
 * the one stored for that line position, strip the markers into the run's flags, and turn
 * separators into line breaks. The same RequesterLineRun must be passed for all lines of one run,
 * since it holds the answers and flags.
 */
#include "commands/requester_lines.h"

#include "app/app.h"
#include "requesters/requester_reader.h"
#include "shared/requester_api.h"
#include "shared/run_flags.h"
#include "shared/strings.h"

namespace zarvik {

namespace {

bool TakeMarker(std::string& answer, std::string_view marker) {
    const size_t at = answer.find(marker);
    if (at == std::string::npos) return false;
    answer.erase(at, marker.size());
    return true;
}

std::string LineBreaksFor(std::string_view text, std::string_view separator) {
    std::string out;
    size_t from = 0;
    for (size_t at = text.find(separator); at != std::string_view::npos; at = text.find(separator, from)) {
        out.append(text.substr(from, at - from)).append("\r\n");
        from = at + separator.size();
    }
    return out.append(text.substr(from));
}

bool HostsEmbedded(const App& app, int16_t button) {
    const auto& buttons = app.Opt.Buttons;
    if (button < 0 || static_cast<size_t>(button) >= buttons.size()) return false;
    return buttons[static_cast<size_t>(button)][app.ExecBank == 1 ? 1 : 0].Lines[0].starts_with("*??*");
}

}  // namespace

bool IsRequesterLine(std::string_view line) {
    return UpperCase(line.substr(0, 11)) == "*!REQUESTER" || line.starts_with("*??*");
}

std::string AnswerRequesterLine(App& app, RequesterLineRun& run, int position, std::string_view line, int16_t button) {
    std::string answer;
    // An empty stored answer counts as not yet asked, so such a position is asked again.
    const bool cached = position >= 0 && position < kButtonLines && !run.Answers[static_cast<size_t>(position)].empty();
    if (cached) {
        answer = run.Answers[static_cast<size_t>(position)];
    } else {
        app.CommandHasArgument = kTrue;
        app.RequesterInCommand = kTrue;
        app.CommandArgument = requesters::ValueAfter(line, 12);
        if (!HostsEmbedded(app, button)) {
            app.RequesterDialogs->RunRequester(0);
            answer = app.RequestText;
        } else {
            answer = app.RequesterResult;
            SetRequestText(app, answer);
        }
        // Stored with its markers, so that a reuse goes through the same stripping.
        if (position >= 0 && position < kButtonLines) run.Answers[static_cast<size_t>(position)] = answer;
        app.CommandHasArgument = kFalse;
        app.RequesterInCommand = kFalse;
    }
    // TakeMarker must come first: with the flag already set, the other order would skip the call
    // and leave the marker in the text.
    run.DoAllFiles = TakeMarker(answer, "*DOALLFILES*") || run.DoAllFiles;
    run.Pause = TakeMarker(answer, "*PAUSE*") || run.Pause;
    run.TestMode = TakeMarker(answer, "*TESTMODE*") || run.TestMode;
    // An answer of markers alone is empty by now and aborts too.
    if (answer.empty()) SetUserAbort(app, kTrue);
    return LineBreaksFor(answer, "*!*");
}

}  // namespace zarvik
