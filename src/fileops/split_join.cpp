#include "fileops/split_join.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/app.h"
#include "dirwindows/dir_sizes.h"
#include "dirwindows/listing_access.h"
#include "dirwindows/navigation.h"
#include "fileops/block_transfer.h"
#include "fileops/conflicts.h"
#include "fileops/form_copy.h"
#include "fileops/operation_results.h"
#include "fileops/start_operation.h"
#include "platform/filesystem.h"
#include "shared/paths.h"
#include "shared/requester_api.h"
#include "shared/strings.h"
#include "shared/window_services.h"
#include "ui/text_util.h"
#include "ui/types.h"

namespace zarvik {

namespace {

constexpr int16_t kRequestPieceExists = 3;
constexpr int16_t kRequestJoinName = 15;
constexpr int16_t kRequestSplit = 17;
// A suffix multiplies only sizes that stay within what a piece size can hold.
constexpr double kKiloLimit = 100000000;
constexpr double kMegaLimit = 100000;

bool IsFolder(const platform::FindData& found) { return (found.Attributes & platform::kAttrDirectory) != 0; }

// A failed call on a file of the operation: with the companion access the entry's state,
// with plain access the error handler; either way the file goes no further.
void PieceCallFailed(FormCopy& window, int32_t index, int32_t state, bool companion) {
    App& app = window.Application();
    if (companion) {
        window.HandleRes(-1, index, state, app.SkipCurrent);
    } else {
        HandleFileError(window, ErrorFromErrno(errno));
        app.SkipCurrent = kTrue;
    }
}

// Moves count bytes from the source's position to the destination's.
void Transfer(FormCopy& window, int32_t index, double count, BlockFile& source, BlockFile& destination,
              bool companion) {
    App& app = window.Application();
    if (companion) {
        const int32_t result = CopyBlocksDLL(window, count, source, destination, "");
        window.HandleRes(result, index, result, app.SkipCurrent);
    } else if (const auto error = CopyBlocks(window, count, source, destination)) {
        HandleFileError(window, *error);
        app.SkipCurrent = kTrue;  // the file is short by the failed block whatever was answered
    }
}

// One run of the split over the piece starts of the first selected file.
class SplitWalk {
public:
    SplitWalk(FormCopy& window, bool companion)
        : w_(window), app_(window.Application()), op_(window.Operation()), companion_(companion) {}

    void Run() {
        base_ = op_.PieceBase;
        const int32_t index = FirstSelected(app_, 0);
        w_.ResetProgress();
        pieceSize_ = op_.PieceSize;
        w_.CopyIndex = 0;
        if (index >= 0) {
            const std::string name = EntryName(app_, index);
            Entry().Source = JoinPath(op_.CopySourcePath, name);
            // The file as it is now: a listing read before it grew would leave its end out.
            const auto found = platform::GetFileInfo(Entry().Source.Path());
            const double length = found ? static_cast<double>(found->Size)
                                        : Active(app_).DirEntries[static_cast<size_t>(index)].Size;
            source_ = OpenEntryFile(w_, 0, Entry().Source.Path(), platform::File::Mode::Read, kStateSourceNotOpened,
                                    companion_);
            // Without the source there is nothing to cut.
            if (source_ == nullptr) w_.OperationCancelled = kTrue;
            int32_t number = 1;
            for (double start = 0; pieceSize_ > 0 && start <= length; start += static_cast<double>(pieceSize_)) {
                if (!IsSet(w_.OperationCancelled)) {
                    Piece(name, start, length, number);
                } else if (start < length) {
                    MarkSkipped();  // a cancel left bytes of the file in no piece
                }
                ++number;
            }
            source_.reset();
        }
        if (Entry().State != 0) ++op_.ErrorCount;
        if (w_.Visible()) w_.Hide();
    }

private:
    CopyListEntry& Entry() { return op_.RunningCopyList[0]; }
    bool Skipping() const { return IsSet(app_.SkipCurrent); }
    void MarkSkipped() {
        if (Entry().State == 0) Entry().State = kStateSkipped;
    }

