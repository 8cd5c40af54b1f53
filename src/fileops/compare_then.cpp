#include "fileops/compare_then.h"

#include <optional>
#include <string>

#include "app/app.h"
#include "dirwindows/navigation.h"
#include "fileops/anchors.h"
#include "fileops/compare_files.h"
#include "fileops/copy_files.h"
#include "fileops/delete_files.h"
#include "fileops/form_copy.h"
#include "fileops/operation_results.h"
#include "fileops/start_operation.h"
#include "fileops/work_list.h"
#include "platform/filesystem.h"
#include "shared/paths.h"
#include "shared/run_flags.h"
#include "shared/strings.h"
#include "shared/window_services.h"
#include "ui/types.h"

namespace zarvik {

namespace {

constexpr double kLeftOut = -2;

void Compare(FormCopy& window) {
    if (window.Application().Opt.DoNotUseDllToAccessFiles != 0) {
        CompareFiles(window);
    } else {
        CompareFilesDLL(window);
    }
}

template <class Change>
void ForEachEntry(FileOperation& op, Change change) {
    for (int32_t i = 0; i <= op.RunningCopyListLast; ++i) change(op.RunningCopyList[static_cast<size_t>(i)]);
}

// The file an entry of the list names on the host, looked at in its folder reached below its
// anchor (a link there, or one that cannot be looked at so: nullopt).
std::optional<platform::SourceFacts::FileIdentity> IdentityInFolder(ListedFolders& folders, int32_t i, const std::string& path) {
    const platform::HeldDirectory* folder = folders.Anchored(i) ? folders.Hold(i, path) : nullptr;
    if (folder == nullptr) return std::nullopt;
    const platform::SourceFacts facts = folder->Look(ListedFolders::NameOf(path));
    if (!facts.Info || facts.Link) return std::nullopt;
    return facts.Identity;
}

// The second step starts its own progress and its own rate.
void RestartClock(FormCopy& window) {
    window.CopyStartTime = window.Application().Clock->Seconds();
    window.BytesAtLastRate = 0;
}

// Compares, and when the user lets it run, hands the selection to the operation; the other
// side shows the directory of the argument for this one command.
void CompareThen(App& app, std::string_view operation, std::string_view question) {
    if (!IsSet(app.CommandHasArgument) && MessageBox(app, question, ui::mb::YesNo | ui::mb::Question) != ui::mb::Yes) {
        return;
    }
    {
        DestinationArgument destination(app);
        StartFileOperation(app, {.Name = operation});
    }
    ReReadCurrentWindow(app);
}

}  // namespace

bool SameDirectory(std::string_view a, std::string_view b) {
    if (EqualsNoCase(a, b)) return true;
    return platform::IsDirectory(a) && platform::IsDirectory(b) && platform::SameFile(a, b);
}

void InternalCompareDelete(App& app) {
    // The directory the files are compared with, as it will be named while the command runs.
    const bool argument = IsSet(app.CommandHasArgument);
    const std::string& here = Active(app).CurrentPath;
    const std::string there = argument ? JoinPath(here, app.CommandArgument) : OtherSide(app).CurrentPath;
    if (SameDirectory(here, there)) {
        if (!argument) MessageBox(app, "You are trying to compare and delete from the same directory !");
        return;
    }
    CompareThen(app, "CompareDelete", "Compare files and delete identic ?");
}

void InternalCompareCopy(App& app) { CompareThen(app, "CompareCopy", "Compare files and copy different ?"); }

void InternalDeleteMissing(App& app) {
    StartCompareOperation(app, "FindMissingDelete");
    ReReadCurrentWindow(app);
}

void CompareAndDelete(FormCopy& window) {
    FileOperation& op = window.Operation();
    Compare(window);
    if (IsSet(op.CancelAll)) return;
    RestartClock(window);
    const int32_t compareErrors = op.ErrorCount;
    op.ErrorCount = 0;
    // Each pair is looked at in its folders, reached from the folders the last pair's ways
    // share with them; a link, or a name found only as a path finds it, by the paths.
    ListedFolders sources(ListedEntries(op.RunningCopyList, op.RunningCopyListLast));
    ListedFolders targets(ListedEntries(op.RunningCopyList, op.RunningCopyListLast), Anchors::Side::Target);
    const auto oneFile = [&](int32_t i, const CopyListEntry& e) {
        const auto source = IdentityInFolder(sources, i, e.Source);
        const auto target = source ? IdentityInFolder(targets, i, e.Target) : std::nullopt;
        if (source && target) return source->Id == target->Id;
        return platform::SameFile(e.Source.Path(), e.Target.Path());
    };
    for (int32_t i = 0; i <= op.RunningCopyListLast; ++i) {
        CopyListEntry& e = op.RunningCopyList[static_cast<size_t>(i)];
        // What differs or is missing stays. So does a file that compared equal only because
        // it is the very file the other side shows: deleting it would leave no copy at all.
        if (e.State != 0 || oneFile(i, e)) e.State = kStateSkipped;
    }
    op.CopyCommand = "Delete";
    RemoveTaken(window);
    op.CopyCommand = "CompareDelete";
    if (op.ErrorCount == 0) op.ErrorCount = compareErrors;
}

void CompareAndCopy(FormCopy& window) {
    FileOperation& op = window.Operation();
    Compare(window);
    if (!IsSet(op.CancelAll)) {
        RestartClock(window);
        op.ErrorCount = 0;
        // Equal (or skipped) files are left out; what differs, is missing or failed is copied.
        ForEachEntry(op, [](CopyListEntry& e) {
            if (e.State < kStateDestinationDeleted && e.Size > kDirectorySize) {
                e.Size = kLeftOut;
            } else if (e.State >= kStateDestinationDeleted) {
                e.State = 0;
            }
        });
        op.CopyCommand = "Copy";
        if (window.Application().Opt.DoNotUseDllToAccessFiles != 0) {
            CopyFiles(window);
        } else {
            CopyFilesDLL(window);
        }
        op.CopyCommand = "CompareCopy";
        op.ErrorCount = 0;
        // A file the copy could not finish keeps its reason: it is no copy.
        ForEachEntry(op, [&op](CopyListEntry& e) {
            if (e.Size == kLeftOut) {
                e.State = 0;
            } else if (e.Size > kDirectorySize && e.State == 0) {
                e.State = kStateCopied;
                ++op.ErrorCount;
            } else if (e.State != 0) {
                ++op.ErrorCount;
            }
        });
    }
    if (window.Visible()) window.Hide();
}

void DeleteMissingFiles(FormCopy& window) {
    App& app = window.Application();
    FileOperation& op = window.Operation();
    Compare(window);
    if (window.Visible()) window.Hide();
    if (IsSet(op.CancelAll)) return;
    int32_t missing = 0;
    ForEachEntry(op, [&missing](const CopyListEntry& e) { missing += e.State == kStateNothingToCompareTo ? 1 : 0; });
    if (missing > 0 && !IsSet(app.CommandHasArgument) &&
        MessageBox(app, "Delete" + NumberText(missing) + " files that are not present in destination ?",
                   ui::mb::YesNo | ui::mb::Question) != ui::mb::Yes) {
        op.CancelAll = kTrue;
        return;
    }
    ForEachEntry(op, [](CopyListEntry& e) {
        if (e.State == kStateNothingToCompareTo) {
            e.State = 0;
        } else {
            e.Size = kLeftOut;
        }
    });
    RestartClock(window);
    op.CopyCommand = "Delete";
    RemoveTaken(window);
    op.CopyCommand = "FindMissingDelete";
    // A file left alone is no result, whatever the comparing said of it (another size, say);
    // the count then matches the rows the results offer lists: the deleted files and failures.
    op.ErrorCount = 0;
    // One that was another entry than the listed one when its turn came was not compared at
    // all: it stays, named.
    ForEachEntry(op, [&op](CopyListEntry& e) {
        if (e.Size == kLeftOut) {
            if (e.State != kStateChangedKind) e.State = 0;
        } else if (e.State == 0) {
            e.State = kStateDeleted;
        }
        if (e.State != 0) ++op.ErrorCount;
    });
}

}  // namespace zarvik
