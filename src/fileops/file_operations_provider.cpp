/*
 * Connects the port through which callers ask for file operations to the free functions that carry
 * them out, and holds the table that ties command codes and names to handlers. The provider owns
 * the progress window and lends it to the App for its own lifetime. The single-file questions and
 * RunOperation work on a FileOperation value and then store the user's answers with KeepAnswers,
 * so that they outlast the call. A command from the table goes through a small wrapper to its free
 * function and not through the provider object.
 */
#include "fileops/file_operations_provider.h"

#include <array>

#include "app/app.h"
#include "fileops/attributes.h"
#include "fileops/compare_files.h"
#include "fileops/compare_then.h"
#include "fileops/conflicts.h"
#include "fileops/delete_files.h"
#include "fileops/encode_files.h"
#include "fileops/file_filter.h"
#include "fileops/fill_files.h"
#include "fileops/operation_results.h"
#include "fileops/rename_files.h"
#include "fileops/search_files.h"
#include "fileops/shell_commands.h"
#include "fileops/speed_test.h"
#include "fileops/split_join.h"
#include "fileops/start_operation.h"
#include "fileops/touch_files.h"
#include "fileops/work_list.h"
#include "shared/paths.h"

namespace zarvik {

// Takes ownership of the window, which must not be null, since RunOperation and
// ProgressWindowBuilt dereference it unchecked. The App gets only a plain pointer, read from
// window_ because the parameter is empty once it has been moved from.
FileOperationsProvider::FileOperationsProvider(App& app, std::unique_ptr<ProgressWindow> window)
    : FileOperationsPort(app), window_(std::move(window)) {
    app.OperationWindow = window_.get();
}

// When a new provider is assigned over an old one, the new one is constructed first and the old
// one destroyed afterwards; clearing without the comparison would take away the new window. The
// body runs before window_ is destroyed, so the App's pointer is gone before the window is.
FileOperationsProvider::~FileOperationsProvider() {
    // A provider that replaced this one has put in its own window.
    if (app_.OperationWindow == window_.get()) app_.OperationWindow = nullptr;
}

// The prefix plays no part in the test. The namespace has to be spelled out here and in the other
// forwarders whose free function shares the member's name, because the bare name would find the
// member itself.
bool FileOperationsProvider::MatchesFilter(std::string_view path, std::string_view filter, int /*prefix*/) {
    return zarvik::MatchesFilter(app_, path, filter);
}

// An archive member is judged by the facts the caller gives, without a lookup or a message box.
// Its slashes become backslashes first, so that "docs/a.txt" is tested as "a.txt". No attribute
// letters are known for it: "/R" fails for every member and "/r" holds.
bool FileOperationsProvider::MemberMatchesFilter(std::string_view name, double size, std::string_view filter) {
    return MatchesFilterFacts(FileNamePart(SlashToBackslash(name)), size, "", filter);
}

double FileOperationsProvider::CountDirectory(std::string_view path, int32_t row) {
    return zarvik::CountDirectory(app_, path, row);
}

int16_t FileOperationsProvider::CheckOverwrite(std::string_view path) {
    // The question is asked on a temporary operation, and on a copy of the path that the callee
    // may change.
    FileOperation context = CommandContext(app_);
    std::string target(path);
    const int16_t result = zarvik::CheckOverwrite(app_, context, target, "", false);
    // The answers are stored before the result is judged, so one given for the rest of the command
    // is kept even when this call returns -1. Any result other than 0 also comes back as -1; the
    // caller sees only these two values.
    KeepAnswers(app_, context);
    // A name the user typed instead is not what the caller will write.
    return result == 0 && target == path ? 0 : -1;
}

// Unlike CheckOverwrite, this hands the caller's own string to the free function and returns its
// result unchanged, so a change made to the path there reaches the caller.
int16_t FileOperationsProvider::KillFile(std::string& path) {
    FileOperation context = CommandContext(app_);
    const int16_t result = zarvik::KillFile(app_, context, path);
    KeepAnswers(app_, context);
    return result;
}

void FileOperationsProvider::CountClustersNeeded(std::span<const CopyListEntry> entries) {
    zarvik::CountClustersNeeded(app_, entries);
}
OperationOutcome FileOperationsProvider::RunOperation(FileOperation operation) {
    // Preparation has to come before the run, because the operation is moved away in the next
    // step. From then on the answers are read from the outcome, not from the operation. The run
    // uses this provider's own window, whatever the App points to at that time.
    PrepareOperation(app_, operation);
    OperationOutcome outcome = RunFileOperation(app_, *window_, std::move(operation));
    KeepAnswers(app_, outcome);
    return outcome;
}
// The outcome is passed on as a changeable reference: after the failures are listed, its Failed
// field tells whether any entry failed.
void FileOperationsProvider::ShowOperationErrors(OperationOutcome& outcome) { zarvik::ShowOperationErrors(app_, outcome); }
// These four commands have no row in the table below; the port is the way to them from here.
void FileOperationsProvider::InternalCopy() { zarvik::InternalCopy(app_); }
void FileOperationsProvider::InternalMove() { zarvik::InternalMove(app_); }
void FileOperationsProvider::InternalCompare() { zarvik::InternalCompare(app_); }
void FileOperationsProvider::InternalRename() { zarvik::InternalRename(app_); }

namespace {

using G = CommandGuard;
using P = CommandProvider;

// Turns a function that takes only the App into a handler with the signature the rows use,
// dropping the index. F is a template argument, so each use is a plain function that needs no
// stored state and can stand in a constexpr table. A function with further parameters needs a
// wrapper of its own, as the next two show.
template <void (*F)(App&)>
void Run(App& app, int16_t /*index*/) {
    F(app);
}

// The argument is read when the command runs, so the handler sees the one set for this run.
void BringToRoot(App& app, int16_t /*index*/) { InternalBringToRoot(app, app.CommandArgument); }

// One function serves three rows, told apart by the two switches: code 45 sets neither, 98 sets
// Associate and 100 sets Wait. The index is passed on here, not dropped.
template <bool Associate, bool Wait>
void WinStandard(App& app, int16_t index) {
    InternalWinStandard(app, index, Associate, Wait);
}

// A field left out of a row takes the default that CommandRow gives it, so a row names just what
// differs, and the named fields must keep the order in which CommandRow declares them. The array's
// length follows from its rows, so a new one needs no count changed. The codes rise from row to
// row and none occurs twice. Codes 9, 32, 33 and 39 name FileOperationStart as their provider, the
// others FileOperations.
constexpr std::array kFileOperationCommands = {
    CommandRow{.Code = 3, .Name = "*!MakeDir", .Guard = G::NotInArchive, .NeedsSelection = false,
               .Provider = P::FileOperations, .Handler = Run<InternalMakeDir>},
    CommandRow{.Code = 8, .Name = "*!Delete", .Guard = G::NotInArchive, .Provider = P::FileOperations,
               .Handler = Run<InternalDelete>},
    CommandRow{.Code = 9, .Name = "*!Clone", .Guard = G::NotInArchive, .Provider = P::FileOperationStart,
               .Handler = Run<InternalClone>},
    CommandRow{.Code = 10, .Name = "*!Attributes", .Guard = G::NotInArchive, .Provider = P::FileOperations,
               .Handler = Run<InternalAttributes>},
    CommandRow{.Code = 13, .Name = "*!NewFile", .Guard = G::NotInArchive, .NeedsSelection = false,
               .Provider = P::FileOperations, .Handler = Run<InternalNewFile>},
    CommandRow{.Code = 32, .Name = "*!!CopyAs", .Guard = G::OtherNotArchive, .ExtractsMembers = true,
               .Provider = P::FileOperationStart, .Handler = Run<InternalCopyAs>},
    CommandRow{.Code = 33, .Name = "*!!MoveAs", .Guard = G::NeitherSide, .Provider = P::FileOperationStart,
               .Handler = Run<InternalMoveAs>},
    CommandRow{.Code = 35, .Name = "*!Search", .ExtractsMembers = true, .Provider = P::FileOperations,
               .Handler = Run<InternalSearch>},
    CommandRow{.Code = 36, .Name = "*!FindMissing", .Guard = G::NeitherSide, .Provider = P::FileOperations,
               .Handler = Run<InternalFindMissing>},
    CommandRow{.Code = 39, .Name = "*!MultiCopy", .Guard = G::NeitherSide, .NeedsSelection = false,
               .Provider = P::FileOperationStart, .Handler = Run<InternalMultiCopy>},
    CommandRow{.Code = 41, .Name = "*!Join", .Guard = G::OtherNotArchive, .NeedsSelection = false,
               .ExtractsMembers = true, .Provider = P::FileOperations, .Handler = Run<InternalJoin>},
    CommandRow{.Code = 43, .Name = "*!Split", .Guard = G::NeitherSide, .Provider = P::FileOperations,
               .Handler = Run<InternalSplit>},
    CommandRow{.Code = 45, .Name = "*!WinStandard", .ExtractsMembers = true, .Provider = P::FileOperations,
               .Handler = WinStandard<false, false>},
    CommandRow{.Code = 50, .Name = "*!Touch", .Guard = G::NotInArchive, .Provider = P::FileOperations,
               .Handler = Run<InternalTouch>},
    CommandRow{.Code = 79, .Name = "*!DeEnCode", .Provider = P::FileOperations, .Handler = Run<InternalDeEnCode>},
    CommandRow{.Code = 81, .Name = "*!!!DeleteSecure", .Provider = P::FileOperations,
               .Handler = Run<InternalDeleteSecure>},
    CommandRow{.Code = 82, .Name = "*!!DeleteSecureFast", .Provider = P::FileOperations,
               .Handler = Run<InternalDeleteSecureFast>},
    CommandRow{.Code = 92, .Name = "*!Properties", .Provider = P::FileOperations, .Handler = Run<InternalProperty>},
    CommandRow{.Code = 93, .Name = "*!Recycle", .Provider = P::FileOperations, .Handler = Run<InternalRecycle>},
    CommandRow{.Code = 95, .Name = "*!CreateLink", .Provider = P::FileOperations, .Handler = Run<InternalCreateLink>},
    CommandRow{.Code = 98, .Name = "*!AssociateProgram", .Provider = P::FileOperations,
               .Handler = WinStandard<true, false>},
    CommandRow{.Code = 99, .Name = "*!!CopyWithSystemcommand", .Guard = G::NoArchiveNorNetwork,
               .Provider = P::FileOperations, .Handler = Run<InternalCopyWithSystemcommand>},
    CommandRow{.Code = 100, .Name = "*!WaitWinStandard", .Provider = P::FileOperations,
               .Handler = WinStandard<false, true>},
    CommandRow{.Code = 106, .Name = "*!ReplacePattern", .Provider = P::FileOperations,
               .Handler = Run<InternalReplacePattern>},
    CommandRow{.Code = 107, .Name = "*!SpeedTest", .Provider = P::FileOperations, .Handler = Run<InternalSpeedTest>},
    CommandRow{.Code = 115, .Name = "*!BringToRoot", .Provider = P::FileOperations, .Handler = BringToRoot},
    CommandRow{.Code = 118, .Name = "*!!CompareDelete", .Provider = P::FileOperations,
               .Handler = Run<InternalCompareDelete>},
    CommandRow{.Code = 120, .Name = "*!!DeleteQuick", .Provider = P::FileOperations,
               .Handler = Run<InternalDeleteQuick>},
    CommandRow{.Code = 123, .Name = "*!!CompareCopy", .Provider = P::FileOperations,
               .Handler = Run<InternalCompareCopy>},
    CommandRow{.Code = 129, .Name = "*!ClearHD", .Provider = P::FileOperations, .Handler = Run<InternalClearHD>},
    CommandRow{.Code = 130, .Name = "*!ReadFiles", .Provider = P::FileOperations, .Handler = Run<InternalReadFiles>},
    CommandRow{.Code = 132, .Name = "*!Inflate", .Provider = P::FileOperations, .Handler = Run<InternalInflate>},
    CommandRow{.Code = 133, .Name = "*!DeleteMissing", .Guard = G::NeitherSide, .Provider = P::FileOperations,
               .Handler = Run<InternalDeleteMissing>},
};

}  // namespace

// The table is local to this source, so its rows reach a registry through this call. It lives as
// long as the program, and the registry may therefore refer to the rows without copying them.
void RegisterFileOperationCommands(CommandRegistry& rows) { rows.Register(kFileOperationCommands); }

}  // namespace zarvik
