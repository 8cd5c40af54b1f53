#include "fileops/compare_files.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "fileops/anchors.h"
#include "fileops/block_transfer.h"
#include "fileops/conflicts.h"
#include "fileops/entry_walk.h"
#include "fileops/form_copy.h"
#include "fileops/operation_results.h"
#include "fileops/raw_sectors.h"
#include "fileops/start_operation.h"
#include "fileops/work_list.h"
#include "platform/filesystem.h"
#include "shared/paths.h"
#include "shared/run_flags.h"
#include "shared/strings.h"
#include "shared/window_services.h"
#include "ui/text_util.h"
#include "ui/types.h"

namespace zarvik {

namespace {

// Between two files of one drive letter the companion access reads blocks this many times
// as large, when the block size is no larger than the limit.
constexpr int64_t kSameDriveFactor = 1000;
constexpr int64_t kSameDriveLimit = 150000;
constexpr int64_t kDefaultBlock = 65536;

bool IsDirectory(const platform::FindData& found) { return (found.Attributes & platform::kAttrDirectory) != 0; }

// One run of the comparing step over the running list.
class CompareWalk : EntryWalk {
public:
    CompareWalk(FormCopy& window, bool companion)
        : EntryWalk(window, companion),
          sources_(ListedEntries(op_.RunningCopyList, op_.RunningCopyListLast)),
          targets_(ListedEntries(op_.RunningCopyList, op_.RunningCopyListLast), Anchors::Side::Target) {}

    void Run() {
        // The first half of "CompareDelete" compares; the window stays open for the second.
        if (op_.CopyCommand == "CompareDelete") op_.CopyCommand = "Compare";
        w_.ResetProgress();
        if (IsSet(app_.CommandHasArgument) && Item(0).State == kStateTwoFiles) Item(0).State = 0;
        Walk([this](int32_t i) {
            w_.LabelCopy[1].SetCaption(ui::ControlPictures(Item(i).Target.Path()));
            if (Item(i).Size == kDirectorySize) return false;
            File(i);
            return true;
        });
    }

private:
    bool Named(std::string_view name) const { return op_.CopyCommand == name; }
    // A file to open in its held folder where it has one, else by its path.
    static FileToOpen In(const platform::HeldDirectory* folder, const std::string& path) {
        return folder != nullptr ? FileToOpen(path, *folder, ListedFolders::NameOf(path)) : FileToOpen(path);
    }
    // 0 while the entry in its folder is what the list saw or gone (said as gone), else
    // kStateChangedKind: a file listed as one that is a link or a folder now is not followed.
    static int16_t Changed(const platform::SourceFacts& facts, const CopyListEntry& e) {
        if (!facts.Info) return 0;
        return AsListed(e, NowOf(facts)) ? 0 : kStateChangedKind;
    }
    bool Image() const { return Named("ISOCompare"); }

