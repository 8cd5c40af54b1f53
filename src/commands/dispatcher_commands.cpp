/*
 * Supplies commands as a table of rows, each pairing a code and a name with a handler. Several
 * handlers look at what the active or the other side shows, such as an archive listing or an
 * image, and pass the work to the matching provider held by App. Values a provider needs beyond
 * its arguments travel through shared App fields, such as the preset action or the request text,
 * which are set before the call. RegisterDispatcherCommands hands the table to the registry.
 */
#include "commands/dispatcher_commands.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "archives/readers/registry.h"
#include "commands/dispatch_steps.h"
#include "dirwindows/listing_access.h"
#include "dirwindows/navigation.h"
#include "app/app.h"
#include "shared/form_placement.h"
#include "shared/language.h"
#include "shared/paths.h"
#include "shared/requester_api.h"
#include "shared/run_flags.h"
#include "shared/set_option.h"
#include "shared/settings_file.h"

namespace zarvik {

namespace {

using G = CommandGuard;
using P = CommandProvider;

// "*!Compare" and "*!Copy" in an ISO or FCD listing read the image itself.
void RunImageOperation(App& app, bool copy) {
    // Cleared first, so that a stop left over from an earlier command does not count for this one.
    SetCancelAll(app, kFalse);
    std::optional<std::vector<CopyListEntry>> members =
        app.Archives->CollectImageSelection(app.Sides[static_cast<size_t>(Other(app))].CurrentPath, copy);
    // Only a missing list means a stop; an empty one still goes to the operation.
    if (members) {
        OperationOutcome outcome = app.FileOps->RunOperation(
            {.CopyCommand = copy ? "ISOCopy" : "ISOCompare", .RunningCopyList = std::move(*members)});
        app.FileOps->ShowOperationErrors(outcome);
    } else {
        // The user stopped the command.
        SetCancelAll(app, kTrue);
    }
    // Reached after a stop as well, so the other window is re-read and the selection dropped
    // either way.
    ReReadOtherWindow(app);
    UnselectActiveSide(app);
}

// The image test comes second because an image view also passes the archive test. For an image the
// collected list is dropped, since no operation follows; other archives get the refusal with this
// command's own code, 2.
void ByteCountChoice(App& app, int16_t /*index*/) {
    const int a = app.ActiveSide;
    if (!IsArchiveView(app, a))
        app.Selection->ByteCount();
    else if (IsImageView(app, a))
        app.Archives->CollectImageSelection(Active(app).CurrentPath, false);
    else
        SayNotInArchive(app, 2, false);
}

void CompareChoice(App& app, int16_t /*index*/) {
    if (IsImageView(app, app.ActiveSide))
        RunImageOperation(app, false);
    else
        app.FileOps->InternalCompare();
}

void RenameChoice(App& app, int16_t /*index*/) {
    if (IsArchiveView(app, app.ActiveSide))
        app.Archives->RenameInsideArchive();
    else
        app.FileOps->InternalRename();
}

// The other side is examined first: when it shows an archive, that listing decides and the active
// side's view is not looked at. After that come an image on the active side, then members already
// extracted, and last the ordinary copy.
void CopyChoice(App& app, int16_t /*index*/) {
    const int other = Other(app);
    if (IsArchiveView(app, other)) {
        const CopyOntoListing onto = FormatOf(app.ArchiveListings[static_cast<size_t>(other)].ArchiveType).CopyOnto;
        if (onto != CopyOntoListing::ExtractMembers) {
            // Adds, or says why a listing of its kind takes no files.
            app.Archives->AddToArchiveOnOtherSide();
        } else {
            const int16_t before = app.ActiveSide;
            // The extraction points the side into the shown folder for a command that would
            // follow; none follows here, and the listing's side must keep its own path.
            const std::string path = app.Sides[static_cast<size_t>(other)].CurrentPath;
            // The extraction takes no side as an argument, so the listing's side is made active
            // around the call. Its path and the former active side are both put back afterwards.
            SetActiveSide(app, other);
            app.Archives->ExtractContainerEntries(false);
            SetCurrentPath(app, other, path);
            SetActiveSide(app, before);
        }
        return;
    }
    if (IsImageView(app, app.ActiveSide)) {
        RunImageOperation(app, true);
        return;
    }
    if (IsSet(app.ExtractToDestination)) {
        ReReadOtherWindow(app);  // the members already lie in the destination
        return;
    }
    app.FileOps->InternalCopy();
}

void Move(App& app, int16_t /*index*/) { app.FileOps->InternalMove(); }

// Adapts the public function to the handler signature, as it has no use for the index.
void LoadLanguageFileRow(App& app, int16_t /*index*/) { LoadLanguageFileCommand(app); }

// The archive requester opens with its action already chosen (1 extract ... 5 view the
// description file); an archive listing has no use for it.
template <int16_t Action>
void ArchiveRequesterWith(App& app, int16_t /*index*/) {
    SetPresetAction(app, Action);
    // The refusal is given the row's own code: Action 3 belongs to the test command, and 61 + 3 =
    // 64. The rows 62 to 66 must therefore keep their codes in step with their template arguments.
    if (!IsArchiveView(app, app.ActiveSide))
        app.Archives->InvokeArchiveRequester();
    else
        SayNotInArchive(app, 61 + Action, false);
}

// The selection window acts at once (1 all, 2 none, 3 toggle, 4 select, 5 missing).
template <int16_t Action>
void SelectDialogWith(App& app, int16_t /*index*/) {
    // Must be set before the window opens, as the call itself carries no action.
    SetPresetAction(app, Action);
    app.Selection->ShowSelectDialog();
}

void CloseList(App& app, int16_t /*index*/) {
    app.Main->HideOutputList();
}

// The one handler here that uses its index, which it passes on to choose the option.
void Set(App& app, int16_t index) { SetOption(app, index); }

void LoadConfig(App& app, int16_t /*index*/) {
    // The argument text counts only while its flag is set; otherwise no value is passed, so
    // leftover text is not taken for a file. The view points into CommandArgument and is valid
    // only while that string stays unchanged.
    LoadConfigCommand(app, IsSet(app.CommandHasArgument) ? std::optional<std::string_view>(app.CommandArgument)
                                                          : std::nullopt);
    // Maximizing and restoring lays the window out anew with the loaded settings.
    if (app.Main->WindowState() == MainWindowState::Normal) {
        // Done only from the normal state, so a maximized or minimized window keeps its state.
        app.Main->SetWindowState(MainWindowState::Maximized);
        app.Main->SetWindowState(MainWindowState::Normal);
    }
}

void TogglePathLogWindow(App& app, int16_t /*index*/) {
    app.Histories->ShowPathLogWindow(!app.Histories->PathLogWindowVisible());
}

void OpenDriveWindow(App& app, int16_t /*index*/) {
    app.Histories->ShowDriveWindow();
}

void NullifyChoice(App& app, int16_t /*index*/) {
    // The format of the active listing decides: one that clears members goes through the
    // extraction call with true, where CopyChoice passes false.
    if (FormatOf(app.ArchiveListings[static_cast<size_t>(app.ActiveSide)].ArchiveType).ClearsMembers)
        app.Archives->ExtractContainerEntries(true);
    else
        app.Archives->InternalNullifyFilesInISO();
}

// The file is the first selected file, else the one the user names.
void DesignRequester(App& app, int16_t /*index*/) {
    std::string name;
    const int32_t first = FirstSelected(app, kTrue);
    if (first >= 0) {
        name = Active(app).DirEntries[static_cast<size_t>(first)].Name;
    } else {
        ShowRequester(app, 8);
        name = app.RequestText;
    }
    // An empty answer ends the command before the designer opens.
    if (name.empty()) return;
    // The designer takes no argument, so the full path is left in the request text. This
    // overwrites the typed answer, which was copied into name beforehand.
    SetRequestText(app, JoinPath(Active(app).CurrentPath, name));
    app.RequesterDialogs->ShowRequesterDesign();
}

// Codes must be unique, since one that is already taken makes the whole registration fail. In the
// selection rows the template argument is the code less 67, so 70 gives action 3, toggle.
constexpr std::array kDispatcherCommands = {
    CommandRow{.Code = 2, .Name = "*!ByteCount", .Provider = P::Selection, .Handler = ByteCountChoice},
    CommandRow{.Code = 4, .Name = "*!Compare", .Guard = G::OtherNotArchive, .ExtractsMembers = true,
               .Provider = P::FileOperations, .Handler = CompareChoice},
    CommandRow{.Code = 5, .Name = "*!Rename", .Provider = P::FileOperations, .Handler = RenameChoice},
    CommandRow{.Code = 6, .Name = "*!Copy", .ExtractsMembers = true, .Provider = P::FileOperations,
               .Handler = CopyChoice},
    CommandRow{.Code = 7, .Name = "*!Move", .Guard = G::Move, .Provider = P::FileOperations, .Handler = Move},
    CommandRow{.Code = 61, .Name = "*!LoadLanguageFile", .Guard = G::NotInArchive, .Handler = LoadLanguageFileRow},
    CommandRow{.Code = 62, .Name = "*!!Archive-Extract", .Provider = P::Archives, .Handler = ArchiveRequesterWith<1>},
    CommandRow{.Code = 63, .Name = "*!!Archive-Add", .Provider = P::Archives, .Handler = ArchiveRequesterWith<2>},
    CommandRow{.Code = 64, .Name = "*!!Archive-Test", .Provider = P::Archives, .Handler = ArchiveRequesterWith<3>},
    CommandRow{.Code = 65, .Name = "*!!Archive-View", .Provider = P::Archives, .Handler = ArchiveRequesterWith<4>},
    CommandRow{.Code = 66, .Name = "*!!Archive-ViewDIZ", .Provider = P::Archives, .Handler = ArchiveRequesterWith<5>},
    CommandRow{.Code = 68, .Name = "*!!Select-AllFiles", .Provider = P::Selection, .Handler = SelectDialogWith<1>},
    CommandRow{.Code = 69, .Name = "*!!Select-NoFiles", .Provider = P::Selection, .Handler = SelectDialogWith<2>},
    CommandRow{.Code = 70, .Name = "*!!Select-ToggleFiles", .Provider = P::Selection, .Handler = SelectDialogWith<3>},
    CommandRow{.Code = 71, .Name = "*!!Select-SelectFiles", .Provider = P::Selection, .Handler = SelectDialogWith<4>},
    CommandRow{.Code = 72, .Name = "*!!Select-MissingFiles", .Provider = P::Selection, .Handler = SelectDialogWith<5>},
    CommandRow{.Code = 84, .Name = "*!CloseList", .Handler = CloseList},
    CommandRow{.Code = 86, .Name = "*!Set", .NeedsSelection = false, .Handler = Set},
    CommandRow{.Code = 91, .Name = "*!LoadConfig", .Handler = LoadConfig},
    CommandRow{.Code = 101, .Name = "*!ShowPathLogWindow", .Handler = TogglePathLogWindow},
    CommandRow{.Code = 113, .Name = "*!OpenDrivewindow", .Handler = OpenDriveWindow},
    CommandRow{.Code = 114, .Name = "*!NullifyFilesInISO", .Provider = P::Archives, .Handler = NullifyChoice},
    CommandRow{.Code = 116, .Name = "*!DesignRequester", .Provider = P::RequesterDialogs, .Handler = DesignRequester},
};

}  // namespace

bool RegisterDispatcherCommands(CommandRegistry& rows) { return rows.Register(kDispatcherCommands); }

void LoadLanguageFileCommand(App& app) {
    const int32_t first = FirstSelected(app, kTrue);
    // With nothing selected the command ends silently, and the negative index is not used to look
    // up a name.
    if (first < 0) return;
    const std::string path = JoinPath(app.Sides[app.ActiveSide].CurrentPath, EntryName(app, first));
    UseLanguageFile(app, path);
}

}  // namespace zarvik