    void Piece(const std::string& name, double start, double length, int32_t number) {
        app_.SkipCurrent = kFalse;
        w_.LabelCopy[0].SetCaption(ui::ControlPictures(name));
        std::string piece = JoinPath(op_.CopyDestPath, PieceName(base_, number));
        w_.LabelCopy[1].SetCaption(ui::ControlPictures(piece));
        const bool skipped = !MayWrite(piece);
        const double count = std::min(static_cast<double>(pieceSize_), length - start);
        if (count > 0) {
            if (skipped) {
                // The piece's bytes stay where they are in the source: the next piece begins
                // at its own start, so that the set still joins to the file. The gap is said.
                MarkSkipped();
            } else {
                Write(piece, start, count);
            }
        }
        w_.CopyBytesDone += static_cast<double>(pieceSize_);
        w_.ShowTotalProgress(0);
        if (IsSet(op_.CancelAll)) w_.OperationCancelled = kTrue;
    }

    // Settles an existing piece of the same name: true when the piece may be written.
    bool MayWrite(std::string& piece) {
        const auto found = platform::GetFileInfo(piece);
        if (!found) return true;
        if (IsFolder(*found)) {
            MessageBox(app_, app_.Language.Text(38));
            op_.CancelAll = kTrue;
            return false;
        }
        if (IsSet(w_.OverwriteAllExisting)) return Delete(piece);
        if (IsSet(w_.SkipAllExisting)) return false;
        switch (AskRequester(app_, kRequestPieceExists, piece).Result) {
            case kRequestAll: w_.OverwriteAllExisting = kTrue; return Delete(piece);
            case kRequestYes: return Delete(piece);
            case kRequestNone: w_.SkipAllExisting = kTrue; return false;
            case kRequestNo: return false;
            default: op_.CancelAll = kTrue; return false;
        }
    }

    bool Delete(std::string& piece) {
        KillFile(app_, op_, piece, &w_);
        return !platform::PathExists(piece);
    }

    void Write(const std::string& piece, double start, double count) {
        if (companion_) w_.OpenDestinationPath = piece;
        std::unique_ptr<BlockFile> out =
            OpenEntryFile(w_, 0, piece, platform::File::Mode::CreateAlways, kStateTargetNotOpened, companion_);
        if (out == nullptr) {
            MarkSkipped();
            return;
        }
        if (!source_->Seek(static_cast<int64_t>(start))) PieceCallFailed(w_, 0, kStateSourceNotPositioned, companion_);
        if (!Skipping()) Transfer(w_, 0, count, *source_, *out, companion_);
        const std::optional<platform::TakenEntry> written = out->Written();
        out.reset();
        if (!Skipping()) return;
        // A piece cut short would join into a file that only looks whole. It goes while it is
        // the piece written; another program's file put at its name meanwhile stays, named.
        const bool salvaged = (Entry().State & kStateDefectiveKeptBit) != 0;
        if (!salvaged && app_.Opt.KeepDefectiveFiles != 1) {
            platform::RemovalGuard guard;
            if (platform::RemoveOwnWriting(piece, written.value_or(platform::TakenEntry{}), false, guard) ==
                    platform::OwnRemoval::NotOwn &&
                (Entry().State & kStateNotOwnLeftBit) == 0) {
                MarkSkipped();
                Entry().State = static_cast<int16_t>(Entry().State | kStateNotOwnLeftBit);
                Entry().Target = piece;
            }
        }
        MarkSkipped();
    }

    FormCopy& w_;
    App& app_;
    FileOperation& op_;
    bool companion_;
    std::string base_;
    int64_t pieceSize_ = 0;
    std::unique_ptr<BlockFile> source_;
};

// One run of the join over the running list into entry 0's target.
class JoinWalk {
public:
    JoinWalk(FormCopy& window, bool companion)
        : w_(window), app_(window.Application()), op_(window.Operation()), companion_(companion) {}

    void Run() {
        w_.ResetProgress();
        if (op_.RunningCopyListLast >= 0) target_ = Item(0).Target;
        for (int32_t i = 0; i <= op_.RunningCopyListLast; ++i) {
            w_.CopyIndex = i;
            CopyListEntry& e = Item(i);
            if (IsSet(w_.OperationCancelled) || stopped_) {
                e.State = kStateSkipped;
            } else if (e.Size != -2) {
                Entry(i);
            }
            if (e.State != 0) ++op_.ErrorCount;
        }
        if (w_.Visible()) w_.Hide();
    }

private:
    CopyListEntry& Item(int32_t i) { return op_.RunningCopyList[static_cast<size_t>(i)]; }
    bool Skipping() const { return IsSet(app_.SkipCurrent); }
    const std::string& Text(int number) const { return app_.Language.Text(number); }

