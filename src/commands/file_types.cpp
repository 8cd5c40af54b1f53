#include "commands/file_types.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "app/app.h"
#include "archives/archive_view.h"
#include "archives/read_archive.h"
#include "archives/readers/registry.h"
#include "commands/command_table.h"
#include "commands/dispatch_steps.h"
#include "commands/dispatcher.h"
#include "commands/program_commands.h"
#include "dirwindows/buffer_ring.h"
#include "dirwindows/listing_access.h"
#include "dirwindows/navigation.h"
#include "platform/environment.h"
#include "platform/filesystem.h"
#include "platform/process.h"
#include "shared/companion/companion.h"
#include "shared/option_changes.h"
#include "shared/paths.h"
#include "shared/requester_api.h"
#include "shared/strings.h"
#include "shared/window_services.h"

namespace zarvik {

namespace {

constexpr int kLanguageCannotStart = 6;
constexpr int kLanguageNotInArchives = 73;
constexpr int16_t kRequestArguments = 10;

int TypeCount(const App& app) {
    return std::clamp<int>(app.Opt.FileTypeCount, 0, static_cast<int>(app.Opt.FileTypes.size()));
}

const std::string& ActionOf(const App& app, int type, int kind) {
    static const std::string kNone;
    if (type < 0 || type >= TypeCount(app) || kind < 0 || kind >= kClickKinds) return kNone;
    return app.Opt.FileTypes[static_cast<size_t>(type)].Actions[static_cast<size_t>(kind)];
}

// The action of the matched type for the click kind of the open.
const std::string& MatchedAction(const App& app) {
    return ActionOf(app, app.MatchedFileType, app.FileTypeAction);
}

// The matched type starts the program of the open's click kind itself, not through the
// shell's "Open".
bool StartsDirectly(const App& app) {
    const int type = app.MatchedFileType;
    const int kind = app.FileTypeAction;
    if (type < 0 || type >= TypeCount(app) || kind < 0 || kind >= kClickKinds) return false;
    return app.Opt.FileTypes[static_cast<size_t>(type)].UseOptions[static_cast<size_t>(kind)] == 1;
}

// A hexadecimal number of a signature; what does not read as one counts as 0, and one past
// 64 bits as none.
std::optional<uint64_t> HexValue(std::string_view text) { return companion::CConvertToDez(text); }

// Each "offset-value," pair of the signature against the file's bytes. A byte past the
// end of the file, or one that cannot be read, is a difference.
bool SignatureMatches(std::string_view directory, std::string_view name, std::string_view pairs) {
    const std::string path = JoinPath(directory, name);
    const auto info = platform::GetFileInfo(path);
    if (!info || (info->Attributes & platform::kAttrDirectory)) return false;
    platform::File file;
    if (!file.Open(path, platform::File::Mode::Read)) return false;
    size_t at = 0;
    for (;;) {
        const size_t dash = pairs.find('-', at);
        if (dash == std::string_view::npos) break;
        const size_t comma = pairs.find(',', dash + 1);
        if (comma == std::string_view::npos) break;
        const std::optional<uint64_t> offset = HexValue(pairs.substr(at, dash - at));
        const std::optional<uint64_t> value = HexValue(pairs.substr(dash + 1, comma - dash - 1));
        // An offset no file reaches is past the end of this one.
        unsigned char byte = 0;
        if (!offset || !value || *offset > static_cast<uint64_t>(INT64_MAX) ||
            !file.Seek(static_cast<int64_t>(*offset)) || file.Read(&byte, 1) != 1 || byte != (*value & 0xFF))
            return false;
        at = comma + 1;
    }
    return true;
}

void UnselectOpenedEntry(App& app) {
    SetEntrySelected(app, app.ActiveSide, app.OpenedEntry, kFalse);
    MarkSelectionChanged(app);
}

// "." and the type name of an archive recognised by the file's contents; "" for none.
std::string DetectedExtension(App& app, const std::string& name) {
    if (app.Opt.ArchiveAutoCheck != 1) return {};
    const int16_t code = app.Companion->testArchive(JoinPath(Active(app).CurrentPath, name));
    if (code < 1) return {};
    const std::string type = ArchiveTypeName(code);
    if (type.empty()) return {};
    const std::string_view own = FormatOf(type).DetectedExtension;
    return own.empty() ? "." + type : std::string(own);
}

// A batch file of the shell's "Open": here a shell script, run by the command interpreter.
bool IsBatchFile(std::string_view path) {
    const std::string upper = UpperCase(path);
    return upper.ends_with(".BAT") || upper.ends_with(".CMD") || upper.ends_with(".SH");
}

// The shell's "Open" of a file as a command line: a program runs with the arguments, a
// batch file runs in the command interpreter with them, and any other file goes to the
// program the desktop opens it with (`xdg-open`), which takes no arguments, as the shell's
// "Open" passes them to programs only. A name without a folder is a program on the search
// path. "" when there is nothing to open.
std::string ShellOpenCommand(std::string_view file, std::string_view arguments) {
    std::string command;
    if (file.find_first_of("\\/:") == std::string_view::npos) {
        if (file.empty() || !platform::FindProgram(file)) return {};
        command = platform::ShellQuote(file);
    } else {
        const auto host = platform::ToHostPath(file);
        if (!host || !platform::PathExists(file)) return {};
        if (platform::FindProgram(*host))
            command = platform::ShellQuote(*host);
        else if (IsBatchFile(*host) && !platform::IsDirectory(file))
            command = platform::ShellQuote(platform::GetEnv("COMSPEC").value_or("/bin/sh")) + " " +
                      platform::ShellQuote(*host);
        else
            return "xdg-open " + platform::ShellQuote(*host);
    }
    if (!arguments.empty()) command += " " + std::string(arguments);
    return command;
}

void StartOrComplain(App& app, const std::string& command) {
    if (command.empty() || app.ExternalCommands->RunProgram(command, kStyleNormalFocus) != 0)
        MessageBox(app, app.Language.Text(kLanguageCannotStart));
}

}  // namespace

bool FileTypeMatches(const App& app, int type, std::string_view name, std::string_view directory,
                     int16_t noContentCheck) {
    if (type < 0 || type >= TypeCount(app)) return false;
    const std::string pattern = UpperCase(app.Opt.FileTypes[static_cast<size_t>(type)].Pattern);
    if (name.size() >= pattern.size() && UpperCase(name.substr(name.size() - pattern.size())) == pattern)
        return true;
    if (!pattern.starts_with('#') || Active(app).DirType == kDirTypeArchive || noContentCheck != 0) return false;
    return SignatureMatches(directory, name, std::string_view(pattern).substr(1));
}

std::string DefaultTypeCommand(App& app, int16_t isDirectory, int kind) {
    std::string action;
    for (int t = 0; t < TypeCount(app); ++t) {
        const std::string pattern = UpperCase(app.Opt.FileTypes[static_cast<size_t>(t)].Pattern);
        const std::string& candidate = ActionOf(app, t, kind);
        if (candidate.empty()) continue;
        if ((pattern == "*!F" && !IsSet(isDirectory)) || (pattern == "*!D" && IsSet(isDirectory))) {
            app.MatchedFileType = static_cast<int16_t>(t);
            action = candidate;
        }
    }
    return action;
}

void SetOpenedEntry(App& app, int32_t entry) { app.OpenedEntry = static_cast<int16_t>(entry); }

void SetFileTypeAction(App& app, int16_t kind) { app.FileTypeAction = kind; }

void OpenByFileType(App& app) {
    SideState& s = Active(app);
    const int kind = app.FileTypeAction;
    const std::string name = EntryName(app, app.OpenedEntry);
    const bool opened = app.OpenedEntry >= 0 && static_cast<size_t>(app.OpenedEntry) < s.DirEntries.size();
    const int16_t isDirectory = opened ? s.DirEntries[static_cast<size_t>(app.OpenedEntry)].IsDir : kFalse;
    app.FileTypeCommandIsInternal = kFalse;
    app.MatchedFileType = -1;

    if (!IsSet(isDirectory)) {
        const std::string detected = DetectedExtension(app, name);
        // The last matching name type wins; a matching signature wins at once.
        for (int t = 0; t < TypeCount(app); ++t) {
            if (ActionOf(app, t, kind).empty() || !FileTypeMatches(app, t, name, s.CurrentPath, kFalse)) continue;
            app.MatchedFileType = static_cast<int16_t>(t);
            if (app.Opt.FileTypes[static_cast<size_t>(t)].Caption.starts_with('#')) break;
        }
        for (int t = 0; app.MatchedFileType < 0 && !detected.empty() && t < TypeCount(app); ++t)
            if (!ActionOf(app, t, kind).empty() && FileTypeMatches(app, t, detected, s.CurrentPath, kTrue))
                app.MatchedFileType = static_cast<int16_t>(t);
    }
    if (app.MatchedFileType < 0) DefaultTypeCommand(app, isDirectory, kind);

    const std::string action = MatchedAction(app);
    if (action.starts_with("*!") || action.starts_with('#')) app.FileTypeCommandIsInternal = kTrue;
    const bool archiveView = s.DirType == kDirTypeArchive;

    if (app.MatchedFileType < 0) {
        if (archiveView) {
            UnselectOpenedEntry(app);
        } else {
            ExecuteCommand(app, kFileTypeActionCode, 0);
        }
        app.MatchedFileType = -1;
        return;
    }
    const std::string upper = UpperCase(action);
    if (archiveView && (upper == "<EXECUTABLE>" || upper == "<FCD1.0 IMAGE>" || upper == "<ISO9660 IMAGE>")) {
        UnselectOpenedEntry(app);
        MessageBox(app, app.Language.Text(kLanguageNotInArchives));
        app.MatchedFileType = -1;
        return;
    }
    if (upper == "<DIRECT ARCHIVE>") {
        const int side = app.ActiveSide;
        if (s.DirType == kDirTypeDirectory) {
            app.Archives->CallArchiveNestingStack(side, 4, "", "", "", "");
        } else if (archiveView) {
            const ArchiveListing& v = app.ArchiveListings[static_cast<size_t>(side)];
            // Leaving the inner archive deletes its copy, whose path must therefore stay
            // inside the temporary directory.
            if (IsUnsafeMemberName(v.ArchivePath.empty() ? name : v.ArchivePath + "/" + name)) {
                UnselectOpenedEntry(app);
                app.Main->SetStatusText("\"" + name + "\" leads out of the archive's folders and is not opened");
                app.MatchedFileType = -1;
                return;
            }
            const std::string extracted = SlashToBackslash(JoinPath(JoinPath(app.Opt.TempDir, v.ArchivePath), name));
            app.Archives->CallArchiveNestingStack(side, 1, "", "", "", "");
            app.Archives->CallArchiveNestingStack(side, 2, extracted, v.ArchiveFile, v.ArchivePath, v.ArchiveType);
        }
    }
    if (IsSet(app.FileTypeCommandIsInternal))
        RunInternalFileTypeCommand(app);
    else
        ExecuteCommand(app, kFileTypeActionCode, 0);
    app.MatchedFileType = -1;
}

void RunInternalFileTypeCommand(App& app) {
    const std::string action = MatchedAction(app);
    const int side = app.ActiveSide;
    const SideState& before = Active(app);
    const std::string path = before.CurrentPath;
    const std::string archivePath = app.ArchiveListings[static_cast<size_t>(side)].ArchivePath;
    const int16_t dirType = before.DirType;

    std::vector<std::string> selected;
    {
        const SideState& s = Active(app);
        for (int32_t i = 0; !IsSet(s.SideEmpty) && i <= s.LastEntry && static_cast<size_t>(i) < s.DirEntries.size(); ++i) {
            if (!IsSet(s.DirEntries[static_cast<size_t>(i)].Selected)) continue;
            selected.push_back(EntryName(app, i));
            SetEntrySelected(app, side, i, kFalse);
        }
        MarkSelectionChanged(app);
        SetEntrySelected(app, side, app.OpenedEntry, kTrue);
    }

    if (action.starts_with('#')) {
        const double v = NumberValue(action.substr(1));
        const double whole = std::floor(v);
        app.ExecBank = static_cast<int16_t>(std::lround((v - whole) * 2));
        const auto& buttons = app.Opt.Buttons;
        if (whole >= 0 && whole < static_cast<double>(buttons.size()) && app.ExecBank >= 0 && app.ExecBank <= 1) {
            const auto button = static_cast<int16_t>(whole);
            ExecuteCommand(app, buttons[static_cast<size_t>(button)][static_cast<size_t>(app.ExecBank)].Command, button);
        }
    } else {
        ExecuteInternalCommand(app, action);
    }

    const SideState& s = app.Sides[static_cast<size_t>(side)];
    const ArchiveListing& v = app.ArchiveListings[static_cast<size_t>(side)];
    const bool samePlace = s.DirType == dirType &&
                           (dirType == kDirTypeArchive ? v.ArchivePath == archivePath : s.CurrentPath == path);
    if (samePlace && !IsSet(s.SideEmpty)) {
        const auto last = std::min<int32_t>(s.LastEntry, static_cast<int32_t>(s.DirEntries.size()) - 1);
        SetEntriesSelected(app, side, 0, last, kFalse);
        int32_t from = 0;
        for (const std::string& name : selected) {
            for (int32_t i = from; i <= last; ++i) {
                if (EntryName(app, i) != name) continue;
                SetEntrySelected(app, side, i, kTrue);
                from = i;
                break;
            }
        }
    }
    UnselectOpenedEntry(app);
}

void RunFileTypeProgram(App& app, int16_t /*index*/) {
    if (app.MatchedFileType < 0) return;
    const std::string longName = EntryName(app, app.OpenedEntry);
    const int16_t dosNames = app.Opt.UseDOS83Names;
    UseShortNames(app.Opt, 1);
    const std::string shortName = app.ExternalCommands->ShortPath(EntryName(app, app.OpenedEntry));
    UseShortNames(app.Opt, dosNames);

    const std::string action = MatchedAction(app);
    if (Active(app).DirType != kDirTypeArchive || action.starts_with('<') || app.Opt.KeepExtracted == 1) {
        RunFileTypeAction(app, longName, shortName);
        if (app.RequestText == "Add" || app.RequestText == "Extract") ReReadOtherWindow(app);
        return;
    }
    // The member is an extracted copy that goes when the command ends: wait for the program.
    std::string command = HostProgram(app, action) + " " +
                          HostArgument(app.ExternalCommands->ShortPath(JoinPath(Active(app).CurrentPath, longName)));
    app.ExternalCommands->RunAndWait(command, kStyleNormalFocus);
}

void RunFileTypeAction(App& app, const std::string& longName, const std::string& /*shortName*/) {
    ClearRequestText(app);
    SideState& s = Active(app);
    const std::string action = MatchedAction(app);
    const std::string upper = UpperCase(action);
    const std::string full = JoinPath(s.CurrentPath, longName);

    if (upper == "<EXECUTABLE>") {
        ShowRequester(app, kRequestArguments);
        if (app.RequestResult == kRequestOk) {
            ChangeDirectory(s.CurrentPath);
            // The arguments are the user's own command-line text.
            StartOrComplain(app, ShellOpenCommand(ResolvePath(app, full), app.RequestText));
        }
    } else if (upper == "<CPBACKUP DIR>") {
        app.Tools->ShowCPBackupDirectory(full);
    } else if (upper == "<ISO9660 IMAGE>" || upper == "<FCD1.0 IMAGE>" || upper == "<DIRECT ARCHIVE>" ||
               upper == "<GENERIC ARCHIVE>") {
        StoreDirBuffer(app);
        SetDirType(app, app.ActiveSide, kDirTypeDirectory);
        std::string file = longName;
        app.Archives->ReadArchive(file);
        // The caption shows the name the user opened, not its generated short form.
        SetArchiveFile(app, app.ActiveSide, app.ExternalCommands->ShortPath(JoinPath(s.CurrentPath, longName)));
        if (s.DirType == kDirTypeArchive)
            app.Archives->DisplayArchiveInWindow("");
        else
            DirBufferChange(app);
    } else {
        // However it is given, the name reaches the program as one argument of its own.
        const std::string argument = HostArgument(action.size() > 4 ? full : app.ExternalCommands->ShortPath(full));
        ChangeDirectory(s.CurrentPath);
        // Started directly the action is a command line (a program and its options); the
        // shell's "Open" takes it as the name of one file.
        StartOrComplain(app, StartsDirectly(app) ? HostProgram(app, action) + " " + argument
                                                 : ShellOpenCommand(ResolvePath(app, action), argument));
    }
    ChangeDirectory(platform::ProgramDirectory());
}

}  // namespace zarvik
