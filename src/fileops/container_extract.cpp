#include "fileops/container_extract.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>

#include "app/app.h"
#include "fileops/block_transfer.h"
#include "fileops/conflicts.h"
#include "fileops/form_copy.h"
#include "fileops/operation_results.h"
#include "fileops/read_back.h"
#include "platform/extraction_target.h"
#include "platform/filesystem.h"
#include "shared/window_services.h"
#include "ui/text_util.h"
#include "ui/types.h"

namespace zarvik {

namespace {

// The target's place below the extraction base, "/" between its parts.
std::string PlaceBelow(std::string_view base, std::string_view target) {
    std::string relative(target.substr(std::min(target.size(), base.size())));
    while (relative.starts_with('\\')) relative.erase(0, 1);
    std::replace(relative.begin(), relative.end(), '\\', '/');
    return relative;
}

// The destination is there and the user lets it go: true; Cancel, or a file that stays,
// skips the member. Below an extraction base, a way that has become a link while the
// question waited skips it too: nothing is removed through a link. There the member is made
// under its own name, so only what lies at that very place is in its way: a name that
// differs from it only in case is another file.
bool MakeWayForDestination(FormCopy& window, std::string target, const platform::ExtractionTarget* place,
                           std::string_view relative) {
    App& app = window.Application();
    const bool there = place != nullptr ? place->KindOf(relative) != platform::ExtractionTarget::Kind::Missing
                                        : platform::PathExists(target);
    if (!there) return true;
    if (MessageBox(app, ui::ControlPictures(target) + " exists ! Overwrite ?", ui::mb::OKCancel) != ui::mb::OK) return false;
    if (place != nullptr && place->Blocked(relative)) return false;
    const int16_t killed = KillFile(app, window.Operation(), target, &window);
    return killed == kKillDeleted || killed == kKillNotFound;
}

void RunMember(FormCopy& window, bool clear, bool companion) {
    App& app = window.Application();
    FileOperation& op = window.Operation();
    CopyListEntry& entry = op.RunningCopyList[0];
    const auto offset = static_cast<int64_t>(op.RunningCopyList[1].Size);
    window.ResetProgress();
    window.LabelCopy[1].SetCaption(ui::ControlPictures(entry.Target.Path()));
    window.LabelCopy[0].SetCaption(ui::ControlPictures(entry.Source.Path()));
    app.SkipCurrent = kFalse;
    // A member of an archive is written below its base and nowhere else: a folder on its way
    // that has become a link (meanwhile, or made by an earlier member) leaves it out.
    std::optional<platform::ExtractionTarget> place;
    std::string relative;
    if (!clear && !op.ExtractionBase.empty()) {
        place.emplace(op.ExtractionBase);
        relative = PlaceBelow(op.ExtractionBase, entry.Target.Path());
    }
    if (!clear && !MakeWayForDestination(window, entry.Target.Path(), place ? &*place : nullptr, relative))
        app.SkipCurrent = kTrue;
    if (place && !IsSet(app.SkipCurrent) && (!place->IsOpen() || place->Blocked(relative))) {
        window.HandleRes(-1, 0, kStateTargetNotOpened, app.SkipCurrent);
        app.SkipCurrent = kTrue;
    }

    if (!IsSet(app.SkipCurrent)) {
        // Extracting only reads the container; only clearing writes into it.
        auto container = OpenEntryFile(window, 0, entry.Source.Path(),
                                       clear ? platform::File::Mode::ReadWrite : platform::File::Mode::Read,
                                       kStateSourceNotOpened, companion);
        const auto info = platform::GetFileInfo(entry.Source.Path());
        const int64_t containerLength = info ? static_cast<int64_t>(info->Size) : 0;
        auto length = static_cast<int64_t>(entry.Size);
        // A member that runs past the container's end is cut there.
        if (length == -1 || offset + length > containerLength) length = std::max<int64_t>(containerLength - offset, 0);
        std::unique_ptr<BlockFile> destination;
        if (container != nullptr && !clear && place) {
            auto below = std::make_unique<PlatformBlockFile>();
            if (below->CreateBelow(*place, relative)) {
                destination = std::move(below);
            } else {
                window.HandleRes(-1, 0, kStateTargetNotOpened, app.SkipCurrent);
                app.SkipCurrent = kTrue;
            }
        } else if (container != nullptr && !clear) {
            destination = OpenEntryFile(window, 0, entry.Target.Path(), platform::File::Mode::CreateAlways,
                                        kStateTargetNotOpened, companion);
        }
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
            } else if (clear && !IsSet(app.SkipCurrent) &&
                       !ReadsBackAs(window, *container, offset, static_cast<double>(length), nullptr, 2048)) {
                entry.State = kStateReadBackDiffers;
            }
        }
        const bool written = destination != nullptr;
        const std::optional<platform::TakenEntry> wrote = written ? destination->Written() : std::nullopt;
        destination.reset();
        // What was written of a member that did not come out whole is not the member; a file
        // another program put at its name meanwhile is not this write's, and stays, named.
        if (written && IsSet(app.SkipCurrent)) {
            platform::RemovalGuard guard;
            const platform::TakenEntry own = wrote.value_or(platform::TakenEntry{});
            const platform::OwnRemoval removed = place ? place->RemoveOwn(relative, own, guard)
                                                       : platform::RemoveOwnWriting(entry.Target.Path(), own, false, guard);
            if (removed == platform::OwnRemoval::NotOwn)
                entry.State = static_cast<int16_t>((entry.State == 0 ? kStateSkipped : entry.State) | kStateNotOwnLeftBit);
        }
    }
    if (IsSet(app.SkipCurrent) && entry.State == 0) entry.State = kStateSkipped;
    if (entry.State != 0) ++op.ErrorCount;
}

}  // namespace

void ExtractFromContainer(FormCopy& window) { RunMember(window, false, false); }
void ExtractFromContainerDLL(FormCopy& window) { RunMember(window, false, true); }
void ClearInContainer(FormCopy& window) { RunMember(window, true, false); }

}  // namespace zarvik
