#include "archives/requester_extract.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>

#include "app/app.h"
#include "archives/extract_members.h"
#include "archives/readers/lister_programs.h"
#include "archives/readers/registry.h"
#include "platform/archive_library.h"
#include "platform/extraction_target.h"
#include "platform/filesystem.h"
#include "platform/tree_walk.h"
#include "shared/companion/archive_extract.h"
#include "shared/companion/archive_listing.h"
#include "shared/companion/arj_headers.h"
#include "shared/marked_arguments.h"
#include "shared/paths.h"
#include "shared/strings.h"
#include "shared/textfile.h"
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

// The name as a batch or a report gives it changes: the program writes it elsewhere than it
// says, or beside a member of the name it is left with.
bool NameChanges(const std::string& stored) {
    return companion::NameMustChange(stored, true) || companion::SafeMemberPath(stored) != stored;
}

// What an archiver wrote below the run's folder: each file's place (host names, "/" between
// folders), its length and whether it is a link.
class StagedWalk : public platform::TreeVisitor {
public:
    struct File {
        uint64_t Size = 0;
        bool Link = false;
    };
    std::map<std::string, File> Files;

    platform::WalkStep Entered(const platform::WalkFolder& folder, std::vector<platform::WalkEntry>& entries) override {
        if (folder.Depth == 0) top_ = std::string(folder.Host);
        const std::string_view below = std::string_view(folder.Host).substr(std::min(top_.size(), folder.Host.size()));
        std::string prefix = std::string(below.starts_with('/') ? below.substr(1) : below);
        if (!prefix.empty()) prefix += '/';
        for (const platform::WalkEntry& e : entries)
            if (!e.Special && (e.Link || !e.IsDirectory)) Files[prefix + e.Host] = {e.Size, e.Link};
        return platform::WalkStep::Below;
    }

private:
    std::string top_;
};

// The steps of a name between "/"s without empty and "." ones; `climbs`: ".." steps are
// dropped too; `afterClimb`: only the steps after the last "..".
std::string NamedSteps(std::string_view name, bool climbs, bool afterClimb) {
    std::vector<std::string_view> steps;
    for (size_t start = 0; start <= name.size();) {
        size_t stop = name.find('/', start);
        if (stop == std::string_view::npos) stop = name.size();
        const std::string_view step = name.substr(start, stop - start);
        start = stop + 1;
        if (afterClimb && step == "..") steps.clear();
        else if (!step.empty() && step != "." && !(climbs && step == "..")) steps.push_back(step);
    }
    std::string out;
    for (std::string_view step : steps) out += (out.empty() ? "" : "/") + std::string(step);
    return out;
}

// Where an archiver may have written a member below its folder, each with whether the file
// system alone decides it (the name holds no ".." and no "\"). Archivers differ in the rest:
// `tar` and `bsdtar` refuse a ".." name, `unzip` and `7z` drop its ".." steps, older tars
// keep what follows the last ".."; a "\" stays in the name, or is a step between folders.
std::vector<std::pair<std::string, bool>> Landings(const std::string& stored) {
    std::vector<std::pair<std::string, bool>> out;
    const auto add = [&out](std::string place, bool certain) {
        if (place.empty() || place.starts_with("../") || place == ".." || place.find("/../") != std::string::npos ||
            place.ends_with("/.."))
            return;
        for (const auto& [known, sure] : out)
            if (known == place) return;
        out.emplace_back(std::move(place), certain);
    };
    std::string slashes = stored;
    std::replace(slashes.begin(), slashes.end(), '\\', '/');
    const bool backslash = slashes != stored;
    for (const std::string* name : {&stored, static_cast<const std::string*>(&slashes)}) {
        if (name == &slashes && !backslash) break;
        const bool climbs = ("/" + *name + "/").find("/../") != std::string::npos;
        if (!climbs) add(NamedSteps(*name, false, false), !backslash);
        add(NamedSteps(*name, true, false), false);
        add(NamedSteps(*name, false, true), false);
    }
    return out;
}