    void File(int32_t i) {
        CopyListEntry& e = Item(i);
        source_ = nullptr;
        target_ = nullptr;
        if (!Image()) {
            // What the walk listed below a selected folder is looked at and read in its
            // folder, reached from the folder its row lies in through the folders the last
            // entry's way shares with it, never through a link; a link listed as one is read
            // as the path reads it.
            std::optional<platform::FindData> found;
            if (e.Found != kFoundLink && sources_.Anchored(i)) {
                source_ = sources_.Hold(i, e.Source.Path());
                const int error = errno;
                const platform::SourceFacts facts =
                    source_ != nullptr ? source_->Look(ListedFolders::NameOf(e.Source.Path())) : platform::SourceFacts{};
                const int16_t state = source_ == nullptr ? WayNotTaken(error) : Changed(facts, e);
                if (state != 0) {
                    e.State = state;
                    app_.SkipCurrent = kTrue;
                    return;
                }
                found = facts.Info;
                // What is compared now is all a removal after the comparison may take.
                op_.Take(i, facts.Taken);
                // A link where the list does not say what stood there, as one listed as a link.
                if (facts.Link) source_ = nullptr;
            }
            // A source that is gone is said to be gone, not taken for an empty file.
            if (source_ == nullptr) {
                if (op_.TakenAt(i) == nullptr) op_.Take(i, platform::LookAtSource(e.Source.Path()).Taken);
                found = platform::GetFileInfo(e.Source.Path());
            }
            if (!found || IsDirectory(*found)) {
                e.State = kStateSourceMissing;
                app_.SkipCurrent = kTrue;
                return;
            }
            e.Size = static_cast<double>(found->Size);
        }
        // The other side's file in its folder, reached the same way; one not there as written
        // (another case, a short name), a link, or one whose folder cannot be reached so is
        // found by its path, as ever.
        std::optional<platform::FindData> other;
        if (!Image() && targets_.Anchored(i)) target_ = targets_.Hold(i, e.Target.Path());
        if (target_ != nullptr) {
            const platform::SourceFacts facts = target_->Look(ListedFolders::NameOf(e.Target.Path()));
            if (facts.Info && !facts.Link) {
                other = facts.Info;
            } else {
                target_ = nullptr;
            }
        }
        if (target_ == nullptr) other = platform::GetFileInfo(e.Target.Path());
        if (!other || IsDirectory(*other)) {
            if (Image()) e.Source = e.Target;
            e.State = kStateNothingToCompareTo;
            return;
        }
        auto theirs = static_cast<double>(other->Size);
        if (e.Size != theirs && app_.Opt.AllowCompareOfDifferentSizes != 0) {
            e.Size = std::min(e.Size, theirs);
            theirs = e.Size;
            e.State = kStateSameDataOtherSize;
        }
        if (e.Size != theirs) {
            e.State = kStateSizesDiffer;
            if (Image()) e.Source = e.Target;
            if (!Named("CompareCopy")) e.Target = SizeDifferenceText(e.Size, theirs);
            return;
        }
        // Finding reads no data: a file of the same size counts as there.
        if (!Named("Compare") && !Image() && !Named("CompareCopy")) {
            e.State = 0;
            return;
        }
        Contents(i);
    }

    // The block size: the option's, and between two files of one drive letter (their first
    // two characters equal, exactly) a thousand times that, but no more than the file needs.
    // It stays within 150,000,000 bytes or the option's own size.
    int BlockSize(const CopyListEntry& e) const {
        int64_t block = app_.Opt.Chunk > 0 ? app_.Opt.Chunk : kDefaultBlock;
        if (companion_ && e.Source.size() > 2 && e.Target.size() > 2 && e.Source.Path().compare(0, 2, e.Target.Path(), 0, 2) == 0 &&
            e.Target.Path()[1] == ':' && block <= kSameDriveLimit) {
            block *= kSameDriveFactor;
            if (static_cast<double>(block) > e.Size) block = static_cast<int64_t>(e.Size) + 10;
        }
        return static_cast<int>(std::max<int64_t>(block, 1));
    }

    void Contents(int32_t i) {
        CopyListEntry& e = Item(i);
        std::unique_ptr<BlockFile> source =
            OpenEntryFile(w_, i, Image() ? FileToOpen(op_.CopyImagePath) : In(source_, e.Source), platform::File::Mode::Read,
                          kStateSourceNotOpened, companion_);
        if (source != nullptr && Image() && !source->Seek(std::strtoll(e.Source.Path().c_str(), nullptr, 10))) {
            w_.HandleRes(-1, i, kStateSourceNotPositioned, app_.SkipCurrent);
        }
        std::unique_ptr<BlockFile> destination;
        if (!Skipping()) {
            destination =
                OpenEntryFile(w_, i, In(target_, e.Target), platform::File::Mode::Read, kStateTargetNotOpened, companion_);
        }
        if (Skipping()) return;
        if (Image() && IsSet(op_.CopyImageRaw)) {
            // Sectors larger than 2048 bytes hold more than the member's data.
            const RawTransfer found = TransferRawSectors(w_, e.Size, *source, destination.get(),
                                                         RawSectorMode::Compare, op_.CopyImageSectorSize);
            if (found.Status != 0) w_.HandleRes(found.Status, i, found.Status, app_.SkipCurrent);
            if (found.FirstDifference >= 0) Different(i, found.FirstDifference);
            return;
        }
        const BlockComparison found = CompareBlocks(w_, e.Size, BlockSize(e), *source, *destination, companion_);
        if (found.Status != 0) w_.HandleRes(found.Status, i, found.Status, app_.SkipCurrent);
        if (found.Error) {
            HandleFileError(w_, *found.Error);
            app_.SkipCurrent = kTrue;  // what is left of the files was not compared
        }
        if (found.FirstDifference >= 0) Different(i, found.FirstDifference);
    }

