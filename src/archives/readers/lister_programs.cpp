#include "archives/readers/lister_programs.h"

#include <algorithm>

#include "app/app.h"
#include "archives/read_archive.h"
#include "archives/readers/registry.h"
#include "dirwindows/listing_access.h"
#include "platform/filesystem.h"
#include "platform/process.h"
#include "shared/companion/companion.h"
#include "shared/paths.h"
#include "shared/run_flags.h"
#include "shared/strings.h"
#include "shared/textfile.h"
#include "shared/window_services.h"
#include "ui/window_system.h"

namespace zarvik {

namespace {

constexpr std::string_view kDashes19 = "-------------------";
constexpr std::string_view kDashes79 =
    "-------------------------------------------------------------------------------";
constexpr std::string_view kListFileError = "Error opening output file ...";
// The JAR archiver's program; Debian has none, so a listing ends on the missing-program path.
constexpr std::string_view kJarProgram = "jar32";
constexpr std::string_view kJarListFile = "JARLT.TXT";

// 7-Zip writes its compressed size in columns 40 to 51; the packed column starts there, so
// that the last digit is not cut off.
constexpr ListerProfile kProfiles[] = {
    {.Type = "I5C", .ToolName = "i5comp", .Switches = "l", .ListFile = "i5list.txt", .NameStartColumn = 45,
     .SkipBlanks = true, .PackedColumn = 31, .PackedLength = 9, .SizeColumn = 16, .SizeLength = 9},
    {.Type = "I6C", .ToolName = "i6comp", .Switches = "l", .ListFile = "i6list.txt", .NameStartColumn = 49,
     .SkipBlanks = true, .PackedColumn = 33, .PackedLength = 11, .SizeColumn = 17, .SizeLength = 11},
    {.Type = "ADF", .ToolName = "unadf", .Switches = "-l -r", .ListFile = "adflist.txt", .HeaderText = "Volume :",
     .NameStartColumn = 32, .SkipBlanks = true, .PackedColumn = 1, .PackedLength = 9, .SizeColumn = 1,
     .SizeLength = 9},
    {.Type = "UHA", .ToolName = "uharc", .Switches = "l -d2 -y+", .ListFile = "uhalist.txt", .HeaderText = kDashes79,
     .LinesPerEntry = 2, .EndText = kDashes79, .NameStartColumn = 1, .PackedLine = 1, .PackedColumn = 1,
     .PackedLength = 10, .SizeLine = 1, .SizeColumn = 11, .SizeLength = 30},
    {.Type = "7Z", .ToolName = "7z", .Switches = "l ", .ListFile = "7zlist.txt", .HeaderText = kDashes19,
     .EndText = kDashes19, .NameStartColumn = 54, .PackedColumn = 40, .PackedLength = 12, .SizeColumn = 27,
     .SizeLength = 12},
};
constexpr int kProfileNumbers[] = {1, 3, 4, 5, 6};

// Mid$ of the line: from the 1-based column, `length` characters (-1 to the end).
std::string_view Mid(std::string_view line, int column, int length) {
    if (column < 1 || static_cast<size_t>(column) > line.size()) return {};
    const std::string_view rest = line.substr(static_cast<size_t>(column - 1));
    return length < 0 ? rest : rest.substr(0, std::min(rest.size(), static_cast<size_t>(length)));
}

std::string Trimmed(std::string_view s) { return std::string(TrimBlanks(s)); }

void StatusNow(App& app, const std::string& text) {
    app.Main->SetStatusText(text);
    if (app.Windows != nullptr) app.Windows->DoEvents();
}

// Adds the members, until the user cancels; returns the count.
int32_t AddMembers(App& app, std::vector<ListedMember> members) {
    int32_t count = 0;
    const MemberSink add = Adder(app, count);
    for (ListedMember& m : members)
        if (!add(std::move(m))) break;
    return count;
}

void FinishReader(App& app, int32_t count) {
    if (count > 0) SetDirType(app, app.ActiveSide, kDirTypeArchive);
    ActiveArchive(app).ArchiveLast = count - 1;
}

std::string HostOr(std::string_view windowsPath) {
    const auto host = platform::ToHostPath(windowsPath);
    return host ? *host : std::string(windowsPath);
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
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

// The list file of a lister: deleted (made writable first) before the listing and once it
// is read.
void RemoveListFile(const std::string& path) {
    platform::SetFileAttributes(path, platform::kAttrNormal);
    platform::DeleteFile(path);
}

}  // namespace

const ListerProfile* FindListerProfile(int profile) {
    for (size_t i = 0; i < std::size(kProfileNumbers); ++i)
        if (kProfileNumbers[i] == profile) return &kProfiles[i];
    return nullptr;
}

std::vector<ListedMember> ParseListerFile(std::string_view text, int profile) {
    std::vector<ListedMember> members;
    const ListerProfile* p = FindListerProfile(profile);
    if (p == nullptr) return members;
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
        if (profile == 1 && shift == 0 && (line.size() < 7 || line[6] <= '2')) shift = 2;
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
            m.Info = (profile == 1 || profile == 3) ? NumberText(NumberValue(Mid(line, column - 5, 5))) : std::string();
            if (profile == 4) m.Name = m.Name.substr(0, m.Name.find(','));
            if (profile == 6) {
                m.Name = Trimmed(m.Name);
                if (line.size() > 21 && (line[20] == 'D' || line[20] == 'd')) m.Name += '\\';
            }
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

std::vector<ListedMember> ParseJarListing(std::string_view text) {
    std::vector<ListedMember> members;
    std::string name, size;
    for (const std::string& line : SplitLines(text)) {
        if (line.starts_with("File=")) {
            name = std::string(line.substr(5));
        } else if (line.starts_with("  Size=")) {
            size = std::string(line.substr(7));
        } else if (line.starts_with("  Attributes=")) {
            // A value out of the attribute word's range ("3D20" reads as 3E20) marks no folder.
            const double attributes = NumberValue(line.substr(13));
            const bool folder = attributes >= 0 && attributes < 65536 && (static_cast<int>(attributes) & 0x10) != 0;
            ListedMember m;
            m.Name = ArchiveNameText(name + (folder ? "/" : ""));
            m.Size = NumberValue(size);
            m.Info = " ";
            m.NameLength = static_cast<int>(std::min<size_t>(m.Name.size(), 255));
            members.push_back(std::move(m));
        }
    }
    return members;
}

void ReadJarDirectory(App& app, std::string& fileName, const ArchiveFormat& /*reader*/, std::string_view /*type*/) {
    StartReader(app, "JAR");
    StatusNow(app, "JAR ...");
    const std::string listFile = JoinPath(app.Opt.TempDir, kJarListFile);
    RemoveListFile(listFile);
    const std::string archive = JoinPath(ActiveSideState(app).CurrentPath, fileName);
    std::string command = std::string(kJarProgram) + " lt " + platform::ShellQuote(HostOr(archive)) + " " +
                          platform::ShellQuote(HostOr(listFile));
    // A missing JAR archiver is reported by the program run itself.
    app.ExternalCommands->RunAndWait(command, kStyleMinimizedNoFocus);
    int32_t count = 0;
    const auto text = ReadWholeFile(listFile);
    // The list is read whole: its file has done its work.
    RemoveListFile(listFile);
    if (text && !IsSet(app.UserAbort)) count = AddMembers(app, ParseJarListing(DecodeAnsiOrUtf8(*text)));
    FinishReader(app, count);
}

void ReadArchiveViaTool(App& app, std::string& fileName, const ArchiveFormat& reader, std::string_view /*type*/) {
    const ListerProfile* p = FindListerProfile(reader.Profile);
    if (p == nullptr) return;
    ActiveArchive(app).ArchiveType = "Generic";
    StartReader(app, p->Type);
    SetBusyPointer(app, true);
    StatusNow(app, "Generic archive ... (" + std::string(p->Type) + ")");
    const std::string listFile = JoinPath(app.Opt.TempDir, p->ListFile);
    RemoveListFile(listFile);
    if (platform::File f; f.Open(listFile, platform::File::Mode::CreateAlways)) f.Close();
    const std::string archive = JoinPath(ActiveSideState(app).CurrentPath, fileName);

    // Every name is quoted for the shell; the lister gets no input, so that a password
    // question cannot hold the listing.
    std::string line = std::string(p->ToolName) + " " + std::string(p->Switches) + " " +
                       platform::ShellQuote(HostOr(archive)) + " >" + platform::ShellQuote(HostOr(listFile)) +
                       " </dev/null";
    const std::string batch = app.ExternalCommands->CreateTempBatchFile();
    const bool found = platform::FindProgram(p->ToolName).has_value();
    if (found && !batch.empty()) {
        app.ExternalCommands->WriteTempBatchFile(
            batch, {line, "attrib -h " + JoinPath(app.Opt.TempDir, batch + ".ind")});
        app.ExternalCommands->RunBatchFileAndWait(JoinPath(app.Opt.TempDir, batch + ".bat"), batch, kStyleNormalFocus);
        if (app.Windows != nullptr) app.Windows->DoEvents();
    }
    int32_t count = 0;
    const auto text = ReadWholeFile(listFile);
    RemoveListFile(listFile);
    if (!text || text->empty()) {
        SetBusyPointer(app, false);
        // A missing program is named, so that the empty listing has its reason.
        MessageBox(app, found ? std::string(kListFileError) : std::string(p->ToolName) + ": " + std::string(kListFileError));
    } else {
        count = AddMembers(app, ParseListerFile(*text, reader.Profile));
        // A lister that stopped early (a locked or damaged archive) says why in its last line.
        if (count == 0) {
            const std::vector<std::string> lines = SplitLines(*text);
            const auto last = std::find_if(lines.rbegin(), lines.rend(),
                                           [](const std::string& l) { return !Trimmed(l).empty(); });
            if (last != lines.rend()) app.Main->SetStatusText(std::string(p->Type) + ": " + Trimmed(*last));
        }
    }
    SetBusyPointer(app, false);
    FinishReader(app, count);
}

// The archives listed by a lister program and extracted by the archiver program.
constinit const ArchiveFormat kJarFormat{.Name = "JAR", .Types = {"JAR"}, .NameEndings = {".J"},
                                         .CompanionCodes = {6}, .DetectedExtension = ".J", .Read = ReadJarDirectory,
                                         .CopyOnto = CopyOntoListing::AddToArchive, .Rename = RenameRule::Refused};
constinit const ArchiveFormat kI5cFormat{.Name = "I5C", .Types = {"I5C"}, .CompanionCodes = {10},
                                         .Read = ReadArchiveViaTool, .Profile = 1,
                                         .Line = ProgramLine::EachMember};
constinit const ArchiveFormat kI6cFormat{.Name = "I6C", .Types = {"I6C"}, .CompanionCodes = {12},
                                         .Read = ReadArchiveViaTool, .Profile = 3,
                                         .Line = ProgramLine::EachMember};
constinit const ArchiveFormat kAdfFormat{.Name = "ADF", .Types = {"ADF"}, .Read = ReadArchiveViaTool, .Profile = 4,
                                         .Line = ProgramLine::EachMemberUnixPath};
constinit const ArchiveFormat kUhaFormat{.Name = "UHA", .Types = {"UHA"}, .CompanionCodes = {13},
                                         .Read = ReadArchiveViaTool, .Profile = 5};
constinit const ArchiveFormat k7zFormat{.Name = "7Z", .Types = {"7Z"}, .CompanionCodes = {16},
                                        .Read = ReadArchiveViaTool, .Profile = 6,
                                        .ModesByLibrary = companion::kArchive7z, .Line = ProgramLine::SharedByName};

}  // namespace zarvik