    void Entry(int32_t i) {
        CopyListEntry& e = Item(i);
        app_.SkipCurrent = kFalse;
        w_.LabelCopy[0].SetCaption(ui::ControlPictures(e.Source.Path()));
        w_.LabelCopy[1].SetCaption(ui::ControlPictures(target_));
        const bool directory = e.Size == kDirectorySize;
        const bool itself = !directory && (EqualsNoCase(e.Source.Path(), target_) || platform::SameFile(e.Source.Path(), target_));
        if (itself) {
            MessageBox(app_, Text(36), ui::mb::Critical, Text(8));
            op_.CancelAll = kTrue;
            app_.SkipCurrent = kTrue;
            e.State = kStateSkipped;
        } else if (!directory) {
            File(i);
        }
        if (Skipping() && e.State == 0) e.State = kStateSkipped;
        // The progress lets events run: a Cancel clicked there comes when the part is in the
        // target or the join given up, and stops only what follows.
        if (!directory && !itself) w_.ShowTotalProgress(-5);
        if (IsSet(op_.CancelAll)) w_.OperationCancelled = kTrue;
    }

    void File(int32_t i) {
        CopyListEntry& e = Item(i);
        const auto found = platform::GetFileInfo(e.Source.Path());
        if (!found || IsFolder(*found)) {
            e.State = kStateSourceMissing;
            app_.SkipCurrent = kTrue;
        } else {
            e.Size = static_cast<double>(found->Size);
            source_ = OpenEntryFile(w_, i, e.Source.Path(), platform::File::Mode::Read, kStateSourceNotOpened, companion_);
            if (source_ == nullptr) app_.SkipCurrent = kTrue;
        }
        if (!Skipping()) PrepareTarget(i);
        if (!Skipping()) Append(i);
        source_.reset();
        // A part that is not in the target leaves a file that only looks joined: the join
        // stops, and the target is what it was before.
        if (Skipping()) GiveUp();
    }

    // The target exists (empty when it is new) and may be appended to.
    void PrepareTarget(int32_t i) {
        auto there = platform::GetFileInfo(target_);
        if (there && IsFolder(*there)) {
            MessageBox(app_, Text(38));
            op_.CancelAll = kTrue;
            app_.SkipCurrent = kTrue;
            return;
        }
        if (there && i == 0 && !IsSet(app_.CommandHasArgument)) {
            const int answer = MessageBox(app_, Text(37), ui::mb::YesNoCancel | ui::mb::Critical, Text(8));
            if (answer == ui::mb::Cancel || (answer != ui::mb::Yes && answer != ui::mb::No)) {
                op_.CancelAll = kTrue;
                app_.SkipCurrent = kTrue;
                return;
            }
            if (answer == ui::mb::No) {
                std::string doomed = target_;
                KillFile(app_, op_, doomed, &w_);
                if (platform::PathExists(target_)) {
                    app_.SkipCurrent = kTrue;
                    return;
                }
                there.reset();
            }
        }
        if (!there) {
            const std::unique_ptr<BlockFile> made = OpenPlatformFile(target_, platform::File::Mode::CreateAlways);
            if (made == nullptr) {
                PieceCallFailed(w_, i, kStateTargetNotOpened, companion_);
                return;
            }
            written_ = made->Written();
            if (!lengthBefore_) created_ = true;
        }
        if (!lengthBefore_) lengthBefore_ = there ? static_cast<int64_t>(there->Size) : 0;
    }

    void Append(int32_t i) {
        CopyListEntry& e = Item(i);
        if (companion_) w_.OpenDestinationPath = target_;
        const auto there = platform::GetFileInfo(target_);
        std::unique_ptr<BlockFile> out =
            OpenEntryFile(w_, i, target_, platform::File::Mode::ReadWrite, kStateTargetNotOpened, companion_);
        if (out == nullptr) {
            app_.SkipCurrent = kTrue;
            return;
        }
        // Another file put at the target's name since the last part went in is not appended
        // to: the join stops, and that file stays as it is, named (GiveUp).
        if (written_ && !platform::RemovalGuard().Stands(out->Written().value_or(platform::TakenEntry{}), *written_)) {
            replaced_ = true;
            app_.SkipCurrent = kTrue;
            return;
        }
        if (there && !out->Seek(static_cast<int64_t>(there->Size))) {
            PieceCallFailed(w_, i, kStateSourceNotPositioned, companion_);
            written_ = out->Written();
            return;
        }
        Transfer(w_, i, e.Size, *source_, *out, companion_);
        written_ = out->Written();
    }

