#pragma once
// The progress window in which every file operation runs: two bars, the byte and count
// labels, the rate in the caption, Cancel and Skip, and the recorder of failed calls. An
// operation routine gets the window and reads and writes the running operation through it.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fileops/block_transfer.h"
#include "fileops/fileops_state.h"
#include "fileops/progress_window.h"
#include "shared/progress_bar.h"
#include "ui/controls.h"

namespace zarvik {

class FormCopy;

// A routine of the operation table: walks the running list and writes a state into each entry.
using OperationRoutine = void (*)(FormCopy&);

// The operations the window knows, by the upper-case name that selects them.
inline constexpr int kOperationCount = 33;
// The row of an operation name (compared upper-cased); -1 when the window does not know it.
int OperationRow(std::string_view name);

// The routines of the operations, set by the subsystems that provide them: per row the plain
// routine (positions up to 2 GB) and the one over the companion library's 64-bit files.
class OperationRoutines {
public:
    // The companion routine is taken unless plain file access is chosen; a row that has only
    // one runs it. False for a name the window does not know.
    bool Set(std::string_view name, OperationRoutine plain, OperationRoutine companion = nullptr);
    OperationRoutine Plain(int row) const { return rows_[static_cast<size_t>(row)][0]; }
    OperationRoutine Companion(int row) const { return rows_[static_cast<size_t>(row)][1]; }

private:
    std::array<std::array<OperationRoutine, 2>, kOperationCount> rows_{};
};

// The operations that have neither routine yet, as the window's table names them.
std::vector<std::string_view> OperationsWithoutRoutine(const OperationRoutines& routines);

// Minutes and seconds, "1:15"; minutes are not turned into hours.
std::string FormatMinSec(int64_t seconds);
// The line that sums up an operation: bytes, files, time, mean rate and, once sampled, the
// lowest and highest rate in KB per second.
std::string StatisticsLine(double totalBytes, int32_t files, double elapsedSeconds, int32_t minRateKB,
                           int32_t maxRateKB);
// What the statistics line of a cancelled run begins with; the line then counts the files
// and bytes done.
inline constexpr std::string_view kCancelledLine = "Operation cancelled: ";

// The path shortened to the width of the standard requester's description.
std::string ShortenForRequester(ui::WindowSystem& ws, std::string_view path);

// Results of the block loops and of the companion-library calls as `HandleRes` takes them.
inline constexpr int32_t kShortRead = -10;
inline constexpr int32_t kShortWrite = -11;
inline constexpr int32_t kDestinationUnreadable = -12;
// Unreadable parts of the source were written as filler on the user's word: the copy is
// kept, but it is not the source, so it must never count as a finished copy.
inline constexpr int32_t kSalvagedCopy = -13;
// The state of an entry whose destination was kept damaged on demand.
inline constexpr int16_t kStateKeptDefective = 7;
inline constexpr int16_t kStateDefectiveKeptBit = 0x100;

// A path of the list as a path label of the window shows it, control bytes as pictures:
// made only when the label is read or drawn.
class ShownPath final : public ui::TextSource {
public:
    void Set(const ListedPath& path) { path_ = path; }
    void MakeText(std::string& out) const override;

private:
    ListedPath path_;
};

class FormCopy : public ui::Form {
    // What the path labels show until they are set again: made before them, so that it
    // outlives them.
    std::array<ShownPath, 2> shownPaths_;

public:
    FormCopy(App& app, ui::WindowSystem& ws, const OperationRoutines& routines);

    ui::ControlArray<ui::Label> LabelCopy{*this, "LabelCopy", 7};
    ui::ControlArray<ui::PictureBox> PictureCopyBar{*this, "PictureCopyBar", 2};
    ui::ControlArray<ui::Label> Label1{*this, "Label1", 2};
    ui::CommandButton CommandCopyCancel{*this, "CommandCopyCancel"};
    ui::CommandButton CommandSkip{*this, "CommandSkip"};

