#include "archives/extract_members.h"

#include <algorithm>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "app/app.h"
#include "archives/archive_view.h"
#include "archives/archiver_lines.h"
#include "archives/container_extraction.h"
#include "archives/image_members.h"
#include "archives/byte_source.h"
#include "archives/readers/registry.h"
#include "archives/readers/d64.h"
#include "archives/readers/lister_programs.h"
#include "archives/readers/reader_support.h"
#include "dirwindows/listing_access.h"
#include "platform/extraction_target.h"
#include "platform/filesystem.h"
#include "shared/batch_end.h"
#include "shared/companion/archive_extract.h"
#include "shared/companion/archive_listing.h"
#include "shared/marked_arguments.h"
#include "shared/paths.h"
#include "shared/requester_api.h"
#include "shared/run_flags.h"
#include "shared/strings.h"
#include "shared/window_services.h"
#include "ui/text_util.h"
#include "ui/types.h"
#include "ui/window_system.h"

namespace zarvik {

namespace {

constexpr int kTextCrcError = 528;
constexpr int kTextExtractErrors = 529;
constexpr int kTextContinueOrIgnore = 530;
constexpr int16_t kRequestOverwrite = 3;

std::string ForwardSlashes(std::string text) {
    for (char& c : text)
        if (c == '\\') c = '/';
    return text;
}

// The listing's folder with "\" between folders and at its end; "" at the root.
std::string FolderPrefix(const ArchiveListing& v) {
    std::string folder = SlashToBackslash(v.ArchivePath);
    while (folder.ends_with('\\')) folder.pop_back();
    return folder.empty() ? folder : folder + "\\";
}

struct SelectedRow {
    std::string Name;
    bool IsDir = false;
};

std::vector<SelectedRow> SelectedRows(const App& app) {
    const SideState& s = app.Sides[static_cast<size_t>(app.ActiveSide)];
    std::vector<SelectedRow> rows;
    for (int32_t i = 0; i <= s.LastEntry && static_cast<size_t>(i) < s.DirEntries.size(); ++i) {
        const DirEntry& e = s.DirEntries[static_cast<size_t>(i)];
        if (IsSet(e.Selected)) rows.push_back({e.Name, e.IsDir != 0});
    }
    return rows;
}

// The members' places in the listing's archive: its file, then each member's path from the
// archive's root.
std::vector<std::string> PlacesInArchive(const App& app, const std::vector<std::string>& members) {
    const std::string& archive = app.ArchiveListings[static_cast<size_t>(app.ActiveSide)].ArchiveFile;
    std::vector<std::string> places;
    places.reserve(members.size());
    for (const std::string& member : members) places.push_back(archive + "\\" + SlashToBackslash(member));
    return places;
}

// Asks whether the command goes on after the errors the text tells of.
void AskToGoOn(App& app, std::string text) {
    text += "\r" + app.Language.Text(kTextContinueOrIgnore);
    const int answer = MessageBox(app, text, ui::mb::YesNoCancel);
    if (answer == ui::mb::Cancel) {
        // The user stops the command: nothing more is extracted, nor worked on.
        SetUserAbort(app, kTrue);
        SetCancelAll(app, kTrue);
    } else if (answer == ui::mb::No) {
        app.IgnoreArchiverErrors = kTrue;
    }
}

}  // namespace

int ReplaceAnswer(App& app, const std::string& destination) {
    SetRequestText(app, ui::ControlPictures(destination));
    ShowRequester(app, kRequestOverwrite);
    switch (app.RequestResult) {
        case kRequestAll: return companion::kReplaceAll;
        case kRequestNone:
        case kRequestCancel: return companion::kReplaceNone;
        case kRequestYes: return companion::kReplaceYes;
        default: return companion::kReplaceNo;
    }
}

namespace {

// The selected rows as members of the folder, each written below `destination`: a folder row
// brings everything below it.
std::vector<companion::ArchiverDllItem> SelectedItems(const App& app, const std::string& folder, const std::string& destination) {
    std::vector<companion::ArchiverDllItem> items;
    for (const SelectedRow& row : SelectedRows(app)) {
        companion::ArchiverDllItem item;
        item.MemberName = folder + row.Name + (row.IsDir ? "\\*.*" : "");
        item.DestinationPath = JoinPath(destination, row.Name) + (row.IsDir ? "\\" : "");
        items.push_back(std::move(item));
    }
    return items;
}

// The listing's members below the selected rows, counted, and where `paths` is given each
// one's path as the selection names members (`folder` in front, "/" between folders, no
// closing "/"): what the extraction must write or name.
size_t ChosenMembers(const App& app, const std::string& folder, std::vector<std::string>* paths,
                     std::vector<int32_t>* entries = nullptr) {
    const auto a = static_cast<size_t>(app.ActiveSide);
    const ArchiveListing& v = app.ArchiveListings[a];
    const std::vector<ArchiveEntry>& table = app.ArchiveEntries[a];
    const int32_t last = std::min<int32_t>(v.ArchiveLast, static_cast<int32_t>(table.size()) - 1);
    std::string shown = v.ArchivePath;
    if (!shown.empty() && !shown.ends_with('/')) shown += '/';
    // As the listing shows them: names that differ only in case are rows of their own, each
    // holding its own members; only a folder no member names as written is found without case.
    const bool asStored = FolderAsStored(table, last, shown);
    if (!asStored) shown = UpperCase(shown);
    const auto key = [asStored](const std::string& name) { return asStored ? name : UpperCase(name); };
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, bool, Hash, std::equal_to<>> rows;  // the name as matched: a folder
    for (const SelectedRow& row : SelectedRows(app)) rows.emplace(key(row.Name), row.IsDir);
    // Every row of the folder chosen, as most often: every member below it is, and no row
    // needs to be looked up.
    const SideState& s = app.Sides[a];
    int32_t shownRows = 0;
    for (int32_t i = 0; i <= s.LastEntry && static_cast<size_t>(i) < s.DirEntries.size(); ++i)
        shownRows += s.DirEntries[static_cast<size_t>(i)].Name != ".." ? 1 : 0;
    const bool wholeFolder = static_cast<size_t>(shownRows) == rows.size();
    const std::string prefix = ForwardSlashes(folder);
    size_t count = 0;
    for (int32_t i = 0; i <= last; ++i) {
        const ArchiveEntry& e = table[static_cast<size_t>(i)];
        const std::string& name = asStored ? e.Name : e.UpperName;
        if (name.size() <= shown.size() || !name.starts_with(shown)) continue;
        if (!wholeFolder) {
            const std::string_view rest = std::string_view(name).substr(shown.size());
            const size_t slash = rest.find('/');
            const auto row = rows.find(rest.substr(0, slash));
            // A file's row holds nothing below it.
            if (row == rows.end() || (!row->second && slash != std::string_view::npos && slash + 1 < rest.size())) continue;
        }
        ++count;
        if (entries != nullptr) entries->push_back(i);
        if (paths == nullptr) continue;
        std::string path = prefix + e.Name.substr(shown.size());
        while (path.ends_with('/')) path.pop_back();
        paths->push_back(std::move(path));
    }
    return count;
}

// Each file written under another name than its stored one is named with the name it got:
// below `root` in the user's folder, or by its place in the archive where the command goes on
// to copy it.
void ReportRenamed(App& app, const std::vector<companion::ExtractionResult::Renamed>& renamed, const std::string& root) {
    if (renamed.empty()) return;
    const std::string& archive = app.ArchiveListings[static_cast<size_t>(app.ActiveSide)].ArchiveFile;
    std::vector<std::string> lines;
    for (const companion::ExtractionResult::Renamed& r : renamed)
        lines.push_back(archive + "\\" + SlashToBackslash(r.Stored) + " contained special chars ! Name will be " + root +
                        SlashToBackslash(r.Written));
    std::string text = std::to_string(renamed.size()) + " member(s) written under another name:";
    AppendNamedMembers(app, text, lines);
    MessageBox(app, text);
}

// False when no library call extracts the type.
bool ExtractByLibrary(App& app, const std::string& type, const std::string& base, bool direct) {
    const ArchiveListing& v = app.ArchiveListings[static_cast<size_t>(app.ActiveSide)];
    const ArchiveFormat& format = FormatOf(type);
    const LibraryCall& call = format.Library;
    if (call.Code == 0) return false;
    const std::string folder = format.ExtractsFromRoot ? std::string() : FolderPrefix(v);
    const std::string destinationPrefix = direct ? std::string() : folder;
    companion::MemberExtraction request;
    request.Archive = v.ArchiveFile;
    request.Code = call.Code;
    request.CrcCode = call.CrcCode;
    request.Base = base;
    // Only ZIP asks before it replaces a file, and only in a directory the user sees.
    request.Overwrite = !(format.AsksBeforeReplace && direct);
    // Below a folder of the program's own, a member is named by its place in the archive.
    const std::string shownAs = direct ? std::string() : JoinPath(v.ArchiveFile, "");
    request.Replace = [&app, root = JoinPath(base, ""), shownAs](const std::string& destination) {
        const bool below = !shownAs.empty() && destination.starts_with(root);
        return ReplaceAnswer(app, below ? shownAs + destination.substr(root.size()) : destination);
    };
    request.Items = SelectedItems(app, folder, JoinPath(base, destinationPrefix));
    if (request.Items.empty()) return true;
    if (format.DataSound != nullptr && !format.DataSound(v.ArchiveFile)) {
        MessageBox(app, "The archive is damaged: its data cannot be read safely, nothing was extracted:\r" + ui::ControlPictures(v.ArchiveFile));
        return false;
    }
    if (format.NamesInDataOrder != nullptr) {
        MemberNames names = format.NamesInDataOrder(v.ArchiveFile);
        request.ListedNames = std::move(names.Listed);
        request.HeaderPlaces = std::move(names.HeaderPlaces);
    }
    request.DataChecked = format.LibraryChecksData;
    request.OwnerReadsBack = !direct;
    app.Main->SetStatusText(std::string(call.Status));
    if (app.Windows != nullptr) app.Windows->DoEvents();
    companion::ExtractionResult result = companion::ExtractMembers(request);
    for (const auto& [copy, mode] : result.OpenedModes) app.ExtractedMemberModes.insert_or_assign(copy, mode);
    if (!direct) app.ExtractedMemberFiles.emplace(result.WrittenFiles.begin(), result.WrittenFiles.end());
    // Every chosen member comes out or is named: those the extraction did not reach, or
    // found under another name, are looked for below the base.
    if (result.Written + result.Skipped + result.Failed.size() < ChosenMembers(app, folder, nullptr)) {
        std::vector<std::string> chosen;
        ChosenMembers(app, folder, &chosen);
        companion::NameMembersNotFound(request, chosen, result);
    }
    // Below a folder of the program's own the members' places follow the archive's folders
    // from its root; in the user's folder they start at the listing's folder.
    if (destinationPrefix.empty())
        for (std::string& member : result.Failed) member.insert(0, folder);
    ReportArchiverError(app, result.Code, result.Failed);
    ReportRenamed(app, result.RenamedFiles, direct ? JoinPath(base, "") : JoinPath(v.ArchiveFile, ""));
    return true;
}

}  // namespace

// A new folder below base for the archiver's output, so that what it writes is moved into
// place without following any link; "" when none could be made.
std::string MakeStagingFolder(const std::string& base, std::string& name) {
    for (int n = 1; n < 10000; ++n) {
        name = "ZRVS" + std::to_string(n);
        const std::string folder = JoinPath(base, name);
        if (platform::PathExists(folder)) continue;
        // Its owner's alone while the archiver fills it: it is removed, never given a mode.
        platform::DirectoryStamp made;
        if (platform::CreateDirectory(folder, made)) return folder;
    }
    return {};
}

namespace {

// The switches without a "-r" word: the members are named so that each brings itself and
// what lies below it, and a recursive name would also bring its namesakes from every folder.
std::string WithoutRecursion(const std::string& switches) {
    std::string out = " " + switches + " ";
    for (size_t at; (at = out.find(" -r ")) != std::string::npos;) out.erase(at, 3);
    return out.substr(1, out.size() - 2);
}

// A stored name as a batch line gives it to the archiver: the script writer takes a "\"
// for a step between folders, and gives the program's stand-in of it as a "\".
std::string StoredNameArgument(const std::string& stored) {
    return MarkArgument(companion::StoredNameAsNamed(stored, true));
}

// The archiver's switches that keep the members out of its run, their names taken as they
// stand. The name is a value of its own right after the switch's letters, so that the script
// writer never takes the switch for a name.
std::string KeepOutSwitches(const ArchiveFormat& format, const std::vector<std::string>& members) {
    std::string switches = " " + std::string(format.LiteralNamesSwitch) + " ";
    for (const std::string& member : members) switches += std::string(format.KeepOutSwitch) + StoredNameArgument(member) + " ";
    return switches;
}

// A chosen member whose stored name the program must change to write it below the folder:
// the archiver program would write it where it likes (`7z x` drops a ".." part, and so meets
// the member of the name it is left with), so it comes out in a run of its own.
struct ChangedMember {
    std::string Stored;   // as the archive holds it, given to the program
    std::string Listed;   // as the chosen paths name it
    bool Folder = false;
    bool Spelling = false;  // only an empty or "." part changes: it names the path it reaches
};

// The chosen members whose names must change, in the archive's order, where the format's
// program can keep members out of a run; `listed` keeps the others' paths. The stored names
// come from the format's reading of them (a "\" in a name, which the listing shows as a step
// between folders), each paired with the listing's member of its place in the archive; else
// from the listing.
std::vector<ChangedMember> SplitChangedMembers(const App& app, const ArchiveFormat& format, const std::string& folder,
                                               std::vector<std::string>& listed) {
    std::vector<int32_t> entries;
    std::vector<std::string> paths;
    ChosenMembers(app, folder, &paths, &entries);
    std::vector<ChangedMember> changed;
    if (format.KeepOutSwitch.empty()) {
        listed = std::move(paths);
        return changed;
    }
    const ArchiveListing& v = app.ArchiveListings[static_cast<size_t>(app.ActiveSide)];
    const std::vector<ArchiveEntry>& table = app.ArchiveEntries[static_cast<size_t>(app.ActiveSide)];
    std::vector<std::string> stored;
    if (format.Lister != nullptr && format.Lister->StoredNames != nullptr) {
        stored = format.Lister->StoredNames(v.ArchiveFile).Names;
        // The pass reads the members in the order the lister lists them, whatever each name
        // reads as in the listing's text ("d1//z.txt" may be printed "d1/z.txt"); one that
        // found another number of members pairs none of them for certain.
        if (static_cast<int32_t>(stored.size()) != v.ArchiveLast + 1 || stored.size() > table.size()) stored.clear();
    }
    for (size_t k = 0; k < entries.size(); ++k) {
        const auto i = static_cast<size_t>(entries[k]);
        const ArchiveEntry& e = table[i];
        std::string name = i < stored.size() ? stored[i] : e.Name;
        const bool isFolder = name.ends_with('/') || e.Name.ends_with('/');
        while (name.ends_with('/')) name.pop_back();
        const companion::NameChange change = companion::HowNameChanges(name, true);
        if (change == companion::NameChange::None) {
            listed.push_back(std::move(paths[k]));
            continue;
        }
        changed.push_back({std::move(name), std::move(paths[k]), isFolder, change == companion::NameChange::Spelling});
    }
    return changed;
}

// What an archiver program wrote below `staging`, held against the chosen members (places
// below it, "/" between folders).
struct StagedMembers {
    std::vector<std::string> NotWritten;        // chosen, and not there
    std::unordered_set<std::string> Chosen;     // every place a chosen member or its folder takes
};
StagedMembers CompareStaged(const App& app, const std::string& folder, const std::string& staging,
                            const std::vector<std::string>& chosen) {
    companion::MemberExtraction written;
    written.Base = staging;
    written.Items = SelectedItems(app, folder, JoinPath(staging, folder));
    companion::ExtractionResult result;
    companion::NameMembersNotFound(written, chosen, result);
    return {std::move(result.Failed), companion::ChosenPlaces(written, chosen)};
}

// The members the archiver program left out, by their places in the archive, and what it
// printed last where no window showed it; then those this program kept from landing on another
// member's file, with that reason; nothing when every chosen member was written and the
// archiver did not fail.
void ReportNotExtracted(App& app, std::string_view program, const BatchEnd& end, const std::vector<std::string>& members,
                        const std::vector<std::string>& keptApart) {
    if ((members.empty() && keptApart.empty() && !end.Failed()) || IsSet(app.IgnoreArchiverErrors)) return;
    const std::string errors = app.Language.Text(kTextExtractErrors);
    // Its first line: the program's own status follows with what it printed.
    std::string text = errors.substr(0, errors.find('\r'));
    if (members.empty()) {
        if (end.Failed() || keptApart.empty()) text += "\r" + PrintedWithoutWindow(end, program);
    } else {
        // Its exit status is told where it says something: a program that ended without an
        // error has still left them out.
        text += "\r" + std::string(program);
        if (end.Failed()) text += " ended with exit status " + std::to_string(end.ExitStatus.value_or(-1)) + " and";
        text += " wrote no file for these members:";
        AppendNamedMembers(app, text, PlacesInArchive(app, members));
        if (const std::string printed = LastLinesWithoutWindow(end); !printed.empty()) text += "\r" + printed;
    }
    if (!keptApart.empty()) {
        text += "\rLeft out, as the name each is left with is another member's, whose file it would replace:";
        AppendNamedMembers(app, text, PlacesInArchive(app, keptApart));
    }
    AskToGoOn(app, text);
}

// False when the batch could not be made or run. Not `direct`: the members are read back from
// base by the command, and what the program wrote there is opened to its owner as the
// library road leaves it.
bool ExtractByProgram(App& app, const std::string& type, const std::string& base, bool direct) {
    // Without a program the line would begin with the archive's own name, which the shell
    // would then run.
    if (ArchiverProgram(app, type, true).empty()) {
        // A type taken from the name's last three characters may hold its dot already.
        MessageBox(app, "No program is known that extracts ." + (type.starts_with('.') ? type.substr(1) : type) + " archives:\r" +
                            ui::ControlPictures(app.ArchiveListings[static_cast<size_t>(app.ActiveSide)].ArchiveFile));
        return false;
    }
    const ArchiveFormat& format = FormatOf(type);
    const ArchiveListing& v = app.ArchiveListings[static_cast<size_t>(app.ActiveSide)];
    const std::string folder = format.ExtractsFromRoot ? std::string() : FolderPrefix(v);
    std::vector<std::string> listed;
    const std::vector<ChangedMember> changed = SplitChangedMembers(app, format, folder, listed);
    std::string stagingName;
    const std::string staging = MakeStagingFolder(base, stagingName);
    const std::string batch = app.ExternalCommands->CreateTempBatchFile();
    // A folder of its own for each changed file, made beside the first.
    std::vector<std::string> ownFolders;
    bool made = !staging.empty() && !batch.empty();
    for (const ChangedMember& member : changed) {
        if (!made) break;
        std::string name;
        if (!member.Folder) made = !MakeStagingFolder(base, name).empty();
        ownFolders.push_back(member.Folder ? std::string() : name);
    }
    const auto removeStagings = [&] {
        for (const std::string& name : ownFolders)
            if (!name.empty()) platform::DeleteTree(JoinPath(base, name));
    };
    if (!made) {
        if (!staging.empty()) platform::DeleteTree(staging);
        removeStagings();
        return false;
    }
    std::vector<std::string> keptOut;
    for (const ChangedMember& member : changed) keptOut.push_back(member.Stored);
    std::vector<std::string> lines = ArchiverBatchLines(app, type, staging, keptOut);
    const std::string head = ProgramWord(ArchiverProgram(app, type, true)) + WithoutRecursion(ArchiverSwitches(app, type)) +
                             " " + std::string(format.LiteralNamesSwitch) + " -- " + MarkArgument(v.ArchiveFile) + " ";
    for (size_t k = 0; k < changed.size(); ++k) {
        if (ownFolders[k].empty()) continue;
        lines.push_back("cd " + MarkArgument(JoinPath(base, ownFolders[k])));
        lines.push_back(head + StoredNameArgument(changed[k].Stored));
    }
    lines.push_back("attrib -h " + JoinPath(app.Opt.TempDir, batch + ".ind"));
    app.ExternalCommands->WriteTempBatchFile(batch, lines);
    const BatchEnd end = app.ExternalCommands->RunBatchFileFollowed(JoinPath(app.Opt.TempDir, batch + ".bat"), batch,
                                                                    kStyleNormalFocus, BatchFor::OwnWork);
    // What the program wrote, taken as it stands before anything of it moves: only these
    // files and links are copied on, and a changed name's run gives its one file.
    platform::WrittenEntries wrote = direct ? platform::WrittenEntries() : platform::EntriesBelow(staging);
    std::vector<std::optional<platform::WrittenEntry>> ownFiles(changed.size());
    for (size_t k = 0; k < changed.size(); ++k) {
        if (ownFolders[k].empty()) continue;
        platform::WrittenEntries own = platform::EntriesBelow(JoinPath(base, ownFolders[k]));
        // Anything beside the one file is not the archiver's alone: nothing of it is taken.
        if (own.size() != 1 || !own.begin()->second.Taken.Known()) continue;
        ownFiles[k] = own.begin()->second;
        wrote.insert(*own.begin());
    }
    // Before it joins what lay below the base already. Only the chosen members go there:
    // whatever else the program made (files of its own, members nobody chose) goes with the
    // staging folder.
    StagedMembers staged = CompareStaged(app, folder, staging, listed);
    std::vector<companion::ExtractionResult::Renamed> renamed;
    // Changed names this program left out, as their place is another member's: the archiver
    // wrote them.
    std::vector<std::string> keptApart;
    {
        platform::ExtractionTarget target(base);
        target.MoveTreeUp(stagingName, [&staged](std::string_view path) { return staged.Chosen.contains(std::string(path)); });
        // Each changed name goes to the place it is left with while no other member of the
        // run wrote there or takes it; else it is named as not written. A name changed in its
        // spelling alone names that place: the member there is replaced only as the user
        // answers, as the library road asks about a name stored twice.
        const std::unordered_set<std::string> notWritten(staged.NotWritten.begin(), staged.NotWritten.end());
        std::unordered_set<std::string> taken;
        int answered = 0;  // "All" or "None" holds for the rest
        for (size_t k = 0; k < changed.size(); ++k) {
            const ChangedMember& member = changed[k];
            const std::string place = companion::SafeMemberPath(member.Listed);
            const bool held = taken.contains(place) || (staged.Chosen.contains(place) && !notWritten.contains(place));
            const std::string named = companion::StoredNameAsNamed(member.Stored, true);
            if (place.empty() || (held && !member.Spelling)) {
                keptApart.push_back(named);
                continue;
            }
            if (member.Folder) {
                // Folders of one path are one folder, as every archiver merges them.
                if (!target.MakeDirectory(place)) staged.NotWritten.push_back(named);
                continue;
            }
            if (!ownFiles[k]) {
                staged.NotWritten.push_back(named);
                continue;
            }
            if (held && target.KindOf(place) != platform::ExtractionTarget::Kind::Missing) {
                if (answered == 0) {
                    const int answer = ReplaceAnswer(app, direct ? JoinPath(base, SlashToBackslash(place))
                                                                 : JoinPath(v.ArchiveFile, SlashToBackslash(place)));
                    if (answer == companion::kReplaceAll || answer == companion::kReplaceNone) answered = answer;
                    if (answer != companion::kReplaceAll && answer != companion::kReplaceYes) continue;
                } else if (answered == companion::kReplaceNone) {
                    continue;
                }
                // What the earlier changed name wrote there is gone: no longer told as written.
                std::erase_if(renamed, [&place](const companion::ExtractionResult::Renamed& r) { return r.Written == place; });
            }
            if (target.MoveFileWithin(ownFolders[k] + "/" + ownFiles[k]->Place, place)) {
                taken.insert(place);
                renamed.push_back({named, place});
            } else {
                staged.NotWritten.push_back(named);
            }
        }
    }
    removeStagings();
    // The archiver may have made what it wrote wider than the archive says: never more than
    // the archive's modes allow, as on the library road.
    if (format.ModesByLibrary != 0) {
        companion::MemberExtraction modes;
        modes.Archive = v.ArchiveFile;
        modes.Code = format.ModesByLibrary;
        modes.Base = base;
        modes.Items = SelectedItems(app, folder, JoinPath(base, folder));
        companion::NarrowToArchiveModes(modes);
    }
    if (!direct) {
        platform::WrittenEntries now;
        for (const auto& [copy, mode] : platform::OpenTreeToOwner(base, &now)) app.ExtractedMemberModes.insert_or_assign(copy, mode);
        // What stands there now is copied on only where it is what the archiver wrote: the
        // same entry, its bytes as they were; its change time is the program's own since (a
        // move, a mode given).
        auto& kept = app.ExtractedMemberFiles.emplace();
        for (const auto& [id, entry] : now) {
            const auto written = wrote.find(id);
            if (written != wrote.end() && platform::StillTheOne(entry.Taken, written->second.Taken, false, entry.Taken.ChangedNs))
                kept.insert(id);
        }
    }
    ReportNotExtracted(app, ProgramWord(ArchiverProgram(app, type, true)), end, staged.NotWritten, keptApart);
    ReportRenamed(app, renamed, direct ? JoinPath(base, "") : JoinPath(v.ArchiveFile, ""));
    return end.Ran;
}

}  // namespace

bool UseArchiverDll(App& app, std::string& type) {
    type = UpperCase(type);
    const LibraryCall& r = FormatOf(type).Library;
    if (r.Letter < 0) return false;
    const std::string& letters = app.ArchiverDllState;
    const char letter = static_cast<size_t>(r.Letter) < letters.size() ? letters[static_cast<size_t>(r.Letter)] : 'A';
    const bool present = r.PresentUnlessA ? letter != 'A' : letter == 'B';
    return present && (r.ForbidBox < 0 || !app.ConfigEditor->ForbidDllTicked(r.ForbidBox));
}

void ReportArchiverError(App& app, int32_t code, const std::vector<std::string>& members) {
    if (code == 0 || IsSet(app.IgnoreArchiverErrors)) return;
    const ArchiveListing& v = app.ArchiveListings[static_cast<size_t>(app.ActiveSide)];
    std::string text = code == FormatOf(UpperCase(v.ArchiveType)).ArchiverCrcCode
                           ? app.Language.Text(kTextCrcError) + v.ArchiveFile
                           : app.Language.Text(kTextExtractErrors) + NumberText(static_cast<int64_t>(code));
    AppendNamedMembers(app, text, PlacesInArchive(app, members));
    AskToGoOn(app, text);
}

void AppendNamedMembers(App& app, std::string& text, const std::vector<std::string>& members) {
    constexpr size_t kShownMembers = 10;
    for (size_t i = 0; i < members.size() && i < kShownMembers; ++i) text += "\r  " + ui::ControlPictures(members[i]);
    if (members.size() <= kShownMembers) return;
    text += "\r  ... " + std::to_string(members.size() - kShownMembers) + " more: the output list names all " +
            std::to_string(members.size());
    std::vector<std::string> lines = app.Main->OutputListLines();
    lines.push_back(text.substr(0, text.find('\r')));
    for (const std::string& member : members) lines.push_back("  " + ui::ControlPictures(member));
    app.Main->ShowOutputList(lines, true);
}

void ForgetArchiverErrorAnswer(App& app) { app.IgnoreArchiverErrors = kFalse; }

std::vector<std::string> ArchiverBatchLines(App& app, const std::string& type, const std::string& folder,
                                            const std::vector<std::string>& keptOut) {
    const ArchiveListing& v = app.ArchiveListings[static_cast<size_t>(app.ActiveSide)];
    std::vector<std::string> lines = {"echo off", UpperCase(folder.substr(0, 1)) + ":", "cd " + MarkArgument(folder)};
    const std::string program = ProgramWord(ArchiverProgram(app, type, true));
    const ArchiveFormat& format = FormatOf(type);
    const ProgramLine shape = format.Line;
    std::string switches = shape == ProgramLine::SharedByName ? WithoutRecursion(ArchiverSwitches(app, type))
                                                              : ArchiverSwitches(app, type);
    if (!keptOut.empty() && !format.KeepOutSwitch.empty()) switches += KeepOutSwitches(format, keptOut);
    CommandLineBuilder line;
    // Every name is a value of its own for the shell, blanks and all: no quotes are needed.
    // Where the archiver knows "--", the members follow it: a member whose name begins with
    // "-" is then given as it is stored, which "./" in front would no longer match.
    const std::string endOfSwitches =
        shape != ProgramLine::SharedByName ? "" : switches.ends_with(' ') ? "-- " : " -- ";
    line.Start(shape == ProgramLine::EachMemberToFolder ? program + " " + MarkArgument(v.ArchiveFile) + " "
                           : program + switches + endOfSwitches + MarkArgument(v.ArchiveFile) + " ");
    const std::string prefix = format.ExtractsFromRoot ? std::string() : FolderPrefix(v);
    const bool ownLines = shape != ProgramLine::Shared && shape != ProgramLine::SharedByName;
    bool any = false;
    for (const SelectedRow& row : SelectedRows(app)) {
        std::string member = prefix + row.Name;
        // A name that climbs out of its folder or names a drive is given to no archiver.
        if (companion::SafeMemberPath(member) != ForwardSlashes(member)) continue;
        if (shape == ProgramLine::EachMemberUnixPath)
            member = ForwardSlashes(member);
        else if (row.IsDir && shape != ProgramLine::SharedByName)
            member += "\\*.*";
        any = true;
        line.BatchLineFull = false;
        line.AppendCommandLine(MarkArgument(member));
        if (ownLines) {
            if (shape == ProgramLine::EachMemberToFolder)
                line.BatchLine += MarkArgument(folder) + switches;
            else if (shape == ProgramLine::EachMemberUnixPath)
                line.BatchLine += "-d " + MarkArgument(folder);
            lines.push_back(line.BatchLine);
            line.Start(line.BatchLinePrefix);
        } else if (line.BatchLineFull) {
            // A line of the head alone would extract the whole archive.
            if (line.BatchLine != line.BatchLinePrefix) lines.push_back(line.BatchLine);
            line.BatchLine = line.BatchLineNext;
        }
    }
    if (any && !ownLines) lines.push_back(line.BatchLine);
    return lines;
}

namespace {

// The rows of which nothing came out lose their selection: the report named them, and the
// command that works on the copies would look for them by the temporary folder's path. False
// when no selected row is left.
bool KeepRowsExtracted(App& app) {
    const int a = app.ActiveSide;
    const SideState& s = app.Sides[static_cast<size_t>(a)];
    bool kept = false;
    bool changed = false;
    for (int32_t i = 0; i <= s.LastEntry && static_cast<size_t>(i) < s.DirEntries.size(); ++i) {
        const DirEntry& e = s.DirEntries[static_cast<size_t>(i)];
        if (!IsSet(e.Selected)) continue;
        // Under its own name: a member whose name differs only in case is another one, and
        // the copy would take its bytes.
        if (platform::GetFileInfoAsWritten(JoinPath(s.CurrentPath, e.Name))) {
            kept = true;
            continue;
        }
        SetEntrySelected(app, a, i, kFalse);
        changed = true;
    }
    if (changed) MarkSelectionChanged(app);
    return kept;
}

// Extracts by the route of the listing's type: false when nothing could be extracted.
bool ExtractByType(App& app, const std::string& base, bool direct) {
    const ArchiveListing& v = app.ArchiveListings[static_cast<size_t>(app.ActiveSide)];
    std::string type = v.ArchiveType;
    const bool library = UseArchiverDll(app, type);
    const ExtractionRoad road = FormatOf(type).Road;
    if (road == ExtractionRoad::DiskImage) {
        // The programs that could not be written are named; the command goes on with the rest.
        const std::vector<std::string> notWritten = ExtractFromD64(app);
        ReportArchiverError(app, notWritten.empty() ? 0 : companion::kExtractWriteFailed, notWritten);
        return true;
    }
    if (road == ExtractionRoad::Container) {
        ExtractContainerEntries(app, false);
        return true;
    }
    if (road == ExtractionRoad::DiscImage) {
        // The members come out of the image itself, as a copy out of its listing does, and as
        // that one its run starts without an earlier cancel.
        SetCancelAll(app, kFalse);
        std::optional<std::vector<CopyListEntry>> members = CollectImageSelection(app, base, false);
        if (!members || members->empty()) return false;
        const OperationOutcome outcome =
            app.FileOps->RunOperation({.CopyCommand = "ISOCopy", .RunningCopyList = std::move(*members)});
        if (outcome.Cancelled) return false;
        // No report of the operation shows here: what it did not write (a link in the
        // destination in its way, a write that failed) is named by its place in the image.
        const std::string root = JoinPath(base, "");
        std::vector<std::string> notWritten;
        for (const CopyListEntry& e : outcome.Entries)
            if (e.State != 0 && e.Target.starts_with(root)) notWritten.push_back(FolderPrefix(v) + e.Target.substr(root.size()));
        ReportArchiverError(app, notWritten.empty() ? 0 : companion::kExtractWriteFailed, notWritten);
        return true;
    }
    SetBusyPointer(app, true);
    // A format the library alone extracts has no letter of its own.
    const bool onlyLibrary = FormatOf(type).Library.Letter < 0 && FormatOf(type).Road == ExtractionRoad::Library;
    const bool extracted = library || onlyLibrary ? ExtractByLibrary(app, type, base, direct)
                                                  : ExtractByProgram(app, type, base, direct);
    std::string folder = FolderPrefix(v);
    if (!folder.empty()) folder.pop_back();
    SetCurrentPath(app, app.ActiveSide, folder.empty() ? base : JoinPath(base, folder));
    app.Main->SetStatusText("");
    SetBusyPointer(app, false);
    return extracted && (direct || KeepRowsExtracted(app));
}

// Rows whose names would lead out of a folder (".." and the like) lose their selection: no
// command may work on them as paths. A name that holds a control character, a newline or a
// blank at either end is a name like any other here. False when no selected row is left.
bool LeaveOutUnsafeRows(App& app) {
    const int a = app.ActiveSide;
    const SideState& s = app.Sides[static_cast<size_t>(a)];
    const std::string folder = FolderPrefix(app.ArchiveListings[static_cast<size_t>(a)]);
    std::vector<std::string> leadingOut;
    int32_t kept = 0;
    for (int32_t i = 0; i <= s.LastEntry && static_cast<size_t>(i) < s.DirEntries.size(); ++i) {
        const DirEntry& e = s.DirEntries[static_cast<size_t>(i)];
        if (!IsSet(e.Selected)) continue;
        const std::string member = ForwardSlashes(folder + e.Name);
        if (companion::SafeMemberPath(member) == member) {
            ++kept;
            continue;
        }
        SetEntrySelected(app, a, i, kFalse);
        leadingOut.push_back(member);
    }
    if (leadingOut.empty()) return kept > 0;
    MarkSelectionChanged(app);
    std::string text = std::to_string(leadingOut.size()) + " member(s) whose names lead out of their folder left out:";
    AppendNamedMembers(app, text, PlacesInArchive(app, leadingOut));
    MessageBox(app, text);
    return kept > 0;
}

// The view of an archive without members, or of a file entered although it is none, holds
// one blank entry: no member that any road could extract.
bool ListsNoMember(const App& app) {
    const auto a = static_cast<size_t>(app.ActiveSide);
    const int32_t last = app.ArchiveListings[a].ArchiveLast;
    const std::vector<ArchiveEntry>& entries = app.ArchiveEntries[a];
    return last < 0 || (last == 0 && !entries.empty() && entries.front().Name.empty());
}

}  // namespace

bool ExtractSelectedFromArchive(App& app, const std::string& base, bool direct) {
    const int a = app.ActiveSide;
    const std::string before = app.Sides[static_cast<size_t>(a)].CurrentPath;
    if (ListsNoMember(app)) {
        MessageBox(app, "The archive has no members: there is nothing to extract from it:\r" +
                            ui::ControlPictures(app.ArchiveListings[static_cast<size_t>(a)].ArchiveFile));
        return false;
    }
    if (!LeaveOutUnsafeRows(app)) return false;
    // The modes of an earlier command's extracted copies, which are gone or kept as they are.
    app.ExtractedMemberModes.clear();
    app.ExtractedMemberFiles.reset();
    SetCurrentPath(app, a, base);
    // "Cancel" to an error report: the command does not go on with what came out.
    const bool extracted = ExtractByType(app, base, direct) && !IsSet(app.UserAbort);
    // Nothing to work on: the side keeps showing the listing's path.
    if (!extracted) SetCurrentPath(app, a, before);
    return extracted;
}

}  // namespace zarvik