    ListedFolders sources_;
    ListedFolders targets_;
    // The folders of the entry compared now, where they are held.
    const platform::HeldDirectory* source_ = nullptr;
    const platform::HeldDirectory* target_ = nullptr;

    void Different(int32_t i, double offset) {
        CopyListEntry& e = Item(i);
        if (Image()) e.Source = e.Target;
        e.State = kStateContentsDiffer;
        if (!Named("CompareCopy")) e.Target = DifferenceOffsetText(offset);
        const std::string& caption = w_.Caption();
        const size_t blank = caption.find(' ');
        w_.SetCaption(caption.substr(0, blank == std::string::npos ? caption.size() : blank + 1) + " - " + ui::ControlPictures(e.Source.Path()) +
                      e.Target.Path());
        app_.SkipCurrent = kTrue;
    }

};

}  // namespace

std::string SizeDifferenceText(double source, double destination) {
    return "   " + NumberText(source) + " <->" + NumberText(destination);
}

std::string DifferenceOffsetText(double offset) {
    return " 0x" + ToHex(offset) + " (" + NumberText(offset) + ")";
}

void CompareFiles(FormCopy& window) { CompareWalk(window, false).Run(); }

void CompareFilesDLL(FormCopy& window) { CompareWalk(window, true).Run(); }

void InternalCompare(App& app) {
    if (IsSet(app.CommandHasArgument)) {
        CompareTwoFiles(app);
    } else {
        StartCompareOperation(app, "Compare");
    }
}

void InternalFindMissing(App& app) { StartCompareOperation(app, "Find"); }

void StartCompareOperation(App& app, std::string_view operation, const std::function<void(FileOperation& op)>& give) {
    SetCancelAll(app, kFalse);
    CollectSelectionForOperation(app);
    if (app.CopyListLast < 0 || IsSet(app.UserAbort)) return;
    FileOperation op = NewOperation(app, operation, TakeWorkList(app));
    if (give) give(op);
    OperationOutcome outcome = RunFileOperation(app, std::move(op));
    KeepAnswers(app, outcome);
    ShowOperationErrors(app, outcome);
    ReselectUnprocessed(app, outcome.Entries);
}

void CompareTwoFiles(App& app) {
    const std::string& argument = app.CommandArgument;
    const size_t separator = argument.find("*!*");
    if (separator == std::string::npos) return;
    if (app.Switches.Modal) {
        MessageBox(app, "Not possible in multitasking mode ! Uncheck !");
        return;
    }
    const std::string first = JoinPath(Active(app).CurrentPath, argument.substr(0, separator));
    const std::string second = JoinPath(Side(app, 1 - app.ActiveSide).CurrentPath, argument.substr(separator + 3));
    SetCancelAll(app, kFalse);
    std::vector<CopyListEntry> pair(1);
    pair[0].State = kStateTwoFiles;
    pair[0].Source = first;
    pair[0].Target = second;
    const OperationOutcome outcome = RunFileOperation(app, NewOperation(app, "Compare", std::move(pair)));
    KeepAnswers(app, outcome);
    // Different files, a failure, or an operation that did not run: nothing is said.
    if (outcome.Entries[0].State != 0) return;
    if (MessageBox(app, ui::ControlPictures(first) + " and " + ui::ControlPictures(second) + " are identical !", ui::mb::OKCancel) == ui::mb::Cancel) {
        SetCancelAll(app, kTrue);
        SetUserAbort(app, kTrue);
    }
}

}  // namespace zarvik