    // Takes the operation and shows the window; a modal show returns when it has ended.
    // `ended` gets the operation when the run is over.
    void Run(std::shared_ptr<FileOperation> operation, OperationEnded ended = {});

    // -- what the operation routines use
    App& Application() { return app_; }
    FileOperation& Operation() { return *op_; }
    void ResetProgress();
    void ShowFileProgress(double position, double length);
    void ShowTotalProgress(double position);
    void HandleRes(int32_t result, int32_t index, int32_t status, int16_t& skip);
    std::string ShortenPathForRequester(std::string_view path) const;
    void RedrawFileBar() { bars_[0].FullRedraw(); }
    // Shows the entry's source and, where given, its target in the two path labels. A
    // caption costs nothing until the window draws it (a few times a second at most) or
    // someone reads it, however long the path: a walk passes thousands of entries a second.
    void ShowPaths(const ListedPath& source, const ListedPath* target = nullptr);

    int32_t CopyIndex = 0;
    // Set by a routine that walks the list from its end (a delete takes a folder's contents
    // before the folder): the count shows the entries done, not the index.
    bool WalksBackwards = false;
    // Set by a delete, whose work lies in its entries more than in their bytes: the overall
    // bar shows the lesser of the bytes' and the entries' share done, so that neither a tree
    // of empty folders nor one big file runs it ahead of the work, and the current file's bar
    // is full once the file is done.
    bool BarsCountEntries = false;
    double CopyBytesDone = 0;
    double CopyPercent = 0;
    std::string CopyCountText;
    double CopyStartTime = 0;
    double BytesAtLastRate = 0;
    static constexpr int RateRingSize = 5;
    std::array<std::array<double, 2>, RateRingSize + 1> CopyRateSamples{};
    int32_t MinRateKB = -1;
    int32_t MaxRateKB = 0;
    double LastFileProgressTime = 0;
    double LastTotalProgressTime = 0;
    std::string CopyFileSizeText;
    int32_t SpeedLimitApplies = 1;
    Flag OperationCancelled = kFalse;
    Flag OverwriteAllExisting = kFalse;
    Flag SkipAllExisting = kFalse;
    Flag RetryRequested = kFalse;
    Flag UserSkipped = kFalse;
    Flag SkipDisabled = kFalse;
    int16_t CopyLastError = 0;
    Flag IgnoreFurtherErrors = kFalse;
    int16_t IgnoreReadErrors = 0;
    std::string OpenDestinationPath;
    BlockFileOpener OpenFile = OpenPlatformFileIn;
    BlockFileOpenerBelow OpenFileBelow = OpenPlatformFileBelow;

private:
    void Activated();
    void RunOperation();
    void RateDisplay(double done);
    void CancelClicked();
    void SkipClicked();

    App& app_;
    std::shared_ptr<FileOperation> op_;
    OperationEnded ended_;
    const OperationRoutines& routines_;
    // Bound to PictureCopyBar(0) (the current file) and (1) (the whole operation).
    std::array<CProgressBar, 2> bars_;
    void SetBar(int index, int percent);
    // How many entries the walk has reached, the current one included.
    int32_t EntriesReached() const;
    // " / " and the operation's whole size as the overall progress shows it after each file,
    // and the size it was made for.
    std::string totalSizeText_;
    double totalSizeTextOf_ = -1;
    // The overall progress's texts are written here before they go onto their labels: kept
    // from file to file, it takes them without making room each time.
    std::string progressText_;
};

// The progress window as the starters reach it: made on first use.
class CopyFormWindow final : public ProgressWindow {
public:
    // Holds the routines of every operation that is built.
    explicit CopyFormWindow(App& app);
    bool Built() const override { return true; }
    void Show(std::shared_ptr<FileOperation> operation, OperationEnded ended = {}) override;
    FormCopy& Form();
    OperationRoutines Routines;

private:
    App& app_;
    std::unique_ptr<FormCopy> form_;
};

}  // namespace zarvik
