/*
 * Runs one file operation at a time behind a progress window. `Run` stores the operation and shows
 * the window; the activation event then resets the counters, lets `RunOperation` choose a routine
 * from the table and calls it with the window as its argument. The routine reports back through
 * `ShowPaths`, the two progress calls and `HandleRes`, and those progress calls also dispatch
 * window events, so clicks arrive in the middle of the work. Cancel and Skip merely set flags that
 * the routine has to read. When the routine returns, the window is hidden, the statistics line is
 * written into the operation and the `ended` callback gets it.
 */
#include "fileops/form_copy.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <utility>

#include "app/app.h"
#include "fileops/operation_results.h"
#include "fileops/operation_routines.h"
#include "shared/debuglog.h"
#include "shared/network.h"
#include "shared/ports/main_view.h"
#include "shared/ports/port.h"
#include "shared/requester_api.h"
#include "shared/stand_ins.h"
#include "shared/strings.h"
#include "shared/window_services.h"
#include "ui/text_util.h"
#include "ui/window_system.h"

namespace zarvik {

namespace {

// How a row's caption is made and which routines it may run.
enum class Access { Both, PlainOnly, CompanionOnly };

// One row of the operation table. `Access::Both` lets the option for plain file access decide at
// run time, while the other two values fix the choice.
struct OperationDef {
    std::string_view Name;
    int CaptionText;               // language text, or 0
    std::string_view Caption;      // literal caption when there is no text; "" with text 0: the name
    std::string_view Companion;    // caption of the companion variant, "" when there is none
    bool NoLimit = false;          // the speed limit does not apply
    bool Hidden = false;           // the activation hides the window after the routine
    Access Variants = Access::PlainOnly;
};

// A row's position is the index under which `OperationRoutines` keeps its routines, so both always
// have `kOperationCount` rows. Names must be upper case, because `OperationRow` raises only the
// name it is asked for.
constexpr std::array<OperationDef, kOperationCount> kOperations = {{
    {"COPY", 190, " ", "DLLCopy ", false, true, Access::Both},
    {"ISOCOPY", 190, " ", "", false, true, Access::CompanionOnly},
    {"ENCODE", 471, " ", "DLLDeEncode ", false, true, Access::Both},
    {"DELETE", 191, " ", "", true},
    {"SECUREDELETEI", 191, " ", ""},
    {"SECUREDELETEII", 191, " ", ""},
    {"COMPARE", 0, "", "DLLCompare ", false, false, Access::Both},
    {"FIND", 0, "", "DLLCompare ", false, false, Access::Both},
    {"ISOCOMPARE", 0, "", "", false, false, Access::CompanionOnly},
    {"ATTRIB", 192, " ", "", true},
    {"MOVE", 193, " ", "", true},
    {"SEARCH", 194, " ", "DLLSearch ", false, false, Access::Both},
    {"JOIN", 0, "Join ", "DLLJoin ", false, false, Access::Both},
    {"SPLIT", 0, "Split ", "DLLSplit ", false, false, Access::Both},
    {"TOUCH", 0, "Touch ", "", true},
    {"FCDTOISO", 197, " ", ""},
    {"ISOTOFCD", 198, " ", ""},
    {"INSERT", 201, " ", ""},
    {"FILL", 0, "Fill ", ""},
    {"EXTRACT", 202, " ", "DLLExtract ", false, false, Access::Both},
    {"COPYTOISO", 190, " ", "", false, false, Access::CompanionOnly},
    {"SPEEDTEST", 0, "Speed test ", "", true},
    {"FILLHD", 0, "Filling HD ", ""},
    {"CLEARINISO", 0, "Clear ", ""},
    {"CLEARINWAD", 0, "Clear", ""},
    {"COMPAREDELETE", 0, "Compare / Delete", ""},
    {"COMPARECOPY", 0, "Compare / Copy", ""},
    {"NRGTOISO", 0, "NRG2ISO ", ""},
    {"ISOTONRG", 0, "ISO2NRG ", ""},
    {"CDXACONVERT", 0, "CDXAConvert ", ""},
    {"READONLY", 0, "Reading files ", ""},
    {"INFLATE", 0, "Inflate ", ""},
    {"FINDMISSINGDELETE", 0, "Delete missing ", "", true},
}};

// Grouped digits without the blank of the number text: these lines join numbers directly.
std::string Grouped(double value) { return FormatThousands(std::to_string(static_cast<int64_t>(value))); }

}  // namespace

// Linear search by exact match after upper-casing, so "copy" and "COPY" both give row 0.
int OperationRow(std::string_view name) {
    const std::string upper = UpperCase(name);
    for (size_t i = 0; i < kOperations.size(); ++i) {
        if (kOperations[i].Name == upper) return static_cast<int>(i);
    }
    return -1;
}

// A row counts as provided as soon as one of its two routines is set. The returned views point
// into the constant table and stay valid for the whole run.
std::vector<std::string_view> OperationsWithoutRoutine(const OperationRoutines& routines) {
    std::vector<std::string_view> names;
    for (size_t i = 0; i < kOperations.size(); ++i) {
        const int row = static_cast<int>(i);
        if (routines.Plain(row) == nullptr && routines.Companion(row) == nullptr) names.push_back(kOperations[i].Name);
    }
    return names;
}

// Pass both routines for an `Access::Both` row: `RunOperation` takes one by the option and does
// not fall back to the other when that one is null.
bool OperationRoutines::Set(std::string_view name, OperationRoutine plain, OperationRoutine companion) {
    const int row = OperationRow(name);
    if (row < 0) return false;
    // Both cells are replaced, so a second call for the same name that gives only a plain routine
    // removes the companion set before.
    rows_[static_cast<size_t>(row)] = {plain, companion};
    return true;
}

// Expects a count that is not negative. 3725 seconds give 62 minutes and 5 seconds, shown as
// "62:05"; the zero is put in only below ten.
std::string FormatMinSec(int64_t seconds) {
    const int64_t minutes = seconds / 60;
    const int64_t rest = seconds - 60 * minutes;
    std::string text = std::to_string(minutes) + ":";
    if (rest < 10) text += "0";
    return text + std::to_string(rest);
}

// The mean rate uses the exact time while the shown time is rounded to whole seconds, so the two
// need not divide evenly: 1000 bytes in 2.4 seconds show "0:02" and a rate of 416.
std::string StatisticsLine(double totalBytes, int32_t files, double elapsedSeconds, int32_t minRateKB,
                           int32_t maxRateKB) {
    // A run too short to measure would otherwise divide by zero.
    const double elapsed = std::max(elapsedSeconds, 0.1);
    std::string line = Grouped(totalBytes) + " Bytes," + Grouped(files) + " Files, " +
                       FormatMinSec(static_cast<int32_t>(std::nearbyint(elapsed))) + ", " +
                       Grouped(std::floor(totalBytes / elapsed)) + " Bytes/Sec";
    // A minimum of -1 means that `RateDisplay` never had enough samples; the range is then left
    // out.
    if (minRateKB >= 0) line += "," + Grouped(minRateKB) + "K-" + Grouped(maxRateKB) + "K";
    return line;
}

// The label takes the value back from the bar instead of using `percent`, so the two agree
// whatever the bar makes of the number.
void FormCopy::SetBar(int index, int percent) {
    CProgressBar& bar = bars_[static_cast<size_t>(index)];
    bar.SetValue(percent);
    Label1[index].SetCaption(std::to_string(bar.Value()) + "%");
}

FormCopy::FormCopy(App& app, ui::WindowSystem& ws, const OperationRoutines& routines)
    : ui::Form(ws, "FormCopy"),
      app_(app),
      routines_(routines) {
    SetCaption("Copy");
    SetBorderStyle(ui::BorderStyle::FixedSingle);
    SetControlBox(false);
    SetMinButton(false);
    SetMaxButton(false);
    SetShowInTaskbar(false);
    Move(0, 0, 9855, 2130);
    // Labels 2 and 3 are the fixed captions in front of the path labels 0 (source) and 1 (target).
    // Labels 4 to 6 stand at the right: bytes of the current file, bytes of the whole operation,
    // and entries with errors.
    LabelCopy[2].Move(120, 60, 600, 255);
    LabelCopy[0].Move(780, 60, 8900, 255);
    LabelCopy[3].Move(120, 330, 600, 255);
    LabelCopy[1].Move(780, 330, 8900, 255);
    for (int i = 0; i < 2; ++i) {
        // Paths may contain "&", which must appear as it is and not mark an access key.
        LabelCopy[i].SetUseMnemonic(false);
        PictureCopyBar[i].Move(120, 660.0 + 330 * i, 6000, 270);
        PictureCopyBar[i].SetAutoRedraw(true);
        bars_[static_cast<size_t>(i)].SetCanvas(&PictureCopyBar[i]);
        Label1[i].Move(6240, 660.0 + 330 * i, 800, 270);
    }
    Label1[1].SetFontBold(true);
    for (int i = 4; i < 7; ++i) {
        LabelCopy[i].Move(7100, 660.0 + 300 * (i - 4), 2600, 255);
        LabelCopy[i].SetAlignment(ui::Alignment::Right);
        LabelCopy[i].SetVisible(true);
    }
    for (int i = 2; i < 4; ++i) LabelCopy[i].SetVisible(true);
    CommandCopyCancel.Move(120, 1290, 1800, 375);
    CommandSkip.Move(2040, 1290, 1800, 375);
    CommandCopyCancel.SetCaption("Cancel");
    CommandSkip.SetCaption("Skip File");
    Activate = [this] { Activated(); };
    Paint = [this] {
        for (CProgressBar& bar : bars_) bar.Refresh(true);
    };
    CommandCopyCancel.Click = [this] { CancelClicked(); };
    CommandSkip.Click = [this] { SkipClicked(); };
}

// The work starts in `Activated`, not here, so both members must be set before `Show`.
// Multitasking shows the window topmost and not modal. It must not be called while a routine runs:
// `Operation()` reads `op_` anew each time, and the routine would find itself working on another
// list.
void FormCopy::Run(std::shared_ptr<FileOperation> operation, OperationEnded ended) {
    op_ = std::move(operation);
    ended_ = std::move(ended);
    SetTopMost(IsSet(op_->CopyMultitasking));
    Show(!IsSet(op_->CopyMultitasking));
}

void FormCopy::Activated() {
    SpeedLimitApplies = 1;
    OpenDestinationPath.clear();
    if (op_ == nullptr) return;
    const bool testMode = IsSet(app_.Opt.TestMode);
    if (testMode) {
        DebugLog(app_, "CopyForm activated. Command: " + op_->CopyCommand + ". CopyProgress is " +
                           (IsSet(app_.CopyRunning) ? "1" : "0"), 0);
    }
    // A window can be activated many times. `CopyRunning` stops a second start while a routine
    // dispatches events, and `CopyFormActivated` stops the same operation from running again
    // later.
    if (IsSet(app_.CopyRunning) || IsSet(op_->CopyFormActivated)) return;

    // The zeros matter: `RateDisplay` takes a zero in the oldest sample as a sign that the ring is
    // not yet filled.
    CopyRateSamples = {};
    op_->CopyFormActivated = kTrue;
    app_.CopyRunning = kTrue;
    op_->ErrorCount = 0;
    CopyStartTime = app_.Clock->Seconds();
    BytesAtLastRate = 0;
    MinRateKB = -1;
    MaxRateKB = 0;
    LastFileProgressTime = 0;
    LastTotalProgressTime = 0;

    const LanguageTable& text = app_.Language;
    LabelCopy[2].SetCaption(text.Text(183));
    LabelCopy[3].SetCaption(text.Text(184));
    CommandCopyCancel.SetCaption(text.Text(185));
    CommandSkip.SetCaption(text.Text(445));
    LabelCopy[4].SetToolTipText(text.Text(360));
    LabelCopy[5].SetToolTipText(text.Text(361));
    LabelCopy[6].SetToolTipText(text.Text(362));
    CommandCopyCancel.SetToolTipText(text.Text(363));
    CommandSkip.SetToolTipText(text.Text(446));
    // `RunningCopyListLast` is the index of the last entry, not a count, hence the one added here
    // and in the loops below.
    CopyCountText = std::to_string(op_->RunningCopyListLast + 1);
    for (int i : {0, 1, 4, 5, 6}) LabelCopy[i].SetCaption(" ");
    if (testMode) DebugLog(app_, "Executing " + op_->CopyCommand, 0);

    RunOperation();

    FileOperation& op = *op_;
    // A cancelled run, or one with entries that failed, counts what it did, not what was
    // selected: a copy that stays at its target counts as written. A cancelled one says that
    // it stopped.
    const bool cancelled = IsSet(op.CancelAll);
    const auto listed = op.RunningCopyList.begin();
    const bool failed = std::any_of(listed, listed + op.RunningCopyListLast + 1,
                                    [](const CopyListEntry& entry) { return entry.State != 0; });
    double bytes = op.CopyTotalBytes;
    int32_t files = op.RunningCopyListLast + 1;
    // Three entries of 100, 200 and 300 bytes of which the second failed give 2 files and 400
    // bytes.
    if (cancelled || failed) {
        bytes = 0;
        files = 0;
        for (int32_t i = 0; i <= op.RunningCopyListLast; ++i) {
            const CopyListEntry& entry = op.RunningCopyList[static_cast<size_t>(i)];
            if (entry.State != 0 && (entry.State & kStateCopyStaysBit) == 0) continue;
            ++files;
            // Entries with a negative size count as files but must not reduce the byte sum.
            if (entry.Size > 0) bytes += entry.Size;
        }
    }
    // The time runs from the activation, so pauses made for the speed limit and time spent on
    // questions lower the mean rate.
    const std::string line =
        StatisticsLine(bytes, files, app_.Clock->Seconds() - CopyStartTime, MinRateKB, MaxRateKB);
    op.Statistics = cancelled ? std::string(kCancelledLine) + line : line;
    // The requester's second text has always held the line: a question that shows that
    // text next finds it there.
    SetRequestText2(app_, op.Statistics);
    if (ended_) ended_(op);
}

// Looks up the command, sets the caption and calls the routine. With "COMPARE" the caption is
// "DLLCompare " for the companion routine, or the command as spelled in the operation plus a blank
// for the plain one. A command without a row or without the chosen routine does no work and is
// marked `NotRun`.
void FormCopy::RunOperation() {
    const int row = OperationRow(op_->CopyCommand);
    OperationRoutine routine = nullptr;
    if (row >= 0) {
        const OperationDef& def = kOperations[static_cast<size_t>(row)];
        std::string caption = def.CaptionText != 0 ? app_.Language.Text(def.CaptionText) + std::string(def.Caption)
                              : def.Caption.empty() ? op_->CopyCommand + " "
                                                    : std::string(def.Caption);
        // Only switched off here; `Activated` switches it on again before the next operation.
        if (def.NoLimit) SpeedLimitApplies = 0;
        routine = routines_.Plain(row);
        if (def.Variants == Access::CompanionOnly) {
            routine = routines_.Companion(row);
        } else if (def.Variants == Access::Both && !IsSet(app_.Opt.DoNotUseDllToAccessFiles)) {
            caption = std::string(def.Companion);
            routine = routines_.Companion(row);
        }
        SetCaption(caption);
    }
    if (routine != nullptr) {
        routine(*this);
    } else {
        // Nothing would hide the window: a modal one would stay open for good.
        NotBuiltYet(app_, OperationStandInName(row >= 0 ? kOperations[static_cast<size_t>(row)].Name
                                                       : std::string_view(op_->CopyCommand)));
        op_->NotRun = kTrue;
    }
    if (Visible()) Hide();
}

// For a routine to call before it walks the list. The window is reused, so answers such as "skip
// all" from the last operation must not carry over. `WalksBackwards` and `BarsCountEntries` are
// cleared too, so a routine that needs them has to set them after this call.
void FormCopy::ResetProgress() {
    for (int i = 0; i < 2; ++i) {
        bars_[static_cast<size_t>(i)].FullRedraw();
        SetBar(i, 0);
    }
    for (int i : {4, 5, 1}) LabelCopy[i].SetCaption(" ");
    CopyBytesDone = 0;
    WalksBackwards = false;
    BarsCountEntries = false;
    IgnoreFurtherErrors = kFalse;
    OperationCancelled = kFalse;
    IgnoreReadErrors = 0;
    SkipAllExisting = kFalse;
    SkipDisabled = kFalse;
    OverwriteAllExisting = app_.Opt.ReplaceAll != 0 ? kTrue : kFalse;
    // Keeps the division in `ShowTotalProgress` defined; a total of 1 is also what that method
    // takes as "no bytes to count".
    if (op_->CopyTotalBytes == 0) op_->CopyTotalBytes = 1;
    // Has to follow the clearing above, or a batch run would lose the setting.
    if (IsSet(op_->BatchMode)) IgnoreFurtherErrors = kTrue;
}

// `position` is the number of bytes done in the current file. Block loops may call this as often
// as they like: calls within 0.02 seconds of the last shown one return at once, without
// dispatching events.
void FormCopy::ShowFileProgress(double position, double length) {
    const double now = app_.Clock->CoarseSeconds();
    if (now - LastFileProgressTime <= 0.02) return;
    const int percent = length > 0 ? static_cast<int>(std::nearbyint(100 * position / length)) : 0;
    if (percent != bars_[0].Value()) SetBar(0, percent);
    LastFileProgressTime = now;
    // `CopyFileSizeText` is joined on directly, so it must bring its own separator.
    LabelCopy[4].SetCaption(FormatSizeUnit(position) + CopyFileSizeText);
    // About once a second the overall display is renewed as well. It dispatches events itself, so
    // either branch does so once.
    if (now - LastTotalProgressTime > 1.0) {
        LastTotalProgressTime = now;
        ShowTotalProgress(position);
    } else {
        System().DoEventsWhileWorking();
    }
}

void ShownPath::MakeText(std::string& out) const {
    path_.PathInto(out);
    out = ui::ControlPictures(std::move(out));
}

// Without a target the second label keeps what it showed before.
void FormCopy::ShowPaths(const ListedPath& source, const ListedPath* target) {
    shownPaths_[0].Set(source);
    LabelCopy[0].SetCaptionFrom(shownPaths_[0]);
    if (target == nullptr) return;
    shownPaths_[1].Set(*target);
    LabelCopy[1].SetCaptionFrom(shownPaths_[1]);
}

// With a last index of 9, a backward walk gives 1 at index 9 and 10 at index 0; a forward walk
// gives 1 at index 0.
int32_t FormCopy::EntriesReached() const {
    return WalksBackwards ? op_->RunningCopyListLast - CopyIndex + 1 : CopyIndex + 1;
}

// A position of -5 or lower means that the entry at `CopyIndex` is finished, and its size is added
// to `CopyBytesDone`. Report that once per entry and before moving `CopyIndex`, or bytes are
// counted twice or for the wrong entry. Other values are bytes done within the current entry and
// are not added up.
void FormCopy::ShowTotalProgress(double position) {
    const bool finished = position <= -5;
    if (finished) {
        // A folder's size (-1) or a left-out entry's (-2) marks what it is; it holds no bytes.
        CopyBytesDone += std::max(op_->RunningCopyList[static_cast<size_t>(CopyIndex)].Size, 0.0);
        position = 0;
    }
    if (op_->CopyTotalBytes <= 0) op_->CopyTotalBytes = 1;
    const double done = CopyBytesDone + position;
    double share = done / op_->CopyTotalBytes;
    if (BarsCountEntries) {
        // `EntriesReached` includes the current entry, which counts as done only once it is
        // finished. With 2 of 4 entries and 900 of 1000 bytes done, the lesser share makes the bar
        // show 50 percent.
        const int32_t entriesDone = EntriesReached() - (finished ? 0 : 1);
        const double entries = static_cast<double>(entriesDone) / (op_->RunningCopyListLast + 1);
        // A tree of empty files and folders has no bytes to count (the whole is one made up so
        // that nothing divides by zero): there the entries alone move the bar.
        share = op_->CopyTotalBytes <= 1 ? entries : std::min(share, entries);
        if (finished && bars_[0].Value() != 100) SetBar(0, 100);
    }
    // Rounded down, so 99.9 percent does not yet show as 100, and capped because a file that grew
    // can take the share above 1.
    CopyPercent = std::min(std::floor(100 * share), 100.0);
    if (static_cast<int>(CopyPercent) != bars_[1].Value()) SetBar(1, static_cast<int>(CopyPercent));
    if (op_->CopyTotalBytes != totalSizeTextOf_) {
        totalSizeTextOf_ = op_->CopyTotalBytes;
        totalSizeText_ = " / " + FormatSizeUnit(op_->CopyTotalBytes);
    }
    progressText_.assign(FormatSizeUnit(done)).append(totalSizeText_);
    LabelCopy[5].SetCaption(progressText_);
    // Sixteen characters hold any 32-bit number with its sign. `to_chars` writes no terminator, so
    // the returned end pointer sets the length. The label reads like "3 /12  (1)" for one error.
    char number[16];
    progressText_.assign(number, std::to_chars(number, number + sizeof number, EntriesReached()).ptr);
    progressText_.append(" /").append(CopyCountText);
    if (op_->ErrorCount > 0) {
        progressText_.append("  (").append(number, std::to_chars(number, number + sizeof number, op_->ErrorCount).ptr);
        progressText_.push_back(')');
    }
    LabelCopy[6].SetCaption(progressText_);
    // Finished entries renew the rate only after more than 1900000 further bytes, so a run of
    // small files does not rewrite the caption for each one.
    if (app_.Opt.ShowBytesPerSec == 1 && !IsSet(op_->CancelAll) &&
        (!finished || done - BytesAtLastRate > 1900000)) {
        RateDisplay(done);
    }
    // Clicks on Cancel and Skip are handled in here, so their flags may have changed when this
    // returns.
    System().DoEventsWhileWorking();
}

// Writes the mean rate since the start, the time left and the time taken into the caption, and
// holds the operation back when a speed limit applies.
void FormCopy::RateDisplay(double done) {
    const std::string& caption = Caption();
    const size_t blank = caption.find(' ');
    // The blank is kept with the word. The caption written below starts with this same word, so
    // repeated calls find it again and do not pile up text.
    const std::string firstWord = blank == std::string::npos ? caption : caption.substr(0, blank + 1);
    const double elapsed = std::max(app_.Clock->Seconds() - CopyStartTime, 0.1);
    // Whole bytes per second in 64 bits: a fast fill passes 2 GB a second. More done than the
    // whole (a file that grew meanwhile) leaves no time, never a negative one.
    const auto rate = static_cast<int64_t>(std::floor(done / elapsed));
    // Nothing measurable yet: the display keeps what it showed.
    if (rate <= 0) return;
    const auto secondsFor = [rate](double bytes) {
        return static_cast<int64_t>(std::floor(std::max(bytes, 0.0) / static_cast<double>(rate)));
    };
    // With 1000 bytes in all, 400 done and a rate of 100, this gives 6 seconds.
    const int64_t left = secondsFor(op_->CopyTotalBytes - done);

    std::string dynamic;
    // The speed limit is applied inside this branch, so it has no effect while the dynamic rate is
    // switched off.
    if (IsSet(app_.Opt.ShowDynamicRate)) {
        if (SpeedLimitApplies > 0 && app_.Opt.SpeedLimit > 0) {
            // The allowance is for the stretch since the last display, not for a measured second.
            // With a limit of 1000 it is 1024000 bytes; after 2560000 bytes the excess is 1.5
            // allowances and the pause 1500 ms. No pause exceeds 5 seconds.
            const double allowance = app_.Opt.SpeedLimit * 1024.0;
            const double excess = done - BytesAtLastRate - allowance;
            if (excess > 0) {
                int pause = static_cast<int>(std::min(excess / allowance, 5.0) * 1000);
                // Slept in steps of a second with events between them, so that the window still
                // answers during a long pause.
                for (; pause >= 1000; pause -= 1000) {
                    app_.Clock->Sleep(1000);
                    System().DoEvents();
                }
                if (pause > 0) app_.Clock->Sleep(pause);
            }
        }
        // Drops the oldest sample at index 0 and puts the newest at the end; six samples span five
        // intervals.
        for (int k = 0; k < RateRingSize; ++k) CopyRateSamples[static_cast<size_t>(k)] = CopyRateSamples[static_cast<size_t>(k) + 1];
        CopyRateSamples[RateRingSize] = {done, elapsed};
        const auto& first = CopyRateSamples[0];
        const auto& last = CopyRateSamples[RateRingSize];
        // Still zero until six samples are in, so short runs show no dynamic rate and leave
        // `MinRateKB` at -1.
        if (first[0] > 0) {
            // Samples taken at the same clock reading would divide by zero. From 1048576 bytes at
            // 1 second to 6291456 at 6 seconds the rate is 1024 KB.
            const double seconds = last[1] == first[1] ? 0.1 : last[1] - first[1];
            const auto kb = static_cast<int32_t>(std::nearbyint(std::abs((last[0] - first[0]) / seconds / 1024)));
            MaxRateKB = std::max(MaxRateKB, kb);
            MinRateKB = MinRateKB < 0 ? kb : std::min(MinRateKB, kb);
            dynamic = "(" + Grouped(kb) + "K:" + Grouped(MinRateKB) + "-" + Grouped(MaxRateKB) + ") ";
        }
    }
    SetCaption(firstWord + " -" + Grouped(static_cast<double>(rate)) + " B/Sec " + dynamic + "- Left:" +
               FormatMinSec(left) + " /" + FormatMinSec(secondsFor(op_->CopyTotalBytes)) + "  (" +
               FormatMinSec(std::llround(elapsed)) + ")");
    // Must stay behind the limit calculation, which measures from the previous value; the
    // threshold in `ShowTotalProgress` starts from it too.
    BytesAtLastRate = done;
}

// `result` only tells whether the call failed; the reason comes from `status`. On success neither
// `skip` nor the entry is touched, so an earlier skip stands. A status without a case of its own
// is stored as the state unchanged.
void FormCopy::HandleRes(int32_t result, int32_t index, int32_t status, int16_t& skip) {
    if (result >= 0) return;
    skip = kTrue;
    int32_t state = status;
    if (status == kShortRead) state = 23;
    if (status == kShortWrite) state = 24;
    if (status == kDestinationUnreadable) state = 25;
    // Gives 7 | 0x100 = 263; not being zero, it makes `Activated` count the run as one with
    // failures.
    if (status == kSalvagedCopy) state = kStateKeptDefective | kStateDefectiveKeptBit;
    op_->RunningCopyList[static_cast<size_t>(index)].State = static_cast<int16_t>(state);
}

std::string ShortenForRequester(ui::WindowSystem& ws, std::string_view path) {
    // The width of the standard requester's description label as it is laid out.
    constexpr double kDescriptionWidth = 7575;
    // Measures with the default font, so the result fits only while the requester's label uses it.
    // The width is converted from twips: at 15 twips per pixel it is 505 pixels.
    const ui::Font font;
    return ShortenPath([&](std::string_view t) { return ws.TextWidthPx(font, t); }, path,
                       kDescriptionWidth / ws.TwipsPerPixelX());
}

std::string FormCopy::ShortenPathForRequester(std::string_view path) const { return ShortenForRequester(System(), path); }

// Does not stop the work itself. `CancelAll` ends the operation and `SkipCurrent` the current
// file, each when the routine next reads it.
void FormCopy::CancelClicked() {
    const std::string& title = app_.Language.Text(196);
    if (MessageBox(app_, app_.Language.Text(195), ui::mb::YesNo | ui::mb::Question, title) != ui::mb::Yes) return;
    if (op_ != nullptr) op_->CancelAll = kTrue;
    app_.SkipCurrent = kTrue;
}

void FormCopy::SkipClicked() {
    if (IsSet(SkipDisabled)) return;
    const std::string& title = app_.Language.Text(444);
    if (MessageBox(app_, app_.Language.Text(443), ui::mb::YesNo | ui::mb::Question, title) != ui::mb::Yes) return;
    // `SkipCurrent` is set by Cancel as well; this flag tells a routine that the user asked for
    // just this file to be left out.
    UserSkipped = kTrue;
    app_.SkipCurrent = kTrue;
}

// The window keeps a reference to `Routines`, so this object must stay where it is while the
// window exists; being declared before `form_`, the table is also destroyed after it.
CopyFormWindow::CopyFormWindow(App& app) : app_(app) { SetOperationRoutines(Routines); }

// `app_.Windows` must be set before the first call. Later calls return the same window, with
// whatever the last operation left in its members.
FormCopy& CopyFormWindow::Form() {
    if (form_ == nullptr) form_ = std::make_unique<FormCopy>(app_, *app_.Windows, Routines);
    return *form_;
}

void CopyFormWindow::Show(std::shared_ptr<FileOperation> operation, OperationEnded ended) {
    Form().Run(std::move(operation), std::move(ended));
}

}  // namespace zarvik
