#include "archives/requester_extract.h"

#include <optional>
#include <unordered_map>
#include <utility>

#include "app/app.h"
#include "archives/extract_members.h"
#include "archives/readers/lister_programs.h"
#include "archives/readers/registry.h"
#include "platform/extraction_target.h"
#include "platform/filesystem.h"
#include "platform/tree_walk.h"
#include "shared/companion/archive_extract.h"
#include "shared/marked_arguments.h"
#include "shared/paths.h"
#include "shared/window_services.h"

namespace zarvik {

namespace {

using Kind = platform::ExtractionTarget::Kind;

// What a run of its own left below its folder: the places (host names, "/" between
// folders) of its files, and how many other entries than folders it made besides.
class OwnRunWalk : public platform::TreeVisitor {
public:
    std::vector<std::string> Files;
    size_t Others = 0;

    platform::WalkStep Entered(const platform::WalkFolder& folder, std::vector<platform::WalkEntry>& entries) override {
        if (folder.Depth == 0) top_ = std::string(folder.Host);
        const std::string_view below = std::string_view(folder.Host).substr(std::min(top_.size(), folder.Host.size()));
        std::string prefix = std::string(below.starts_with('/') ? below.substr(1) : below);
        if (!prefix.empty()) prefix += '/';
        for (const platform::WalkEntry& e : entries) {
            if (e.IsDirectory && !e.Link) continue;
            if (e.Link || e.Special)
                ++Others;
            else
                Files.push_back(prefix + e.Host);
        }
        return platform::WalkStep::Below;
    }

private:
    std::string top_;
};

std::string MemberShown(const CheckedExtraction& run, const std::string& stored) {
    return JoinPath(run.Archive, SlashToBackslash(companion::StoredNameAsNamed(stored, true)));
}

// Whether a file of the destination may be replaced by the member that comes to `place`:
// what the user's switches say, or his answer to the "File exists" question.
bool MayReplace(App& app, platform::ExtractionTarget& target, const CheckedExtraction& run, const std::string& place,
                ExistingFiles& existing) {
    if (target.KindOf(place) == Kind::Missing) return true;
    if (existing != ExistingFiles::Ask) return existing == ExistingFiles::Replace;
    switch (ReplaceAnswer(app, JoinPath(run.Destination, SlashToBackslash(place)))) {
        case companion::kReplaceAll: existing = ExistingFiles::Replace; return true;
        case companion::kReplaceNone: existing = ExistingFiles::Keep; return false;
        case companion::kReplaceYes: return true;
        default: return false;
    }
}

}  // namespace

bool PrepareCheckedExtraction(const ArchiveFormat& format, const std::string& archive, const std::string& destination,
                              CheckedExtraction& run) {
    if (format.KeepOutSwitch.empty() || format.Lister == nullptr || format.Lister->StoredNames == nullptr) return false;
    std::vector<std::string> stored = format.Lister->StoredNames(archive);
    if (stored.empty()) return false;
    run = {};
    run.Archive = archive;
    run.Destination = destination;
    for (std::string& name : stored) {
        CheckedExtraction::Member member;
        member.Folder = name.ends_with('/');
        while (name.ends_with('/')) name.pop_back();
        member.Stored = std::move(name);
        // A name the program would write elsewhere than it says (or beside a member of the
        // name it is left with) comes out on its own.
        const bool changes = companion::NameMustChange(member.Stored, true) ||
                             companion::SafeMemberPath(member.Stored) != member.Stored;
        (changes ? run.Changed : run.Plain).push_back(std::move(member));
    }
    if (MakeStagingFolder(destination, run.Staging).empty()) return false;
    for (CheckedExtraction::Member& member : run.Changed) {
        if (member.Folder) continue;
        std::string own;
        if (MakeStagingFolder(destination, own).empty()) {
            DropCheckedExtraction(run);
            return false;
        }
        member.OwnFolder = std::move(own);
    }
    return true;
}

void AppendCheckedExtractionLines(const ArchiveFormat& format, const CheckedExtraction& run, const std::string& head,
                                  std::vector<std::string>& lines) {
    const std::string archive = MarkArgument(run.Archive);
    lines.push_back("cd " + MarkArgument(JoinPath(run.Destination, run.Staging)));
    std::string keptOut;
    for (const CheckedExtraction::Member& member : run.Changed)
        keptOut += " " + std::string(format.KeepOutSwitch) + MarkArgument(companion::StoredNameAsNamed(member.Stored, true));
    lines.push_back(head + (keptOut.empty() ? "" : " " + std::string(format.LiteralNamesSwitch) + keptOut) + " " + archive);
    for (const CheckedExtraction::Member& member : run.Changed) {
        if (member.OwnFolder.empty()) continue;
        lines.push_back("cd " + MarkArgument(JoinPath(run.Destination, member.OwnFolder)));
        lines.push_back(head + " " + std::string(format.LiteralNamesSwitch) + " -- " + archive + " " +
                        MarkArgument(companion::StoredNameAsNamed(member.Stored, true)));
    }
    // The jobs that follow work in the destination.
    lines.push_back("cd " + MarkArgument(run.Destination));
}

void FinishCheckedExtraction(App& app, const CheckedExtraction& run, CheckedExtractionReport& report) {
    {
        platform::ExtractionTarget target(run.Destination);
        // The places the plain members take, and the folders on their way.
        std::unordered_set<std::string> folders;
        struct Written {
            const CheckedExtraction::Member* Member;
            std::optional<platform::ExtractionTarget::FileIdentity> Identity;  // none for a link
            bool Carried = false;
        };
        std::unordered_map<std::string, Written> files;
        for (const CheckedExtraction::Member& member : run.Plain) {
            for (size_t slash = member.Stored.find('/'); slash != std::string::npos; slash = member.Stored.find('/', slash + 1))
                folders.insert(member.Stored.substr(0, slash));
            const std::string staged = run.Staging + "/" + member.Stored;
            const Kind kind = target.KindOf(staged);
            if (member.Folder) {
                if (kind == Kind::Directory)
                    folders.insert(member.Stored);
                else
                    report.NotWritten.push_back(MemberShown(run, member.Stored));
                continue;
            }
            // Two members the archive names alike came out as one file: the other is told.
            if (files.contains(member.Stored))
                report.TakenPlace.push_back(MemberShown(run, member.Stored));
            // What the program wrote is known before anything moves.
            else if (kind == Kind::File || kind == Kind::Link)
                files.emplace(member.Stored, Written{&member, target.IdentityAt(staged)});
            else
                report.NotWritten.push_back(MemberShown(run, member.Stored));
        }
        // The questions come before the move, which then takes what was answered.
        for (auto& [place, written] : files) {
            if (report.Written.contains(place))
                report.TakenPlace.push_back(MemberShown(run, written.Member->Stored));
            else
                written.Carried = MayReplace(app, target, run, place, report.Existing);
        }
        target.MoveTreeUp(run.Staging, [&](std::string_view path) {
            const std::string place(path);
            if (folders.contains(place)) return true;
            const auto at = files.find(place);
            return at != files.end() && at->second.Carried;
        });
        // Each file is where it was to go, as the program wrote it, or named.
        for (const auto& [place, written] : files) {
            if (!written.Carried) continue;
            const bool there = written.Identity ? target.IdentityAt(place) == written.Identity
                                                : target.KindOf(place) == Kind::Link;
            if (there)
                report.Written.insert(place);
            else
                report.NotWritten.push_back(MemberShown(run, written.Member->Stored));
        }
        for (const CheckedExtraction::Member& member : run.Changed) {
            const std::string place = companion::SafeMemberPath(member.Stored);
            if (member.Folder) {
                if (place.empty() || files.contains(place) || report.Written.contains(place) || !target.MakeDirectory(place))
                    report.NotWritten.push_back(MemberShown(run, member.Stored));
                continue;
            }
            OwnRunWalk walk;
            platform::TreeWalk(walk).Run({.Path = JoinPath(run.Destination, member.OwnFolder), .RefuseLink = true});
            if (walk.Files.size() != 1 || walk.Others != 0) {
                report.NotWritten.push_back(MemberShown(run, member.Stored));
                continue;
            }
            if (place.empty() || report.Written.contains(place)) {
                report.TakenPlace.push_back(MemberShown(run, member.Stored));
                continue;
            }
            if (!MayReplace(app, target, run, place, report.Existing)) continue;
            if (target.MoveFileWithin(member.OwnFolder + "/" + walk.Files.front(), place)) {
                report.Written.insert(place);
                report.Renamed.push_back(MemberShown(run, member.Stored) + " contained special chars ! Name will be " +
                                         JoinPath(run.Destination, SlashToBackslash(place)));
            } else {
                report.NotWritten.push_back(MemberShown(run, member.Stored));
            }
        }
    }
    DropCheckedExtraction(run);
}

void DropCheckedExtraction(const CheckedExtraction& run) {
    for (const CheckedExtraction::Member& member : run.Changed)
        if (!member.OwnFolder.empty()) platform::DeleteTree(JoinPath(run.Destination, member.OwnFolder));
    if (const std::string staging = JoinPath(run.Destination, run.Staging); !run.Staging.empty() && platform::PathExists(staging))
        platform::DeleteTree(staging);
}

void TellCheckedExtraction(App& app, const CheckedExtractionReport& report, std::string_view program, const BatchEnd& end) {
    if (report.Renamed.empty() && report.TakenPlace.empty() && report.NotWritten.empty() && !end.Failed()) return;
    std::string text;
    const auto section = [&](std::string head, const std::vector<std::string>& members) {
        if (members.empty()) return;
        AppendNamedMembers(app, head, members);
        text += (text.empty() ? "" : "\r") + head;
    };
    section(std::to_string(report.Renamed.size()) + " member(s) written under another name:", report.Renamed);
    section(std::to_string(report.TakenPlace.size()) +
                " member(s) not written: another member of this extraction came out under the same name:",
            report.TakenPlace);
    std::string notWritten(program);
    if (end.Failed()) notWritten += " ended with exit status " + std::to_string(end.ExitStatus.value_or(-1)) + " and";
    section(notWritten + " wrote no file for these members:", report.NotWritten);
    if (report.NotWritten.empty() && end.Failed())
        text += (text.empty() ? "" : "\r") + PrintedWithoutWindow(end, program);
    else if (const std::string printed = LastLinesWithoutWindow(end); !report.NotWritten.empty() && !printed.empty())
        text += "\r" + printed;
    MessageBox(app, text);
}

ExistingFiles ExistingFilesOf(std::string_view switches) {
    bool yes = false;
    std::optional<ExistingFiles> chosen;
    for (size_t at = 0; at < switches.size();) {
        const size_t blank = switches.find(' ', at);
        const std::string_view word = switches.substr(at, blank == std::string_view::npos ? std::string_view::npos : blank - at);
        at = blank == std::string_view::npos ? switches.size() : blank + 1;
        if (word == "-y") yes = true;
        if (word == "-aoa") chosen = ExistingFiles::Replace;
        else if (word == "-aos") chosen = ExistingFiles::Keep;
        else if (word.starts_with("-ao")) chosen = ExistingFiles::Ask;
    }
    return chosen.value_or(yes ? ExistingFiles::Replace : ExistingFiles::Ask);
}

}  // namespace zarvik