// The members of the archive as the program's own reader of its format gives them, in the
// archive's order: names as stored, folders ending in "/", lengths where the reader has them.
// Nothing where the format has no such reader or the archive cannot be read to its end.
std::optional<std::vector<CheckedExtraction::Member>> StoredMembers(const ArchiveFormat& format, const std::string& archive) {
    constexpr size_t kMostMembers = 1'000'000;
    std::vector<CheckedExtraction::Member> members;
    const auto add = [&members](std::string name, bool folder, int64_t size) {
        CheckedExtraction::Member member;
        member.Folder = folder || name.ends_with('/');
        while (name.ends_with('/')) name.pop_back();
        member.Stored = std::move(name);
        member.Size = member.Folder ? -1 : size;
        members.push_back(std::move(member));
    };
    const int16_t code = format.Library.Code != 0 ? format.Library.Code : format.CompanionCodes[0];
    if (code == companion::kArchiveArj) {
        for (const companion::ArjHeader& header : companion::ReadArjHeaders(archive)) {
            constexpr uint8_t kArjMain = 2;
            constexpr uint8_t kArjFolder = 3;
            if (header.FileType == kArjMain) continue;
            add(StoredNameText(header.Name), header.FileType == kArjFolder, -1);
        }
        return members.empty() ? std::nullopt : std::optional(std::move(members));
    }
    const platform::ArchiveLibrary& library = platform::SystemArchiveLibrary();
    const auto host = platform::ToHostPath(archive);
    if (!library.Loaded() || !host) return std::nullopt;
    const platform::ArchiveFunctions& la = library.Functions();
    const companion::Utf8Names utf8;
    struct archive* a = la.archive_read_new();
    if (a == nullptr) return std::nullopt;
    bool supported = false;
    switch (code) {
        case companion::kArchiveZip: supported = la.archive_read_support_format_zip(a) == ARCHIVE_OK; break;
        case companion::kArchiveRar:
            supported = la.archive_read_support_format_rar(a) == ARCHIVE_OK && la.archive_read_support_format_rar5(a) == ARCHIVE_OK;
            break;
        case companion::kArchiveLha: supported = la.archive_read_support_format_lha(a) == ARCHIVE_OK; break;
        case companion::kArchiveCab: supported = la.archive_read_support_format_cab(a) == ARCHIVE_OK; break;
        case companion::kArchiveCompressedTar:
            supported = la.archive_read_support_format_tar(a) == ARCHIVE_OK && la.archive_read_support_filter_all(a) >= ARCHIVE_WARN;
            break;
        default: break;
    }
    bool whole = false;
    if (supported && la.archive_read_open_filename(a, host->c_str(), 65536) == ARCHIVE_OK) {
        struct archive_entry* e = nullptr;
        int r = ARCHIVE_OK;
        while (members.size() < kMostMembers && (r = la.archive_read_next_header(a, &e)) >= ARCHIVE_WARN && r != ARCHIVE_EOF) {
            const char* path = companion::MemberPathUtf8(la, e);
            const unsigned type = la.archive_entry_filetype(e);
            // A second name of a file holds that file's bytes, not its own header's.
            const bool sized = type == AE_IFREG && la.archive_entry_hardlink(e) == nullptr && la.archive_entry_size_is_set(e);
            add(path != nullptr ? path : "", type == AE_IFDIR, sized ? la.archive_entry_size(e) : -1);
        }
        whole = r == ARCHIVE_EOF;
    }
    la.archive_read_free(a);
    if (!whole || members.empty()) return std::nullopt;
    // The library reads a ZIP's "\" as a step between folders; its local headers hold the name
    // as stored, paired with the members by their place in the file.
    if (code == companion::kArchiveZip) {
        const companion::ZipMemberNames names = companion::ZipNamesInDataOrder(archive);
        if (names.HeaderPlaces.size() == members.size())
            for (size_t i = 0; i < members.size(); ++i) {
                std::string raw = companion::ZipLocalName(archive, names.HeaderPlaces[i]);
                while (raw.ends_with('/')) raw.pop_back();
                std::string read = raw;
                std::replace(read.begin(), read.end(), '\\', '/');
                if (read == members[i].Stored) members[i].Stored = std::move(raw);
            }
    }
    return members;
}

