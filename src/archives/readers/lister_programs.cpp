#include "archives/readers/lister_programs.h"

#include <algorithm>

#include "app/app.h"
#include "archives/read_archive.h"
#include "archives/readers/registry.h"
#include "dirwindows/listing_access.h"
#include "platform/filesystem.h"
#include "platform/process.h"
#include "shared/companion/archive_listing.h"
#include "shared/paths.h"
#include "shared/run_flags.h"
#include "shared/strings.h"
#include "shared/textfile.h"
#include "shared/window_services.h"
#include "ui/text_util.h"
#include "ui/window_system.h"

namespace zarvik {

namespace {

constexpr std::string_view kListFileError = "Error opening output file ...";
constexpr std::string_view kCouldNotList = "could not list it";

// Mid$ of the line: from the 1-based column, `length` characters (-1 to the end).
std::string_view Mid(std::string_view line, int column, int length) {
    if (column < 1 || static_cast<size_t>(column) > line.size()) return {};
    const std::string_view rest = line.substr(static_cast<size_t>(column - 1));
    return length < 0 ? rest : rest.substr(0, std::min(rest.size(), static_cast<size_t>(length)));
}

std::string Trimmed(std::string_view s) { return std::string(TrimBlanks(s)); }

// The lister names the archive by the host path it was given; the user knows it by the
// program's own path, which every other message gives.
std::string InProgramPaths(std::string text, std::string_view hostPath, std::string_view programPath) {
    if (hostPath.empty() || hostPath == programPath) return text;
    for (size_t at = text.find(hostPath); at != std::string::npos; at = text.find(hostPath, at + programPath.size()))
        text.replace(at, hostPath.size(), programPath);
    return text;
}

// " (exit status N)", or how else the lister ended, where it failed: it ran without a
// window, and nobody saw it end.
std::string ExitStatusNote(const platform::BoundedRun& run, platform::WorkBounds bounds) {
    if (run.Succeeded()) return {};
    if (run.End == platform::BoundedEnd::Exited) return " (exit status " + std::to_string(run.ExitStatus) + ")";
    return " (it " + platform::BoundedEndText(run, bounds) + ")";
}

// What a lister said when it failed: its last words on the listing and its error output, a
// screenful at most, after "<tool> <what>" and how it ended.
std::string ListerFailure(std::string_view tool, std::string_view what, const std::string& lastWords,
                          std::string_view errors, const platform::BoundedRun& run, platform::WorkBounds bounds) {
    constexpr size_t kMostLines = 8;
    std::vector<std::string> said;
    if (!lastWords.empty()) said.push_back(lastWords);
    for (const std::string& line : SplitLines(errors))
        if (const std::string text = Trimmed(line); !text.empty() && said.size() < kMostLines) said.push_back(text);
    std::string why = std::string(tool) + " " + std::string(what) + ExitStatusNote(run, bounds) + ":";
    for (const std::string& line : said) why += "\r" + line;
    return why;
}

// A name as a lister printed it that may stand for another the archive stores: a blank at
// either end (read as the columns' padding), a "_" or "?" (what 7-Zip prints for a newline,
// or for a character it cannot show), a "\" (read as a step between folders), a control
// character, bytes that are no UTF-8.
bool MayStandForAnother(std::string_view printed) {
    if (!printed.empty() && (printed.front() == ' ' || printed.back() == ' ')) return true;
    for (const char c : printed)
        if (c == '_' || c == '?' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
    return !IsValidUtf8(printed);
}

// The lister's arguments: the profile's switches split at blanks, then the archive.
std::vector<std::string> ListerArguments(const ListerProfile& p, const std::string& hostArchive) {
    std::vector<std::string> argv{std::string(p.ToolName)};
    for (size_t at = 0; at < p.Switches.size();) {
        const size_t end = std::min(p.Switches.find(' ', at), p.Switches.size());
        if (end > at) argv.emplace_back(p.Switches.substr(at, end - at));
        at = end + 1;
    }
    argv.push_back(hostArchive);
    return argv;
}

}  // namespace

const ListerProfile* FindListerProfile(int profile) {
    for (const ArchiveFormat* f : ArchiveFormats())
        if (f->Lister != nullptr && f->Lister->Number == profile) return f->Lister;
    return nullptr;
}

std::vector<ListedMember> ParseListerFile(std::string_view text, int profile) {
    const ListerProfile* p = FindListerProfile(profile);
    return p != nullptr ? ParseListerFile(text, *p) : std::vector<ListedMember>{};
}

std::vector<ListedMember> ParseListerFile(std::string_view text, const ListerProfile& profile,
                                          bool* mayStandForOthers) {
    std::vector<ListedMember> members;
    const ListerProfile* p = &profile;
    const std::vector<std::string> lines = SplitLines(text);
    size_t at = 0;
    if (!p->HeaderText.empty() || p->SkipCount > 0) {
        const std::string header = UpperCase(p->HeaderText);
        int skipped = 0;
        for (;;) {
            if (at >= lines.size()) return members;
            const std::string_view line = lines[at++];
            ++skipped;
            if (!header.empty() && UpperCase(line).starts_with(header)) break;
            if (p->SkipCount > 0 && skipped >= p->SkipCount) break;
        }
    }
    const std::string end = UpperCase(p->EndText);
    int shift = 0;
    int lineIndex = 0;
    ListedMember m;
    std::string packedText, sizeText;
    for (; at < lines.size(); ++at) {
        const std::string_view line = lines[at];
        if (!end.empty() && UpperCase(line).starts_with(end)) break;
        if (line.empty()) continue;
        if (p->ShiftsOnLowSeventh && shift == 0 && (line.size() < 7 || line[6] <= '2')) shift = 2;
        if (lineIndex == p->NameLine) {
            const int column = p->NameStartColumn + shift;
            // Too short to hold a name: no entry.
            if (p->NameLength < 0 && static_cast<int>(line.size()) < column - 10) {
                lineIndex = 0;
                continue;
            }
            int start = column;
            if (p->SkipBlanks)
                while (start < static_cast<int>(line.size()) && start > 2 && line[static_cast<size_t>(start - 2)] != ' ')
                    ++start;
            m.Name = std::string(Mid(line, start, p->NameLength));
            m.Info = p->NumberBeforeName ? NumberText(NumberValue(Mid(line, column - 5, 5))) : std::string();
            if (p->NameEnd != '\0') m.Name = m.Name.substr(0, m.Name.find(p->NameEnd));
            if (mayStandForOthers != nullptr && !*mayStandForOthers) *mayStandForOthers = MayStandForAnother(m.Name);
            if (p->TrimsName) m.Name = Trimmed(m.Name);
            if (const auto mark = static_cast<size_t>(p->FolderMarkColumn);
                mark > 0 && line.size() > mark && (line[mark - 1] == 'D' || line[mark - 1] == 'd'))
                m.Name += '\\';
        }
        if (lineIndex == p->PackedLine) packedText = std::string(Mid(line, p->PackedColumn + shift, p->PackedLength));
        if (lineIndex == p->SizeLine) sizeText = std::string(Mid(line, p->SizeColumn + shift, p->SizeLength));
        if (++lineIndex == p->LinesPerEntry) {
            m.Name = ArchiveNameText(m.Name);
            m.NameLength = static_cast<int>(std::min<size_t>(m.Name.size(), 255));
            m.Packed = NumberValue(packedText);
            m.Size = NumberValue(sizeText);
            members.push_back(std::move(m));
            m = ListedMember{};
            lineIndex = 0;
        }
    }
    return members;
}

void ReadArchiveViaTool(App& app, std::string& fileName, const ArchiveFormat& reader, std::string_view /*type*/) {
    const ListerProfile* p = reader.Lister;
    if (p == nullptr) return;
    ActiveArchive(app).ArchiveType = "Generic";
    StartReader(app, p->Type);
    SetBusyPointer(app, true);
    ShowListerStatus(app, "Generic archive ... (" + std::string(p->Type) + ")");
    const std::string archive = JoinPath(ActiveSideState(app).CurrentPath, fileName);
    const std::string hostArchive = HostPathOr(archive);

    // The lister reads outside input: it runs on its own, with no shell or batch around it,
    // held to the bounds of time and memory, and gets no input, so that a password question
    // cannot hold the listing.
    const platform::WorkBounds bounds = platform::OutsideInputBounds();
    const platform::BoundedRun run = platform::RunBoundedProgram(ListerArguments(*p, hostArchive), bounds);
    if (app.Windows != nullptr) app.Windows->DoEvents();
    int32_t count = 0;
    const std::string& text = run.Output;
    // What the lister says of a file it cannot list goes apart from its listing.
    const std::string errors = InProgramPaths(run.Errors, hostArchive, archive);
    const bool pastBound = run.End == platform::BoundedEnd::PastTime || run.End == platform::BoundedEnd::PastMemory;
    if (pastBound) {
        // What it printed before it was ended is not all the archive holds: nothing is listed.
        ActiveArchive(app).ReadFailure = std::string(p->ToolName) + " " + platform::BoundedEndText(run, bounds) +
                                         ": the archive is not listed.";
    } else if (text.empty()) {
        SetBusyPointer(app, false);
        // A missing program is named, so that the file left unread has its reason.
        const bool found = run.End != platform::BoundedEnd::NotStarted;
        std::string said = found ? std::string(kListFileError) : std::string(p->ToolName) + ": " + std::string(kListFileError);
        if (found && !run.Succeeded()) said += "\r" + ListerFailure(p->ToolName, kCouldNotList, {}, errors, run, bounds);
        ActiveArchive(app).ReadFailure = said;
    } else {
        bool mayStandForOthers = false;
        std::vector<ListedMember> members = ParseListerFile(text, *p, &mayStandForOthers);
        // The stored names are read only for an archive the lister took (one it refused is
        // never handed to the library at all), and only where a name it printed may stand for
        // another.
        if (p->StoredNames != nullptr && mayStandForOthers && !members.empty()) {
            const StoredNamesRead stored = p->StoredNames(archive);
            if (!stored.Failure.empty() || !TakeStoredNames(members, stored.Names))
                MessageBox(app, "The names of " + ui::ControlPictures(archive) + " are shown as " + std::string(p->ToolName) +
                                    " lists them: " +
                                    (stored.Failure.empty() ? "the names the archive stores do not pair with its listing."
                                                            : "the names the archive stores could not be read (" +
                                                                  stored.Failure + ")."));
        }
        count = AddListedMembers(app, std::move(members));
        // A lister that stopped early (a locked or damaged archive) says why in its last line
        // and on its error output.
        if (count == 0 && !IsSet(app.UserAbort)) {
            const std::vector<std::string> lines = SplitLines(text);
            const auto last = std::find_if(lines.rbegin(), lines.rend(),
                                           [](const std::string& l) { return !Trimmed(l).empty(); });
            const std::string lastWords =
                last != lines.rend() ? InProgramPaths(Trimmed(*last), hostArchive, archive) : std::string();
            const bool listed = !p->HeaderText.empty() && UpperCase(text).find(UpperCase(p->HeaderText)) != std::string::npos;
            if (!errors.empty() || (!p->HeaderText.empty() && !listed) || !run.Succeeded())
                ActiveArchive(app).ReadFailure = ListerFailure(p->ToolName, kCouldNotList, lastWords, errors, run, bounds);
            else if (!lastWords.empty())
                app.Main->SetStatusText(std::string(p->Type) + ": " + lastWords);
        } else if (!run.Succeeded()) {
            // What it listed may not be all the archive holds.
            MessageBox(app, ListerFailure(p->ToolName, "failed, the listing may be incomplete", {}, errors, run, bounds));
        }
    }
    SetBusyPointer(app, false);
    FinishListerReading(app, count);
}

namespace {

// The stored name as a lister prints it: what is left of it between blanks, a control
// character standing for the one character the lister puts in its place, "\\" read as "/".
bool PrintedAs(std::string_view listed, std::string_view stored) {
    listed = TrimBlanks(listed);
    stored = TrimBlanks(stored);
    if (listed.size() != stored.size()) return false;
    for (size_t i = 0; i < listed.size(); ++i) {
        const auto c = static_cast<unsigned char>(stored[i]);
        if (listed[i] != stored[i] && c >= 0x20 && c != 0x7F && !(listed[i] == '/' && c == '\\')) return false;
    }
    return true;
}

}  // namespace

bool TakeStoredNames(std::vector<ListedMember>& members, const std::vector<std::string>& stored) {
    if (stored.size() != members.size()) return false;
    const auto withoutSlash = [](std::string_view name) {
        while (name.ends_with('/')) name.remove_suffix(1);
        return name;
    };
    for (size_t i = 0; i < members.size(); ++i)
        if (!PrintedAs(withoutSlash(members[i].Name), withoutSlash(stored[i]))) return false;
    for (size_t i = 0; i < members.size(); ++i) {
        ListedMember& m = members[i];
        const bool folder = m.Name.ends_with('/');
        // Shown as every listing shows a name, its empty and "." steps left out.
        m.Name = ArchiveNameText(companion::MemberNameText(std::string(withoutSlash(stored[i])))) + (folder ? "/" : "");
        m.NameLength = static_cast<int>(std::min<size_t>(m.Name.size(), 255));
    }
    return true;
}

void ShowListerStatus(App& app, const std::string& text) {
    app.Main->SetStatusText(text);
    if (app.Windows != nullptr) app.Windows->DoEvents();
}

int32_t AddListedMembers(App& app, std::vector<ListedMember> members) {
    int32_t count = 0;
    const MemberSink add = Adder(app, count);
    for (ListedMember& m : members)
        if (!add(std::move(m))) break;
    return count;
}

void FinishListerReading(App& app, int32_t count) {
    if (count > 0) SetDirType(app, app.ActiveSide, kDirTypeArchive);
    ActiveArchive(app).ArchiveLast = count - 1;
}

std::string HostPathOr(std::string_view windowsPath) {
    const auto host = platform::ToHostPath(windowsPath);
    return host ? *host : std::string(windowsPath);
}

std::optional<std::string> ReadListFile(const std::string& path) {
    platform::File f;
    if (!f.Open(path, platform::File::Mode::Read)) return std::nullopt;
    std::string text;
    char buffer[65536];
    for (;;) {
        const int64_t n = f.Read(buffer, sizeof buffer);
        if (n <= 0) break;
        text.append(buffer, static_cast<size_t>(n));
    }
    return text;
}

void RemoveListFile(const std::string& path) {
    platform::SetFileAttributes(path, platform::kAttrNormal);
    platform::DeleteFile(path);
}


}  // namespace zarvik
