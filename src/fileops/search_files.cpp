#include "fileops/search_files.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/app.h"
#include "dirwindows/listing_access.h"
#include "fileops/anchors.h"
#include "fileops/block_transfer.h"
#include "fileops/compare_files.h"
#include "fileops/conflicts.h"
#include "fileops/entry_walk.h"
#include "fileops/form_copy.h"
#include "fileops/operation_results.h"
#include "fileops/pattern_scan.h"
#include "fileops/work_list.h"
#include "platform/filesystem.h"
#include "platform/io_buffer.h"
#include "shared/requester_api.h"
#include "shared/strings.h"
#include "ui/text_util.h"

namespace zarvik {

namespace {

constexpr int16_t kRequestFound = 14;
constexpr int kTextTooMany = 67;
// Bits of `RequestResult` as the search window leaves them, and of the operation's flags.
constexpr int64_t kFlagIgnoreCase = 1;
constexpr int64_t kFlagWildcards = 2;
constexpr int64_t kFlagText = 4;

// The file read from the system in runs of several blocks, one call where the scan asks for
// eight, and each block handed to the scan where the run put it. Runs go into two buffers in
// turn, so the block handed out last stays in place while the next run is read. A read that
// comes back short keeps what it got; the block it leaves unfilled reads its rest itself, so
// it fails there, with the error the file gives, as it would have alone.
class RunsOfBlocks {
public:
    void Start(int64_t length) {
        unread_ = length;
        active_ = 0;
        begin_ = end_ = 0;
        shortened_ = false;
        if (room_.Data() == nullptr) {
            room_ = platform::IoBuffer(2 * kCapacity);
            buffers_[0] = room_.Data();
            buffers_[1] = room_.Data() + kCapacity;
        }
    }

    // The next `bytes` bytes (at most a block), or null with the error that stopped them.
    const uint8_t* Next(BlockFile& file, size_t bytes, std::optional<RunTimeError>& error) {
        if (end_ - begin_ < bytes) {
            if (begin_ + bytes > kCapacity) {
                // What is left of a short run goes along to the front of the other buffer.
                std::memcpy(buffers_[active_ ^ 1], buffers_[active_] + begin_, end_ - begin_);
                active_ ^= 1;
                end_ -= begin_;
                begin_ = 0;
            }
            if (!shortened_ && unread_ > 0) {
                const size_t want = static_cast<size_t>(std::min<int64_t>(unread_, static_cast<int64_t>(kCapacity - end_)));
                const int64_t got = file.Read(buffers_[active_] + end_, want);
                const size_t kept = got > 0 ? static_cast<size_t>(got) : 0;
                end_ += kept;
                unread_ -= static_cast<int64_t>(kept);
                shortened_ = kept < want;
            }
        }
        uint8_t* block = buffers_[active_] + begin_;
        const size_t held = std::min(end_ - begin_, bytes);
        if (held < bytes) {
            error = ReadBlock(file, std::span<uint8_t>(block + held, bytes - held));
            if (error) return nullptr;
        }
        begin_ += bytes;
        end_ = std::max(end_, begin_);
        return block;
    }

private:
    static constexpr size_t kCapacity = 8 * static_cast<size_t>(kSearchHalf);
    platform::IoBuffer room_;
    uint8_t* buffers_[2] = {};
    int active_ = 0;
    size_t begin_ = 0, end_ = 0;
    int64_t unread_ = 0;
    bool shortened_ = false;
};

// One run of the search over the running list.
class SearchWalk final : EntryWalk, public SearchScanHooks {
public:
    SearchWalk(FormCopy& window, bool companion) : EntryWalk(window, companion) {}

    void Run() {
        w_.ResetProgress();
        options_.IgnoreCase = (op_.SearchFlags & kFlagIgnoreCase) != 0;
        options_.Wildcards = (op_.SearchFlags & kFlagWildcards) != 0;
        options_.MaxDistance = op_.SearchMaxDistance;
        w_.LabelCopy[1].SetCaption(ui::ControlPictures(op_.SearchShown));
        Walk([this](int32_t i) {
            if (Item(i).Size != kDirectorySize) File(i);
            return true;
        });
    }

private:
    void File(int32_t i) {
        CopyListEntry& e = Item(i);
        index_ = i;
        // A link found below a selected folder is an entry of its own, not followed, as grep -r
        // passes it; a selected one is read as its path reads it.
        if (e.Found == kFoundLink && !IsSet(e.TopLevel)) return;
        // What the walk listed is read in its folder, reached from the folder its row lies in
        // through the folders the last entry's way shares with it, never through a link, and
        // only while it is the file the walk listed.
        // The whole path, kept while the views below point into it.
        const std::string source = e.Source.Path();
        platform::SourceFacts facts;
        FileToOpen where(source);
        if (e.Found != kFoundLink && folders_.Anchored(i)) {
            const platform::HeldDirectory* folder = folders_.Hold(i, source);
            if (folder == nullptr) {
                e.State = WayNotTaken(errno);
                return;
            }
            where = FileToOpen(source, *folder, ListedFolders::NameOf(source));
            facts = folder->Look(where.Name);
            if (!facts.Info) {
                e.State = kStateSourceMissing;
                return;
            }
            if (!AsListed(e, NowOf(facts))) {
                e.State = kStateChangedKind;
                return;
            }
            // A link or a device, pipe or socket found where the list did not say what stood
            // there holds no text of the tree's own.
            if (facts.Link || facts.Special) {
                if (!IsSet(e.TopLevel)) return;
                where = FileToOpen(source);
            } else {
                where.Looked = &facts;
            }
        }
        file_ = OpenEntryFile(w_, i, where, platform::File::Mode::Read, kStateSkipped, companion_);
        if (file_ == nullptr) return;
        // What was opened is what was looked at: another file put there meanwhile is not read.
        if (where.Looked != nullptr && facts.Info && !AsListed(e, NowOf(facts))) {
            file_.reset();
            e.State = kStateChangedKind;
            return;
        }
        // The file as it is now: bytes behind a shorter end would be taken for its own.
        const auto found = where.Directory != nullptr && facts.Info ? facts.Info : platform::GetFileInfo(source);
        length_ = found ? static_cast<int64_t>(found->Size) : static_cast<int64_t>(e.Size);
        w_.CopyFileSizeText = " / " + FormatSizeUnit(static_cast<double>(length_));
        runs_.Start(length_);
        if (length_ > 0) ScanForPattern(op_.SearchValues, options_, length_, *this);
        file_.reset();
    }

