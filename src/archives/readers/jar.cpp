#include "archives/readers/jar.h"

#include <algorithm>

#include "app/app.h"
#include "archives/readers/lister_programs.h"
#include "archives/readers/reader_support.h"
#include "archives/readers/registry.h"
#include "platform/process.h"
#include "shared/paths.h"
#include "shared/run_flags.h"
#include "shared/strings.h"
#include "shared/textfile.h"

namespace zarvik {

namespace {

// The JAR archiver's program; Debian has none, so a listing ends on the missing-program path.
constexpr std::string_view kJarProgram = "jar32";
constexpr std::string_view kJarListFile = "JARLT.TXT";

}  // namespace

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
    ShowListerStatus(app, "JAR ...");
    const std::string listFile = JoinPath(app.Opt.TempDir, kJarListFile);
    RemoveListFile(listFile);
    const std::string archive = JoinPath(ActiveSideState(app).CurrentPath, fileName);
    std::string command = std::string(kJarProgram) + " lt " + platform::ShellQuote(HostPathOr(archive)) + " " +
                          platform::ShellQuote(HostPathOr(listFile));
    // A missing JAR archiver is reported by the program run itself.
    app.ExternalCommands->RunAndWait(command, kStyleMinimizedNoFocus);
    int32_t count = 0;
    const auto text = ReadListFile(listFile);
    // The list is read whole: its file has done its work.
    RemoveListFile(listFile);
    if (text && !IsSet(app.UserAbort)) count = AddListedMembers(app, ParseJarListing(DecodeAnsiOrUtf8(*text)));
    // Without its list the file was not read: it is not entered.
    if (!text && !IsSet(app.UserAbort)) ActiveArchive(app).ReadFailure = std::string(kJarProgram) + " wrote no listing of it.";
    FinishListerReading(app, count);
}

// Listed by the JAR archiver and extracted by it.
constinit const ArchiveFormat kJarFormat{.Name = "JAR", .Types = {"JAR"}, .NameEndings = {".J"},
                                         .CompanionCodes = {6}, .DetectedExtension = ".J", .Read = ReadJarDirectory,
                                         .CopyOnto = CopyOntoListing::AddToArchive, .Rename = RenameRule::Refused};

}  // namespace zarvik
