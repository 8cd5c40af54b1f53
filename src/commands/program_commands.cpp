/*
 * Hands the active side's files and directory to outside programs, and fills, sorts and saves the
 * output list. The row table near the end ties the handlers to their commands, and
 * RegisterProgramCommands passes it to the registry. Paths go through HostArgument and configured
 * programs through HostProgram, so that the command text joined here is ready for the shell.
 * Handlers with an optional argument use CommandArgument only together with CommandHasArgument.
 * The two that read a file into the list stop early when UserAbort is set.
 */
#include "commands/program_commands.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "app/app.h"
#include "commands/batch_files.h"
#include "commands/dispatch_steps.h"
#include "dirwindows/listing_access.h"
#include "dirwindows/navigation.h"
#include "fileops/shell_commands.h"
#include "platform/environment.h"
#include "platform/filesystem.h"
#include "platform/process.h"
#include "shared/paths.h"
#include "shared/requester_api.h"
#include "shared/run_flags.h"
#include "shared/strings.h"
#include "shared/utf8_text.h"
#include "shared/line_reader.h"
#include "shared/marked_arguments.h"
#include "shared/textfile.h"
#include "shared/window_services.h"
#include "ui/window_system.h"

namespace zarvik {

namespace {

using G = CommandGuard;
using P = CommandProvider;

constexpr int kQuickViewLimit = 5000;
constexpr size_t kSortLimit = 30000;
constexpr int kCommandPathScanner = 4;

std::string Number(int64_t n) { return (n < 0 ? "" : " ") + std::to_string(n); }

// The configured program of the slot; empty when none is configured.
std::string ProgramCommand(App& app, int slot) {
    return HostProgram(app, app.Opt.CommandPaths[static_cast<size_t>(slot)]);
}

// The first selected file of the active side, unselected; -1 when there is none.
int32_t TakeFirstSelectedFile(App& app) {
    const int32_t first = FirstSelected(app, kTrue);
    if (first < 0) return -1;
    // Taking the mark off means that the next call moves on to the next selected file instead of
    // finding this one again.
    SetEntrySelected(app, app.ActiveSide, first, kFalse);
    MarkSelectionChanged(app);
    return first;
}

// The mode is the slot in CommandPaths, and only the first selected file is handled. With no
// program configured the desktop opens it; a path without a host form then ends the command
// without a message.
void ViewOrEditFile(App& app, int mode) {
    const int32_t first = TakeFirstSelectedFile(app);
    if (first < 0) return;
    const std::string file = JoinPath(Active(app).CurrentPath, EntryName(app, first));
    // Waiting is needed only in an archive view with KeepExtracted other than 1: the file is then
    // a temporary copy that has to last until the program has ended.
    const bool waits = IsArchiveView(app, app.ActiveSide) && app.Opt.KeepExtracted != 1;
    const std::string program = ProgramCommand(app, mode);
    if (program.empty()) {
        // None set: the desktop's program for the file, or a word that there is none.
        if (const auto host = platform::ToHostPath(file)) OpenWithDesktop(app, *host, waits);
        return;
    }
    std::string command = program + " " + HostArgument(file);
    if (!waits) {
        if (app.ExternalCommands->RunProgram(command, kStyleNormalFocus) != 0)
            MessageBox(app, app.Language.Text(6));
    } else {
        // The extracted copy goes as soon as the command returns.
        app.ExternalCommands->RunAndWait(command, kStyleNormalFocus);
    }
}

template <int Mode>
void ViewOrEditRow(App& app, int16_t /*index*/) {
    ViewOrEditFile(app, Mode);
}

// A configured scanner comes first, then clamscan if FindProgram finds it, else a message. The
// scanner gets the whole current directory, which is why its row needs no selection.
void VirusScan(App& app, int16_t /*index*/) {
    const std::string directory = HostArgument(Active(app).CurrentPath);
    std::string scanner = ProgramCommand(app, kCommandPathScanner);
    if (scanner.empty() && platform::FindProgram("clamscan")) scanner = "clamscan -r";
    if (scanner.empty()) {
        MessageBox(app, "No virus scanner is configured");
        return;
    }
    if (app.ExternalCommands->RunProgram(scanner + " " + directory, kStyleNormalFocus) != 0)
        MessageBox(app, app.Language.Text(6));
    ChangeDirectory(platform::ProgramDirectory());
}

// The line comes from the argument, or from the requester when there is none, and is written into
// a temporary batch file that first goes to the current directory.
void EnterCommandline(App& app, int16_t /*index*/) {
    std::string line;
    if (!app.CommandArgument.empty() && IsSet(app.CommandHasArgument)) {
        line = app.CommandArgument;
    } else {
        ShowRequester(app, 26);
        if (app.RequestResult != kRequestOk) return;
        line = app.RequestText;
    }
    const std::string& path = Active(app).CurrentPath;
    const std::string name = app.ExternalCommands->CreateTempBatchFile();
    if (name.empty()) return;
    // The paths go as arguments: as plain text a blank at the end of a name was cut off, and
    // the line ran in another directory.
    std::vector<std::string> lines{"echo off", path.substr(0, 1) + ":", "cd " + MarkArgument(path),
                                   RebuildCommandLine(line, path)};
    if (app.CmdLinePause == 1) lines.emplace_back("pause");
    // This line has to stay last: the marker un-hidden here signals the end of the batch to a
    // waiting program, so with a pause before it the wait lasts until the user has answered.
    lines.push_back("attrib -h " + MarkArgument(JoinPath(app.Opt.TempDir, name + ".ind")));
    if (!app.ExternalCommands->WriteTempBatchFile(name, lines)) {
        MessageBox(app, BatchNotWritten(app, name));
        return;
    }
    app.CommandWaits = app.CmdLineWait == 1 ? kTrue : kFalse;
    app.ExternalCommands->RunBatchFile(JoinPath(app.Opt.TempDir, name + ".bat"), name, kStyleNormalFocus);
}

void MessageCommand(App& app, int16_t /*index*/) {
    if (!IsSet(app.CommandHasArgument)) return;
    const std::string text = app.CommandArgument.empty() ? "Proceed or Cancel !" : app.CommandArgument;
    if (MessageBox(app, text, ui::mb::OKCancel) == ui::mb::Cancel) SetUserAbort(app, kTrue);
}

// With an argument the entry is found by name, without regard to case, and the selection stays as
// it is; without one the first selected entry is taken and unselected.
void SimulateDoubleClick(App& app, int16_t /*index*/) {
    SideState& side = Active(app);
    int32_t entry = -1;
    if (IsSet(app.CommandHasArgument)) {
        const std::string wanted = UpperCase(app.CommandArgument);
        for (int32_t i = 0; !IsSet(side.SideEmpty) && i <= side.LastEntry && entry < 0; ++i)
            if (UpperCase(side.DirEntries[static_cast<size_t>(i)].Name) == wanted) entry = i;
        if (entry < 0) return;
    } else {
        entry = FirstSelected(app, kFalse);
        if (entry < 0) return;
        SetEntrySelected(app, app.ActiveSide, entry, kFalse);
    }
    app.OpenedEntry = static_cast<int16_t>(entry);
    SetCommandBusy(app, kFalse);
    app.FileTypeAction = 0;
    app.Bank->OpenByFileType();
}

// ---- the output list

void ReviewList(App& app, int16_t /*index*/) { app.Main->ShowOutputList(app.Main->OutputListLines()); }

// Reads the file one line ahead and breaks each line to the list width. The list is shown empty
// first, and closing it during the reading ends the loop; the collected lines are put in at the
// end only if it is still open.
void QuickView(App& app, int16_t /*index*/) {
    const int32_t first = TakeFirstSelectedFile(app);
    if (first < 0) return;
    const std::string path = JoinPath(Active(app).CurrentPath, EntryName(app, first));
    if (FileExists(app, path) == 0) return;
    // The list stops within this many bytes of one line however it breaks (each list line
    // takes at most a list width of characters, each character at most four bytes): a
    // longer line is read in pieces, and a file without a break is not held whole.
    const size_t width = static_cast<size_t>(std::max(app.ListWidthChars, 2));
    LineReader reader(path, false, (kQuickViewLimit + 2) * 4 * width);
    if (!reader.IsOpen()) return;
    app.Main->ShowOutputList({});
    std::vector<std::string> list;
    // Grows by one for a line read and by one more for each piece cut off it in add, so the limit
    // holds for list entries rather than lines of the file.
    int32_t count = 0;
    const auto add = [&](const std::string& line) {
        AddWrappedTextToList(list, line, app.ListWidthChars, count, kQuickViewLimit);
    };
    std::optional<std::string> line = reader.Next();
    while (line) {
        ++count;
        if (count % 100 == 0) {
            app.Main->SetStatusText(Number(count) + " lines read...    ");
            if (app.Windows != nullptr) app.Windows->DoEvents();
        }
        add(*line);
        line = reader.Next();
        if (!line || reader.AtEnd() || IsSet(app.UserAbort) || count > kQuickViewLimit ||
            !app.Main->OutputListVisible())
            break;
    }
    // The line read ahead when the loop ended has not been added yet. If the limit is already
    // passed, it brings at most one more entry.
    if (line) add(*line);
    if (app.Main->OutputListVisible()) app.Main->ShowOutputList(list);
    app.Main->SetStatusText(Number(count) + " lines read ... " +
                            (count >= kQuickViewLimit || IsSet(app.UserAbort) ? " Aborted !         "
                                                                              : std::string(10, ' ')));
}

// The sorted list box compares without case.
bool ListOrder(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // The casts are needed because tolower is undefined for negative values other than EOF,
        // and bytes of UTF-8 text can be negative where char is signed.
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

// Shows a sorted copy in the output list; the file itself is only read. After an abort or past the
// limit the lines read so far are still sorted and shown.
void AsciiSort(App& app, int16_t /*index*/) {
    const int32_t first = FirstSelected(app, kTrue);
    if (first < 0) return;
    SetBusyPointer(app, true);
    LineReader reader(JoinPath(Active(app).CurrentPath, EntryName(app, first)));
    std::vector<std::string> sorted;
    while (auto line = reader.Next()) {
        sorted.push_back(std::move(*line));
        // The abort and limit tests run once per 100 lines, so the reading stops at 30,100 lines:
        // at 30,000 the limit is reached but not exceeded.
        if (sorted.size() % 100 != 0) continue;
        app.Main->SetStatusText(Number(reader.Position() / 128) + " lines done ...");
        if (app.Windows != nullptr) app.Windows->DoEvents();
        if (IsSet(app.UserAbort)) break;
        if (sorted.size() > kSortLimit) {
            app.Main->SetStatusText("More than 30000 lines ... aborted !");
            break;
        }
    }
    std::stable_sort(sorted.begin(), sorted.end(), ListOrder);
    app.Main->ShowOutputList(sorted);
    SetBusyPointer(app, false);
}

// "C:\a.txt" and "\\host\a.txt" count as full; "\a.txt" does not and is joined to the directory.
bool IsFullPath(std::string_view name) {
    return (name.size() >= 2 && name[1] == ':') || name.starts_with("\\\\");
}

void SaveOutputList(App& app, int16_t index) {
    const std::string directory = Active(app).CurrentPath;
    ChangeDirectory(directory);
    std::string name;
    const std::string* line0 = nullptr;
    const Options& opt = app.Opt;  // a look at the lines gives them no room
    if (index >= 0 && static_cast<size_t>(index) < opt.Buttons.size())
        line0 = &opt.Buttons[static_cast<size_t>(index)][static_cast<size_t>(app.ExecBank & 1)].Lines[0];
    // An argument wins over the button's first line. A set flag with an empty argument asks
    // through the dialog even if the button has a line.
    if (!app.CommandArgument.empty() && IsSet(app.CommandHasArgument)) {
        name = app.CommandArgument;
    } else if (line0 == nullptr || line0->empty() || IsSet(app.CommandHasArgument)) {
        if (app.Windows == nullptr) return;
        ui::FileDialogRequest request;
        request.Title = app.Language.Text(432);
        request.InitialDir = directory;
        request.FileName = "ListOut.txt";
        request.Filter = "All Files (*.*)|*.*";
        request.Save = true;
        name = app.Windows->FileDialog(app.MainForm, request).value_or("");
    } else {
        name = *line0;
    }
    if (name.empty()) return;
    const std::string path = IsFullPath(name) ? name : JoinPath(directory, name);
    if (app.FileOps->CheckOverwrite(path) != 0) return;
    SetBusyPointer(app, true);
    std::string text;
    for (const std::string& item : app.Main->OutputListLines()) text += item + "\r\n";
    platform::File file;
    if (file.Open(path, platform::File::Mode::CreateAlways)) file.Write(text.data(), text.size());
    file.Close();
    SetBusyPointer(app, false);
    CheckAndReRead(app, path);
}

// The argument has three fields with "*!*" between them: "1*!*run.log*!*done" adds the line "done"
// to run.log in the current directory, while a first field of "0" starts the file anew. With fewer
// than two separators nothing is written.
void InternalLoggg(App& app, int16_t /*index*/) {
    if (app.CommandArgument.empty() || !IsSet(app.CommandHasArgument)) return;
    constexpr std::string_view kSeparator = "*!*";
    const size_t first = app.CommandArgument.find(kSeparator);
    if (first == std::string::npos) return;
    SetRequestText(app, app.CommandArgument.substr(0, first));
    app.CommandArgument.erase(0, first + kSeparator.size());
    const size_t second = app.CommandArgument.find(kSeparator);
    if (second == std::string::npos) return;
    const std::string path = JoinPath(Active(app).CurrentPath, app.CommandArgument.substr(0, second));
    const std::string text = app.CommandArgument.substr(second + kSeparator.size()) + "\r\n";
    platform::File file;
    const bool anew = app.RequestText == "0";
    if (!file.Open(path, anew ? platform::File::Mode::CreateAlways : platform::File::Mode::OpenOrCreate)) return;
    // Opening an existing file keeps its text, so writing has to start at its end.
    if (!anew) file.Seek(file.Size());
    file.Write(text.data(), text.size());
}

// The number in ViewOrEditRow is the slot of the configured program, not the code of the row.
// Viewers work on extracted members, whereas the editing rows are kept out of archives by their
// guard.
constexpr std::array kProgramCommands = {
    CommandRow{.Code = 11, .Name = "*!ASCIIView", .ExtractsMembers = true, .Provider = P::Commands,
               .Handler = ViewOrEditRow<1>},
    CommandRow{.Code = 12, .Name = "*!ASCIIEdit", .Guard = G::NotInArchive, .Provider = P::Commands,
               .Handler = ViewOrEditRow<0>},
    CommandRow{.Code = 14, .Name = "*!HexView", .ExtractsMembers = true, .Provider = P::Commands,
               .Handler = ViewOrEditRow<3>},
    CommandRow{.Code = 15, .Name = "*!HexEdit", .Guard = G::NotInArchive, .Provider = P::Commands,
               .Handler = ViewOrEditRow<2>},
    CommandRow{.Code = 17, .Name = "*!VirusScan", .Guard = G::NotInArchive, .NeedsSelection = false,
               .Provider = P::Commands, .Handler = VirusScan},
    CommandRow{.Code = 37, .Name = "*!Review", .Provider = P::Commands, .Handler = ReviewList},
    CommandRow{.Code = 51, .Name = "*!SaveOutputList", .Provider = P::Commands, .Handler = SaveOutputList},
    CommandRow{.Code = 56, .Name = "*!ASCIISort", .ExtractsMembers = true, .Provider = P::Commands,
               .Handler = AsciiSort},
    CommandRow{.Code = 58, .Name = "*!QuickView", .ExtractsMembers = true, .Provider = P::Commands,
               .Handler = QuickView},
    CommandRow{.Code = 73, .Name = "*!EnterCommandline", .Guard = G::NotInArchive, .Provider = P::Commands,
               .Handler = EnterCommandline},
    CommandRow{.Code = 77, .Name = "*!Message", .Provider = P::Commands, .Handler = MessageCommand},
    CommandRow{.Code = 89, .Name = "*!SimulateDoubleClick", .Provider = P::Commands, .Handler = SimulateDoubleClick},
    CommandRow{.Code = 105, .Name = "*!Log", .Provider = P::Commands, .Handler = InternalLoggg},
};

}  // namespace

bool RegisterProgramCommands(CommandRegistry& rows) { return rows.Register(kProgramCommands); }

std::string HostArgument(std::string_view path) {
    const auto host = platform::ToHostPath(path);
    return platform::ShellQuote(host ? *host : std::string(path));
}

std::string HostProgram(App& app, std::string_view program) {
    // No program at all: an empty path would name the current directory on the host.
    if (TrimBlanks(program).empty()) return {};
    std::string resolved = ResolvePath(app, program);
    // Only a path that exists is quoted. A text such as "clamscan -r" must stay unquoted, or the
    // shell would look for one program of that whole name.
    if (const auto host = platform::ToHostPath(resolved); host && platform::PathExists(resolved))
        return platform::ShellQuote(*host);
    return resolved;
}

// With a width of 5, "abcdefgh" gives "abcd" and "efgh" and raises count by 1; "ab\ncd" gives "ab
// " and "cd". The last piece is left uncounted because QuickView counts the line itself.
void AddWrappedTextToList(std::vector<std::string>& list, std::string_view text, int32_t width, int32_t& count,
                          int32_t limit) {
    // A piece of one character less than the width, so a width below 2 would cut nothing off.
    const size_t w = static_cast<size_t>(std::max(width, 2));
    for (;;) {
        // Only the first w characters decide the piece: a look past them would go over the
        // rest of a long line once for every piece cut from it.
        const std::string_view head = text.substr(0, Utf8Prefix(text, w));
        const size_t lf = head.find('\n');
        if (lf == std::string_view::npos && head.size() == text.size()) break;
        if (lf != std::string_view::npos && lf > 0) {
            list.push_back(std::string(text.substr(0, lf)) + ' ');
            text.remove_prefix(lf + 1);
        } else {
            // At least one character is cut off, since w is 2 or more, so the loop moves on;
            // measuring in whole characters keeps a UTF-8 sequence in one piece.
            const size_t bytes = Utf8Prefix(text, w - 1);
            list.emplace_back(text.substr(0, bytes));
            text.remove_prefix(bytes);
        }
        ++count;
        if (count > limit) return;
    }
    list.emplace_back(text);
}

// In "C:\Work", "type !a.txt" becomes "type " and the quoted host path of "C:\Work\a.txt". Two
// blanks in a row give an empty word, so runs of blanks survive; a name after "!" ends at the
// first blank.
std::string RebuildCommandLine(std::string_view line, std::string_view directory) {
    std::string rebuilt;
    size_t start = 0;
    for (;;) {
        const size_t blank = line.find(' ', start);
        const std::string_view word = line.substr(start, blank == std::string_view::npos ? std::string_view::npos
                                                                                          : blank - start);
        rebuilt += word.starts_with('!') ? HostArgument(JoinPath(directory, word.substr(1))) : std::string(word);
        rebuilt += ' ';
        if (blank == std::string_view::npos) break;
        start = blank + 1;
    }
    return rebuilt;
}

}  // namespace zarvik