// Moves the folders and the files answered for (a map of places to what was written there:
// Member, Identity, none for a link, and Carried) up out of the run's folder; each file is
// then where it was to go, as the program wrote it, or named.
template <typename Files>
void CarryUp(platform::ExtractionTarget& target, const CheckedExtraction& run, const std::unordered_set<std::string>& folders,
             const Files& files, CheckedExtractionReport& report) {
    target.MoveTreeUp(run.Staging, [&](std::string_view path) {
        const std::string place(path);
        if (folders.contains(place)) return true;
        const auto at = files.find(place);
        return at != files.end() && at->second.Carried;
    });
    for (const auto& [place, written] : files) {
        if (!written.Carried) continue;
        const bool there = written.Identity ? target.IdentityAt(place) == written.Identity : target.KindOf(place) == Kind::Link;
        if (there)
            report.Written.insert(place);
        else
            report.NotWritten.push_back(MemberShown(run, written.Member->Stored));
    }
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
    std::vector<std::string> stored = format.Lister->StoredNames(archive).Names;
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

bool PrepareWholeExtraction(const ArchiveFormat& format, const std::string& archive, const std::string& destination,
                            CheckedExtraction& run) {
    std::optional<std::vector<CheckedExtraction::Member>> members = StoredMembers(format, archive);
    if (!members) return false;
    run = {};
    run.Archive = archive;
    run.Destination = destination;
    run.Whole = true;
    run.All = std::move(*members);
    return !MakeStagingFolder(destination, run.Staging).empty();
}

void AppendWholeExtractionLines(const CheckedExtraction& run, const std::string& line, std::vector<std::string>& lines) {
    lines.push_back("cd " + MarkArgument(JoinPath(run.Destination, run.Staging)));
    lines.push_back(line);
    // The jobs that follow work in the destination.
    lines.push_back("cd " + MarkArgument(run.Destination));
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

namespace {

// A whole run: each file the program wrote belongs to the member of the archive that came
// last of those that can have written it there, where its length says it is that member's;
// where the length leaves it open whose file it is, it is nobody's, and those members are
// named. A member that owns no file is named too; the others are put in place.
void FinishWholeExtraction(App& app, const CheckedExtraction& run, CheckedExtractionReport& report) {
    using Member = CheckedExtraction::Member;
    const std::vector<Member>& members = run.All;
    StagedWalk staged;
    platform::TreeWalk(staged).Run({.Path = JoinPath(run.Destination, run.Staging), .RefuseLink = true});
    // Each written place with the members that can have written it, in the archive's order.
    struct Claim {
        size_t Index;
        bool Certain;
    };
    std::map<std::string, std::vector<Claim>> claims;
    for (size_t i = 0; i < members.size(); ++i) {
        if (members[i].Folder) continue;
        for (const auto& [place, certain] : Landings(members[i].Stored))
            if (staged.Files.contains(place)) claims[place].push_back({i, certain});
    }
    std::vector<std::optional<std::string>> owned(members.size());  // the written place each member owns
    std::vector<bool> beaten(members.size());  // its file came out, and another's or nobody's stands
    for (const auto& [place, list] : claims) {
        const StagedWalk::File& file = staged.Files.at(place);
        const auto fits = [&](size_t i) {
            return file.Link || members[i].Size < 0 || static_cast<uint64_t>(members[i].Size) == file.Size;
        };
        std::optional<size_t> owner;
        for (size_t k = list.size(); k-- > 0;) {
            const Claim& c = list[k];
            if (!fits(c.Index)) {
                // A member that was surely written here is not what stands: whose file it is
                // cannot be told.
                if (c.Certain) break;
                continue;
            }
            if (owned[c.Index]) continue;
            bool alone = c.Certain;
            if (!alone) {
                // A member before it that may lie here with as many bytes leaves it open.
                alone = true;
                for (size_t e = 0; e < k; ++e)
                    if (fits(list[e].Index) && (members[list[e].Index].Size < 0 || members[c.Index].Size < 0 ||
                                                members[list[e].Index].Size == members[c.Index].Size))
                        alone = false;
            }
            if (alone) owner = c.Index;
            break;
        }
        for (const Claim& c : list) {
            if (owner == c.Index)
                owned[c.Index] = place;
            else if (c.Certain || fits(c.Index))
                beaten[c.Index] = true;
        }
    }

    platform::ExtractionTarget target(run.Destination);
    ExistingFiles existing = run.Existing == ExistingFiles::Ask ? report.Existing : run.Existing;
    std::unordered_set<std::string> folders;  // the places of folders that come out as written, and those on the way
    struct Placed {
        const CheckedExtraction::Member* Member;
        std::string From;  // below the run's folder
        std::optional<platform::ExtractionTarget::FileIdentity> Identity;  // none for a link
        bool Carried = false;
    };
    std::map<std::string, Placed> plain;   // by place: members written under their own names
    std::vector<std::pair<std::string, Placed>> renamed;
    std::vector<size_t> changedFolders;
    for (size_t i = 0; i < members.size(); ++i) {
        const Member& member = members[i];
        const bool changes = NameChanges(member.Stored);
        if (member.Folder) {
            if (changes)
                changedFolders.push_back(i);
            else if (target.KindOf(run.Staging + "/" + member.Stored) == Kind::Directory)
                folders.insert(member.Stored);
            else
                report.NotWritten.push_back(MemberShown(run, member.Stored));
            continue;
        }
        if (!owned[i]) {
            (beaten[i] ? report.TakenPlace : report.NotWritten).push_back(MemberShown(run, member.Stored));
            continue;
        }
        const std::string from = run.Staging + "/" + *owned[i];
        Placed placed{&member, *owned[i], target.IdentityAt(from)};
        if (!changes) {
            for (size_t slash = member.Stored.find('/'); slash != std::string::npos; slash = member.Stored.find('/', slash + 1))
                folders.insert(member.Stored.substr(0, slash));
            plain.emplace(member.Stored, std::move(placed));
        } else {
            renamed.emplace_back(companion::SafeMemberPath(member.Stored), std::move(placed));
        }
    }
    // The questions come before the moves, which then take what was answered.
    for (auto& [place, placed] : plain) {
        if (report.Written.contains(place))
            report.TakenPlace.push_back(MemberShown(run, placed.Member->Stored));
        else
            placed.Carried = MayReplace(app, target, run, place, existing);
    }
    // A changed name goes where no member of the Extract came out under its own name; it is
    // moved before the rest leaves the run's folder with it.
    for (auto& [place, placed] : renamed) {
        const std::string& stored = placed.Member->Stored;
        if (place.empty() || plain.contains(place) || folders.contains(place) || report.Written.contains(place)) {
            report.TakenPlace.push_back(MemberShown(run, stored));
            continue;
        }
        if (!MayReplace(app, target, run, place, existing)) continue;
        const bool there = placed.Identity && target.MoveFileWithin(run.Staging + "/" + placed.From, place) &&
                           target.IdentityAt(place) == placed.Identity;
        if (there) {
            report.Written.insert(place);
            report.Renamed.push_back(MemberShown(run, stored) + " contained special chars ! Name will be " +
                                     JoinPath(run.Destination, SlashToBackslash(place)));
        } else {
            report.NotWritten.push_back(MemberShown(run, stored));
        }
    }
    CarryUp(target, run, folders, plain, report);
    for (size_t i : changedFolders) {
        const std::string place = companion::SafeMemberPath(members[i].Stored);
        // A name of "." steps alone is the folder the archive was made in: the destination.
        if (place.empty()) continue;
        if (plain.contains(place) || report.Written.contains(place) || !target.MakeDirectory(place))
            report.NotWritten.push_back(MemberShown(run, members[i].Stored));
    }
    if (run.Existing == ExistingFiles::Ask) report.Existing = existing;
}

}  // namespace

void FinishCheckedExtraction(App& app, const CheckedExtraction& run, CheckedExtractionReport& report) {
    if (run.Whole) {
        FinishWholeExtraction(app, run, report);
        DropCheckedExtraction(run);
        return;
    }
    ExistingFiles existing = run.Existing == ExistingFiles::Ask ? report.Existing : run.Existing;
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
                written.Carried = MayReplace(app, target, run, place, existing);
        }
        CarryUp(target, run, folders, files, report);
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
            if (!MayReplace(app, target, run, place, existing)) continue;
            if (target.MoveFileWithin(member.OwnFolder + "/" + walk.Files.front(), place)) {
                report.Written.insert(place);
                report.Renamed.push_back(MemberShown(run, member.Stored) + " contained special chars ! Name will be " +
                                         JoinPath(run.Destination, SlashToBackslash(place)));
            } else {
                report.NotWritten.push_back(MemberShown(run, member.Stored));
            }
        }
    }
    if (run.Existing == ExistingFiles::Ask) report.Existing = existing;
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

