#include "fileops/shell_commands.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>
#include <memory>
#include <span>
#include <sstream>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/app.h"
#include "dirwindows/display_line.h"
#include "dirwindows/listing_access.h"
#include "dirwindows/navigation.h"
#include "fileops/anchors.h"
#include "fileops/conflicts.h"
#include "fileops/form_open_with.h"
#include "fileops/opener_watch.h"
#include "fileops/operation_results.h"
#include "fileops/work_list.h"
#include "platform/environment.h"
#include "platform/filesystem.h"
#include "platform/process.h"
#include "platform/shell.h"
#include "platform/tree_walk.h"
#include "requesters/requester_reader.h"
#include "shared/debuglog.h"
#include "shared/fileinfo.h"
#include "shared/language.h"
#include "shared/paths.h"
#include "shared/requester_api.h"
#include "shared/run_flags.h"
#include "shared/strings.h"
#include "shared/window_services.h"
#include "ui/types.h"
#include "ui/window_system.h"
#include "ui/text_util.h"

namespace zarvik {

namespace {

constexpr size_t kRecycleListLimit = 32000;
constexpr int16_t kRequestMakeDir = 1;
constexpr int16_t kRequestNewFile = 8;
constexpr int kTextCannotStart = 6;
constexpr int kTextFailedCreating = 24;

bool ActiveIsArchive(const App& app) { return Active(app).DirType == kDirTypeArchive; }

void Log(App& app, std::string_view text) {
    if (IsSet(app.Opt.TestMode)) DebugLog(app, text, 0);
}

// The first selected entry (directories included), unselected: -1 when there is none.
int32_t TakeFirstSelected(App& app) {
    const int32_t first = FirstSelected(app, kFalse);
    if (first < 0) return -1;
    SetEntrySelected(app, app.ActiveSide, first, kFalse);
    MarkSelectionChanged(app);
    return first;
}

void Pause(App& app, int milliseconds) {
    if (app.Windows != nullptr)
        PauseWithEvents(app, milliseconds);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// The program's exit code, once it has ended; events run meanwhile.
int WaitForExit(App& app, platform::ChildProcess& program, int stepMs) {
    for (;;) {
        if (const auto code = program.ExitCode()) return *code;
        Pause(app, stepMs);
    }
}

// A host path handed to a program: absolute, so that a name beginning with "-" is never
// taken for an option.
std::optional<std::string> HostFile(std::string_view path) { return platform::ToHostPath(path); }

// The configured program as the start of an argument vector: a path of the program's own
// form that exists, else its words as configured (a name on the search path and its
// options).
std::vector<std::string> ProgramWords(App& app, std::string_view configured) {
    const std::string program = ResolvePath(app, configured);
    if (platform::PathExists(program) && !platform::IsDirectory(program))
        if (const auto host = HostFile(program)) return {*host};
    std::vector<std::string> words;
    std::istringstream in(program);
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// The desktop's default application runs the file; the command ends when it ends. False
// when the desktop knows none.
bool RunAssociatedAndWait(App& app, const std::string& host) {
    const std::string type = platform::MimeTypeOf(host);
    const auto apps = platform::ApplicationsFor(type);
    if (apps.empty()) {
        TellNoProgramOpens(app, host, type);
        return false;
    }
    const std::string parent = host.substr(0, std::max<size_t>(host.find_last_of('/'), 1));
    auto program = platform::StartProcess({platform::ApplicationCommand(apps.front(), host), parent, true});
    if (!program) {
        MessageBox(app, app.Language.Text(kTextCannotStart));
        return true;
    }
    app.Main->SetStatusText("Running external program ... Exit to continue ...");
    WaitForExit(app, *program, std::max<int>(app.Opt.WINDelay, 10));
    return true;
}

// The desktop's opener: false when it cannot be started. Once started, it is followed to its
// end without holding the windows, and `failed` runs when it ends saying that it found no
// program, however late that is.
bool OpenWithShell(App& app, const std::string& host, std::function<void()> failed) {
    auto argv = platform::SystemOpener();
    if (!argv) return false;
    argv->push_back(host);
    const auto directory = HostFile(Active(app).CurrentPath);
    auto opener = platform::StartProcess({*argv, directory.value_or(""), true});
    if (!opener) return false;
    if (app.Windows == nullptr) {
        // Nothing to keep free: its answer is waited for.
        if (OpenerFoundNoProgram(WaitForExit(app, *opener, 20)) && failed) failed();
        return true;
    }
    if (!app.Openers) app.Openers = std::make_shared<OpenerWatch>(*app.Windows);
    app.Openers->Follow(std::move(*opener), std::move(failed));
    return true;
}

// The chooser for a file the opener found no program for.
std::function<void()> ChooserAfterOpener(App& app, const std::string& host, const std::string& target) {
    return [&app, host, target] {
        Log(app, "Shell or ShellExecute failed for " + target);
        OpenWithChooser(app, host);
    };
}

// The entries below the folder entry `i` are left out with it: named once, by the folder.
void LeaveOutBelow(std::span<CopyListEntry> entries, int32_t i) {
    const std::string& folder = entries[static_cast<size_t>(i)].Source;
    for (size_t k = static_cast<size_t>(i) + 1; k < entries.size(); ++k) {
        if (!platform::EntryBelow::IsBelow(folder, entries[k].Source.Path())) continue;
        entries[k].Size = kLeftOutSize;
        entries[k].State = kStateSkipped;
    }
}

// The folders of the copy's sources and targets, each held for the next files there, and the
// ways down to them: the folders one shares with the last are not opened again, so a tree of
// any depth costs a few calls per folder.
struct CopyPlaces {
    platform::EntryBelow::Way Listed;  // to the folders whose kind is looked at again
    platform::FolderWay SourceWay;
    platform::FolderWay TargetWay;
    platform::FolderWay MadeWay;  // to the folders the targets are made in
    platform::HeldDirectory Source;
    platform::HeldDirectory Target;
    // The folders the copy made (entry, device and inode), in the order made, and the same
    // by the hash of their paths: each is reached again by its identity, as a source is, and
    // another put in its place is never written into.
    std::vector<std::pair<int32_t, platform::DirectoryIdentity>> Made;
    std::unordered_multimap<size_t, size_t> MadeByPath;
    std::span<const CopyListEntry> Entries;
    // The identity of the made folder at `path`; nullptr for one the copy did not make.
    const platform::DirectoryIdentity* MadeAt(std::string_view path) const {
        const auto [from, to] = MadeByPath.equal_range(std::hash<std::string_view>{}(path));
        for (auto at = from; at != to; ++at) {
            const auto& [entry, identity] = Made[at->second];
            if (Entries[static_cast<size_t>(entry)].Target.Is(path)) return &identity;
        }
        return nullptr;
    }
};

std::string_view FolderOf(std::string_view path, std::string_view anchor) {
    const size_t slash = path.rfind('\\');
    std::string_view folder = path.substr(0, slash == std::string_view::npos ? 0 : slash);
    return folder.size() < anchor.size() ? anchor : folder;  // the anchor is a root ("C:\\")
}

// The listed file read again through its folder, reached from its anchor (each folder from
// its parent's descriptor, never through a link), and copied over its target, in its folder
// reached the same way from the target's anchor, from what was opened there: a file by its
// bytes, a link as a link. 0 when it is copied or the copy failed (`failed`, errno telling
// why); else the state that names it: gone, its way no longer there as listed, or another
// kind than the list saw (a file now a link, a folder or a pipe), which is never followed.
int16_t CopyListedFile(std::string_view anchor, std::string_view targetAnchor, const CopyListEntry& entry,
                       CopyPlaces& places, bool& failed) {
    const std::string source = entry.Source;
    const std::string_view directory = FolderOf(source, anchor);
    platform::HeldDirectory& folder = places.Source;
    if (!folder.IsOpen() || folder.Path() != directory || folder.Base() != anchor) {
        errno = 0;
        // An entry below no anchor (none is, where the list comes from a selection) goes by
        // its folder's path.
        if (!(anchor.empty() ? folder.Open(directory, false) : folder.OpenBelow(anchor, directory, places.SourceWay))) {
            folder.Close();
            return WayNotTaken(errno);
        }
    }
    const std::string_view name = std::string_view(source).substr(source.rfind('\\') + 1);
    platform::File file;
    platform::SourceFacts facts;
    if (!folder.OpenRegular(name, file, facts)) facts = folder.Look(name);
    if (!facts.Info) return kStateSourceMissing;
    const FoundKind kind = NowOf(facts).Kind;
    if (!AsListed(entry, NowOf(facts))) return kStateChangedKind;
    // A device, a pipe or a socket holds no bytes to copy.
    failed = true;
    errno = EINVAL;
    if (kind == FoundKind::Special) return 0;
    const std::string targetPath = entry.Target;
    const std::string_view into = FolderOf(targetPath, targetAnchor);
    platform::HeldDirectory& target = places.Target;
    if ((!target.IsOpen() || target.Path() != into) &&
        !(!targetAnchor.empty() && target.OpenThrough(targetAnchor, into, places.TargetWay)) && !target.Open(into, true))
        return 0;
    if (const platform::DirectoryIdentity* made = places.MadeAt(into); made != nullptr && !target.Is(*made)) {
        target.Close();
        failed = false;
        return kStateTargetReplaced;
    }
    const std::string_view targetName = std::string_view(targetPath).substr(targetPath.rfind('\\') + 1);
    if (kind == FoundKind::Link) {
        failed = !folder.CopyLinkReplacing(name, target, targetName);
    } else {
        // A regular file the name alone did not find (another case, or a short name) is
        // opened as the path finds it, never through a link at its end.
        failed = !(file.IsOpen() || file.OpenIn(folder, name, platform::File::Mode::Read)) ||
                 !file.CopyReplacing(target, targetName);
    }
    return 0;
}

// The folders the copy made were its owner's alone while they were filled: each, deepest
// first, gets its source's mode as the list read it through the umask, as cp gives a folder it
// makes (the umask's where the list read none). One put in the place of a folder made is left
// as it stands, and named.
void GiveMadeFoldersTheirModes(App& app, std::span<CopyListEntry> listed, const Anchors& targetAnchors, CopyPlaces& places) {
    const uint32_t umask = platform::CurrentUmask();
    platform::FolderWay way;
    for (auto made = places.Made.rbegin(); made != places.Made.rend(); ++made) {
        CopyListEntry& entry = listed[static_cast<size_t>(made->first)];
        const std::string target = entry.Target;
        const uint32_t mode = ((entry.Mode & kModeListed) != 0 ? entry.Mode & 07777u : 0777u) & ~umask;
        if (platform::GiveMadeFolderItsMode(way, {targetAnchors.Of(made->first), target, made->second}, mode) || errno != ESTALE ||
            IsSet(app.UserAbort))
            continue;
        entry.State = kStateTargetReplaced;
        if (MessageBox(app, "Error: " + ResultLine(app, entry) + "\r", ui::mb::OKCancel) == ui::mb::Cancel) SetUserAbort(app, kTrue);
    }
}

}  // namespace

std::vector<std::string> RecycleList(const App& app) {
    const SideState& side = Active(app);
    std::vector<std::string> paths;
    size_t length = 0;
    for (int32_t i = 0; i <= side.LastEntry && !IsSet(side.SideEmpty); ++i) {
        if (side.DirEntries[static_cast<size_t>(i)].Selected == 0 || length >= kRecycleListLimit) continue;
        paths.push_back(JoinPath(side.CurrentPath, EntryName(app, i)));
        length += paths.back().size() + 1;
    }
    return paths;
}

void InternalRecycle(App& app) {
    const std::vector<std::string> paths = RecycleList(app);
    if (paths.empty()) return;
    // The desktop's trash asks nothing; the shell this stands in for asked first.
    const std::string question = paths.size() == 1 ? "Move \"" + FileNamePart(paths[0]) + "\" to the trash?"
                                                   : "Move these " + std::to_string(paths.size()) + " items to the trash?";
    if (MessageBox(app, question, ui::mb::YesNo | ui::mb::Question) != ui::mb::Yes) return;
    std::string failed;
    for (const std::string& path : paths)
        if (!platform::MoveToTrash(path)) failed += "\r" + ui::ControlPictures(path) + ": " + ErrorFromErrno(errno).Description;
    if (!failed.empty()) MessageBox(app, "Cannot move to the trash:" + failed, ui::mb::Exclamation);
    ReReadCurrentWindow(app);
}

void InternalWinStandard(App& app, int16_t button, bool associate, bool wait) {
    std::string target = app.Commands->GetButtonArgument(button);
    if (target.empty()) {
        const int32_t first = FirstSelected(app, kFalse);
        if (first < 0) {
            target = Active(app).CurrentPath;
        } else {
            if (!ActiveIsArchive(app)) SetEntrySelected(app, app.ActiveSide, first, kFalse);
            MarkSelectionChanged(app);
            target = JoinPath(Active(app).CurrentPath, EntryName(app, first));
        }
    }
    const auto host = HostFile(associate ? target : ResolvePath(app, target));
    if (!host) {
        app.Main->SetStatusText(target + " is not reachable");
        return;
    }
    if (associate) {
        Log(app, "Associate New was used for " + target);
        OpenWithChooser(app, *host);
        return;
    }
    target = ResolvePath(app, target);
    if (ActiveIsArchive(app) || wait) {
        RunAssociatedAndWait(app, *host);
        return;
    }
    if (app.CmdDirectCalls != 0) {
        Log(app, "Using Shell for " + target);
        if (!platform::IsDirectory(target) && platform::StartProcess({{*host}, {}, true})) return;
    }
    Log(app, "Using ShellExecute for " + target);
    const std::function<void()> failed = ChooserAfterOpener(app, *host, target);
    if (!OpenWithShell(app, *host, failed)) failed();
}

void OpenWithDesktop(App& app, const std::string& host, bool wait) {
    if (wait) {
        RunAssociatedAndWait(app, host);
        return;
    }
    const std::function<void()> failed = [&app, host] { OpenWithChooser(app, host); };
    if (!OpenWithShell(app, host, failed)) failed();
}

void InternalProperty(App& app) {
    std::string target;
    if (IsSet(app.CommandHasArgument) && !app.CommandArgument.empty()) {
        target = app.CommandArgument;
    } else {
        const int32_t first = TakeFirstSelected(app);
        if (first < 0) return;
        target = EntryName(app, first);
    }
    const std::string path = JoinPath(Active(app).CurrentPath, ResolvePath(app, target));
    const auto info = platform::GetFileInfo(path);
    if (!info) {
        MessageBox(app, ui::ControlPictures(path) + "\r" + ErrorFromErrno(ENOENT).Description, ui::mb::Exclamation, "Properties");
        return;
    }
    const bool directory = (info->Attributes & platform::kAttrDirectory) != 0;
    std::string kind = directory ? "Directory" : "File";
    if (platform::IsSymbolicLink(path)) kind = "Link to a " + LowerCase(kind);
    const std::string text = "Name: " + info->Name + "\rLocation: " + ParentPath(path) + "\rType: " + kind +
                             (directory ? "" : "\rSize: " + FormatThousands(NumberText(info->Size)) + " Bytes") +
                             "\rModified: " + DateTimeText(FileTimeToLocalDate(info->LastWriteTime)) +
                             "\rAttributes: " + AttributeString(info->Attributes);
    MessageBox(app, text, ui::mb::Information, "Properties");
}

void InternalCreateLink(App& app) {
    const int32_t first = TakeFirstSelected(app);
    if (first < 0) return;
    const std::string name = EntryName(app, first);
    // A link beside its target that names it relative to their directory, so that both can
    // move together.
    const bool made = platform::CreateSymbolicLink(JoinPath(Active(app).CurrentPath, "Link to " + name), name);
    MessageBox(app, made ? "Link successful created !" : "Failed !");
    // The link lands in the directory shown, so the side reads it again to show it.
    if (made) ReReadCurrentWindow(app);
}

void InternalCopyWithSystemcommand(App& app) {
    SetBusyPointer(app, true);
    CollectSelectionForOperation(app);
    const std::span<CopyListEntry> listed = ListedEntries(app.CopyList, app.CopyListLast);
    LeaveOutCopiesIntoThemselves(app, listed);
    const Anchors anchors(listed);
    const Anchors targetAnchors(listed, Anchors::Side::Target);
    NoteSelectedKinds(listed, anchors);
    CopyPlaces places;
    places.Entries = listed;
    for (int32_t i = 0; i <= app.CopyListLast && !IsSet(app.UserAbort); ++i) {
        CopyListEntry& entry = app.CopyList[static_cast<size_t>(i)];
        bool failed = false;
        if (entry.Size == kLeftOutSize) {
            // A folder the list could not look into (or a loop it did not enter) is named; one
            // refused as a copy into itself was named already.
            if (entry.State == 0 || entry.State == kStateSkipped) continue;
        } else if (entry.Size == kDirectorySize) {
            // A folder that is no longer one is named, and nothing below it is read: its
            // entries are left out with it.
            entry.State = ListedEntryStands(anchors.Of(i), entry, &places.Listed);
            if (entry.State == 0) {
                const std::string target = entry.Target;
                const std::string_view top = targetAnchors.Of(i);
                // Made in a folder made before: in that one, or nowhere.
                const platform::DirectoryIdentity* parent = places.MadeAt(FolderOf(target, top));
                platform::DirectoryIdentity made;
                errno = 0;
                if (!top.empty() && platform::MakeDirectoryThrough(places.MadeWay, top, target, &made, parent)) {
                    if (made.Known()) {
                        places.MadeByPath.emplace(std::hash<std::string_view>{}(target), places.Made.size());
                        places.Made.emplace_back(i, made);
                    }
                    continue;
                }
                // Only a folder made before and found replaced is named so; any other failure
                // (a full disk) is named by the files below it, each on its own.
                if (parent == nullptr || errno != ESTALE) {
                    requesters::MakeSureDirectoryPathExists(JoinPath(target, ""));
                    continue;
                }
                entry.State = kStateTargetReplaced;
            }
            LeaveOutBelow(listed, i);
        } else {
            app.Main->SetStatusText("Copying " + entry.Source.Path() + " to " + entry.Target.Path());
            if (app.Windows != nullptr) app.Windows->DoEvents();
            entry.State = CopyListedFile(anchors.Of(i), targetAnchors.Of(i), entry, places, failed);
            if (entry.State == 0 && !failed) continue;
        }
        if (MessageBox(app, "Error: " + (entry.State != 0 ? ResultLine(app, entry) : entry.Source.Path()) + "\r",
                       ui::mb::OKCancel) == ui::mb::Cancel)
            SetUserAbort(app, kTrue);
    }
    GiveMadeFoldersTheirModes(app, listed, targetAnchors, places);
    SetBusyPointer(app, false);
    ReReadCurrentWindow(app);
    ReReadOtherWindow(app);
}

void InternalNewFile(App& app) {
    ShowRequester(app, kRequestNewFile);
    if (app.RequestResult != kRequestOk) return;
    std::string path = JoinPath(Active(app).CurrentPath, app.RequestText);
    FileOperation context = CommandContext(app);
    if (CheckOverwrite(app, context, path, " ", true) == 0) {
        platform::File file;
        file.Open(path, platform::File::Mode::OpenOrCreate);  // an existing file stays as it is
        file.Close();
        AnnounceFolderChange(app, ParentPath(path));
    }
    KeepAnswers(app, context);
    const auto host = HostFile(path);
    bool started = false;
    if (host && app.Opt.CommandPaths[0].empty()) {
        // No editor configured: the desktop's own program for the file.
        started = OpenWithShell(app, *host, [&app] { MessageBox(app, app.Language.Text(kTextCannotStart)); });
    } else if (host) {
        std::vector<std::string> argv = ProgramWords(app, app.Opt.CommandPaths[0]);
        argv.push_back(*host);
        started = argv.size() > 1 && platform::StartProcess({argv, {}, true});
    }
    if (!started) MessageBox(app, app.Language.Text(kTextCannotStart));
    ChangeDirectory(platform::ProgramDirectory());
}

void InternalMakeDir(App& app) {
    const bool argument = IsSet(app.CommandHasArgument);
    if (argument) {
        SetRequestText(app, app.CommandArgument);
        SetRequestResult(app, kRequestOk);
    } else {
        ShowRequester(app, kRequestMakeDir);
    }
    if (app.RequestResult == kRequestCancel || app.RequestResult == 0) return;
    std::string name = app.RequestText;
    if (!name.starts_with("\\") && name.find(":\\") == std::string::npos) name = JoinPath(Active(app).CurrentPath, name);
    name = ResolvePath(app, name);
    // The directory that holds the first of the new ones changes.
    std::string first = name;
    for (std::string parent = ParentPath(first); parent != first && !platform::PathExists(parent); parent = ParentPath(first))
        first = std::move(parent);
    if (!requesters::MakeSureDirectoryPathExists(JoinPath(name, "")) || !platform::IsDirectory(name)) {
        MessageBox(app, app.Language.Text(kTextFailedCreating) + ui::ControlPictures(name));
        return;
    }
    AnnounceFolderChange(app, ParentPath(first));
    if (!argument) ReReadCurrentWindow(app);
}

}  // namespace zarvik