    // The target as the join left it: made new, it goes; the user's own file gets its former
    // length back. Either only while it is the file the join last wrote: another program's
    // put at its name meanwhile stays as it is, named.
    void GiveUp() {
        // The parts after it are not joined: where another program's file took the target's
        // place, that is said, not a cancel.
        if (replaced_) {
            stopped_ = true;
        } else {
            op_.CancelAll = kTrue;
        }
        if (!lengthBefore_) return;  // nothing of this join is in the target
        CopyListEntry& first = Item(0);
        bool own = written_.has_value();
        if (created_ && own) {
            platform::RemovalGuard guard;
            const platform::OwnRemoval removed = platform::RemoveOwnWriting(target_, *written_, false, guard);
            own = removed != platform::OwnRemoval::NotOwn;
            if (removed == platform::OwnRemoval::Removed || removed == platform::OwnRemoval::Gone) {
                first.State = companion_ ? static_cast<int16_t>(first.State | kStateDefectiveDeletedBit)
                                         : kStateDestinationDeleted;
            }
        } else if (own) {
            platform::File file;
            own = file.Open(target_, platform::File::Mode::ReadWrite) && platform::RemovalGuard().Stands(
                                                                                 file.Written().value_or(platform::TakenEntry{}), *written_);
            if (own) file.Truncate(*lengthBefore_);
        }
        if (!own && written_) {
            if (first.State == 0) first.State = kStateSkipped;
            first.State = static_cast<int16_t>(first.State | kStateNotOwnLeftBit);
        }
        lengthBefore_.reset();
        written_.reset();
        created_ = false;
    }

    FormCopy& w_;
    App& app_;
    FileOperation& op_;
    bool companion_;
    std::string target_;
    std::unique_ptr<BlockFile> source_;
    std::optional<int64_t> lengthBefore_;  // the target's length before the first append
    bool created_ = false;                 // the join made the target
    std::optional<platform::TakenEntry> written_;  // the target as the join last wrote it
    bool replaced_ = false;                // another program's file stands at the target
    bool stopped_ = false;                 // the join stopped: the parts after it stay out
};

}  // namespace

int64_t PieceSizeFromText(std::string_view text) {
    size_t at = 0;
    while (at < text.size() && text[at] == ' ') ++at;
    std::string number;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) number += text[at++];
    bool digits = false;
    bool point = false;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (c >= '0' && c <= '9') {
            digits = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
        number += c;
    }
    if (!digits) return 0;
    double size = std::nearbyint(std::strtod(number.c_str(), nullptr));
    const char last = text.empty() ? '\0' : text.back();
    if (size < kKiloLimit && (last == 'K' || last == 'k')) size *= 1024;
    if (size < kMegaLimit && (last == 'M' || last == 'm')) size *= 1048576;
    return static_cast<int64_t>(size);
}

std::string PieceName(std::string_view base, int32_t number) {
    std::string digits = std::to_string(number);
    if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
    return std::string(base) + digits;
}

void SplitFile(FormCopy& window) { SplitWalk(window, false).Run(); }
void SplitFileDLL(FormCopy& window) { SplitWalk(window, true).Run(); }
void JoinFiles(FormCopy& window) { JoinWalk(window, false).Run(); }
void JoinFilesDLL(FormCopy& window) { JoinWalk(window, true).Run(); }

void InternalSplit(App& app) {
    const int32_t first = FirstSelected(app, 1);
    if (first < 0) return;
    ShowRequester(app, kRequestSplit);
    const int64_t size = PieceSizeFromText(app.RequestText2);
    if (app.RequestText.empty() || size == 0 || app.RequestResult != kRequestOk) return;
    if (!CheckDestinationSpace(app, app.ActiveSide, Other(app), Side(app, Other(app)).CurrentPath)) return;
    FileOperation op = NewOperation(app, "Split", std::vector<CopyListEntry>(1));
    op.PieceBase = app.RequestText;
    op.PieceSize = size;
    OperationOutcome outcome = RunFileOperation(app, std::move(op));
    KeepAnswers(app, outcome);
    // A split that did not end whole says so, and names what it left.
    ShowOperationErrors(app, outcome);
    SetEntrySelected(app, app.ActiveSide, first, kFalse);
    MarkSelectionChanged(app);
    ReReadOtherWindow(app);
}

void InternalJoin(App& app) {
    std::string name = app.CommandArgument;
    if (!IsSet(app.CommandHasArgument)) {
        ShowRequester(app, kRequestJoinName);
        if (app.RequestResult != kRequestOk) return;
        name = app.RequestText;
    }
    StartFileOperation(app, {.Name = "Join", .JoinedName = std::move(name)});
}

}  // namespace zarvik
