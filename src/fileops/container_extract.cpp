#include "fileops/container_extract.h"

#include <algorithm>
#include <cerrno>

#include "app/app.h"
#include "fileops/block_transfer.h"
#include "fileops/conflicts.h"
#include "fileops/form_copy.h"
#include "fileops/operation_results.h"
#include "platform/filesystem.h"
#include "shared/window_services.h"
#include "ui/types.h"

namespace zarvik {

namespace {

// The destination is there and the user lets it go: true; Cancel, or a file that stays,
// skips the member.
bool MakeWayForDestination(FormCopy& window, std::string& target) {
    App& app = window.Application();
    if (!platform::PathExists(target)) return true;
    if (MessageBox(app, target + " exists ! Overwrite ?", ui::mb::OKCancel) != ui::mb::OK) return false;
    const int16_t killed = KillFile(app, window.Operation(), target, &window);
    return killed == kKillDeleted || killed == kKillNotFound;
}

void RunMember(FormCopy& window, bool clear, bool companion) {
    App& app = window.Application();
    FileOperation& op = window.Operation();
    CopyListEntry& entry = op.RunningCopyList[0];
    const auto offset = static_cast<int64_t>(op.RunningCopyList[1].Size);
    window.ResetProgress();
    window.LabelCopy[1].SetCaption(entry.Target);
    window.LabelCopy[0].SetCaption(entry.Source);
    app.SkipCurrent = kFalse;
    if (!clear && !MakeWayForDestination(window, entry.Target)) app.SkipCurrent = kTrue;

    if (!IsSet(app.SkipCurrent)) {
        // Extracting only reads the container; only clearing writes into it.
        auto container = OpenEntryFile(window, 0, entry.Source,
                                       clear ? platform::File::Mode::ReadWrite : platform::File::Mode::Read,
                                       kStateSourceNotOpened, companion);
        const auto info = platform::GetFileInfo(entry.Source);
        const int64_t containerLength = info ? static_cast<int64_t>(info->Size) : 0;
        auto length = static_cast<int64_t>(entry.Size);
        // A member that runs past the container's end is cut there.
        if (length == -1 || offset + length > containerLength) length = std::max<int64_t>(containerLength - offset, 0);
        std::unique_ptr<BlockFile> destination;
        if (container != nullptr && !clear)
            destination = OpenEntryFile(window, 0, entry.Target, platform::File::Mode::CreateAlways,
                                        kStateTargetNotOpened, companion);
        if (container != nullptr && !IsSet(app.SkipCurrent)) {
            BlockFile* out = clear ? container.get() : destination.get();
            if (!container->Seek(offset)) {
                window.HandleRes(-1, 0, kStateSourceNotPositioned, app.SkipCurrent);
            } else if (companion) {
                const int32_t result = CopyBlocksDLL(window, static_cast<double>(length), *container, *out, "");
                window.HandleRes(result, 0, result, app.SkipCurrent);
            } else if (const auto error = clear ? ReadWriteBlocks(window, static_cast<double>(length), nullptr, out)
                                                : CopyBlocks(window, static_cast<double>(length), *container, *out)) {
                HandleFileError(window, *error);
                app.SkipCurrent = kTrue;  // the member is short by the failed block whatever was answered
            }
        }
        const bool written = destination != nullptr;
        destination.reset();
        // What was written of a member that did not come out whole is not the member.
        if (written && IsSet(app.SkipCurrent)) platform::DeleteFile(entry.Target);
    }
    if (IsSet(app.SkipCurrent) && entry.State == 0) entry.State = kStateSkipped;
    if (entry.State != 0) ++op.ErrorCount;
}

}  // namespace

void ExtractFromContainer(FormCopy& window) { RunMember(window, false, false); }
void ExtractFromContainerDLL(FormCopy& window) { RunMember(window, false, true); }
void ClearInContainer(FormCopy& window) { RunMember(window, true, false); }

}  // namespace zarvik