ExistingFiles ExistingFilesOf(std::string_view type, std::string_view switches) {
    const std::string t = UpperCase(type);
    if (t == "7Z") return ExistingFilesOf(switches);
    std::vector<std::string_view> words;
    for (size_t at = 0; at < switches.size();) {
        const size_t blank = std::min(switches.find(' ', at), switches.size());
        if (blank > at) words.push_back(switches.substr(at, blank - at));
        at = blank + 1;
    }
    const auto has = [&words](std::initializer_list<std::string_view> any) {
        return std::any_of(words.begin(), words.end(), [&any](std::string_view w) {
            return std::find(any.begin(), any.end(), w) != any.end();
        });
    };
    if (t == "TAR") return has({"-k", "--keep-old-files", "--skip-old-files"}) ? ExistingFiles::Keep : ExistingFiles::Replace;
    if (t == "CAB") return ExistingFiles::Replace;
    if (t == "ZIP") return has({"-o"}) ? ExistingFiles::Replace : has({"-n"}) ? ExistingFiles::Keep : ExistingFiles::Ask;
    if (t == "RAR") {
        // The last of "-o+" and "-o-" counts; "-y" answers yes where neither is given.
        for (auto w = words.rbegin(); w != words.rend(); ++w) {
            if (*w == "-o+") return ExistingFiles::Replace;
            if (*w == "-o-") return ExistingFiles::Keep;
        }
        return has({"-y"}) ? ExistingFiles::Replace : ExistingFiles::Ask;
    }
    if (t == "ARJ") return has({"-y"}) ? ExistingFiles::Replace : ExistingFiles::Ask;
    return ExistingFiles::Ask;
}

}  // namespace zarvik