    const uint8_t* Read(size_t bytes) override {
        std::optional<RunTimeError> error;
        if (const uint8_t* block = runs_.Next(*file_, bytes, error)) return block;
        // A file that could not be read to its end was not searched: it does not pass for
        // one without the pattern.
        if (companion_) {
            w_.HandleRes(kShortRead, index_, kShortRead, app_.SkipCurrent);
        } else {
            HandleFileError(w_, *error);
            app_.SkipCurrent = kTrue;
        }
        return nullptr;
    }

    bool BlockStart(int64_t offset) override {
        if (companion_) w_.ShowFileProgress(static_cast<double>(offset), static_cast<double>(length_));
        return !Skipping();
    }

    void ReadAhead(int64_t offset) override {
        if (!companion_) w_.ShowFileProgress(static_cast<double>(offset), static_cast<double>(length_));
    }

    bool Hit(int64_t offset) override {
        CopyListEntry& e = Item(index_);
        int64_t answer = kRequestOk;
        if (!confirmAll_) {
            SetRequestText(app_, e.Source);
            SetRequestResult(app_, offset);
            ShowRequester(app_, kRequestFound);
            answer = app_.RequestResult;
            if (answer == kRequestAll) confirmAll_ = true;
        }
        Record(e, offset);
        if (answer != kRequestCancel) return true;
        app_.SkipCurrent = kTrue;
        op_.CancelAll = kTrue;
        w_.OperationCancelled = kTrue;
        return false;
    }

    // Adds the hit to the file's list; a full list ends the file's search at the next block.
    void Record(CopyListEntry& e, int64_t offset) {
        if (e.State != kStatePatternFound) {
            e.State = kStatePatternFound;
            e.Target.clear();
        }
        const std::string& tooMany = app_.Language.Text(kTextTooMany);
        if (e.Target.size() >= kHitListLimit) {
            // A list that came to the limit exactly does not look complete either.
            if (!e.Target.ends_with(tooMany)) e.Target += tooMany;
            app_.SkipCurrent = kTrue;
            return;
        }
        if (!e.Target.empty()) e.Target += ", ";
        e.Target += HitItem(offset);
        if (e.Target.size() > kHitListLimit) e.Target += tooMany;
    }

    SearchOptions options_;
    // One answer All confirms every later hit, in this file and the following ones.
    bool confirmAll_ = false;
    int32_t index_ = 0;
    int64_t length_ = 0;
    std::unique_ptr<BlockFile> file_;
    RunsOfBlocks runs_;
    ListedFolders folders_{ListedEntries(op_.RunningCopyList, op_.RunningCopyListLast)};
};

}  // namespace

std::string HitItem(int64_t offset) { return NumberText(offset) + "($" + ToHex(offset) + ")"; }

void SearchInFiles(FormCopy& window) { SearchWalk(window, false).Run(); }

void SearchInFilesDLL(FormCopy& window) { SearchWalk(window, true).Run(); }

void InternalSearch(App& app) {
    if (FirstSelected(app, 0) < 0) return;
    app.Tools->ShowSearchForm();
    if (app.RequestText == "cancel" || app.SearchPatternLength <= 1) return;
    // The window's answer becomes the operation's: the search runs on what was asked here.
    const int64_t flags = app.RequestResult;
    const int count = std::clamp(app.SearchPatternLength - 1, 0, kSearchMaxValues);
    std::vector<uint8_t> values;
    for (int k = 1; k <= count; ++k) values.push_back(static_cast<uint8_t>(app.SearchPattern[static_cast<size_t>(k)]));
    const std::string shown = app.Tools->SearchFieldText((flags & kFlagText) != 0 ? 1 : 0);
    // From here on the search runs as comparing does: the files with hits are the ones listed
    // and left selected.
    StartCompareOperation(app, "Search", [&](FileOperation& op) {
        op.SearchValues = values;
        op.SearchFlags = flags;
        op.SearchMaxDistance = app.SearchMaxDistance;
        op.SearchShown = shown;
    });
}

}  // namespace zarvik
