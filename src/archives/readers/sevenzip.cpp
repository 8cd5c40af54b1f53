#include "archives/readers/sevenzip.h"

#include "archives/byte_source.h"
#include "archives/readers/lister_programs.h"
#include "archives/readers/registry.h"
#include "archives/readers/sevenzip_header.h"
#include "platform/archive_library.h"
#include "platform/process.h"
#include "shared/companion/archive_listing.h"
#include "shared/companion/companion.h"

namespace zarvik {

StoredNamesRead SevenZipNamesHere(std::string_view archive) {
    StoredNamesRead read;
    companion::ArchiveLister library;
    if (library.openArchive(archive, companion::kArchive7z) < 0) {
        read.Failure = library.ListingError();
        return read;
    }
    ArchiveEntry entry;
    std::string name;
    for (int16_t r; (r = library.readNext7zEntry(entry, name)) >= 0;) {
        if (r > 1) continue;
        // As stored: a name the listing reads otherwise ("d1//z.txt") must change to be
        // written, and is told.
        name = library.StoredPath();
        while (name.ends_with('/')) name.pop_back();
        read.Names.push_back(r == 1 ? name + "/" : name);
    }
    // A listing the library could not finish names no member for certain.
    if (!library.ListingError().empty()) {
        read.Names.clear();
        read.Failure = library.ListingError();
    }
    return read;
}

std::optional<StoredNamesRead> SevenZipHeaderNames(std::string_view archive) {
    FileSource file;
    if (!file.Open(archive)) return std::nullopt;
    const std::optional<std::vector<SevenZipHeaderMember>> members = ReadSevenZipHeader(file);
    if (!members) return std::nullopt;
    StoredNamesRead read;
    for (const SevenZipHeaderMember& m : *members) {
        std::string name = m.Name;
        // Named as the library names it: a folder without data ends in "/", and a name that
        // names no member ("./") is passed over.
        if (m.NoData && m.Folder && !name.empty() && !name.ends_with('/')) name.push_back('/');
        if (!name.empty() && companion::MemberNameText(name).empty()) continue;
        while (name.ends_with('/')) name.pop_back();
        read.Names.push_back(m.Folder ? name + "/" : name);
    }
    return read;
}

namespace {

constexpr std::string_view kSevenZipRule = "-------------------";

// What a read of the names in a child gives: "N" and each name ending with a NUL (names hold
// none), or "E" and why the library could not read them.
constexpr char kNamesRead = 'N';
constexpr char kNamesFailed = 'E';

// 7-Zip's listing prints a newline of a name as "_", and a blank at either end of a name is
// read there as the columns' padding: the names come from the archive itself, and the listing
// gives the rest. The program reads the header of a 7z of the common shapes itself; any other
// goes to the library, which reads a hostile header as it is told (a count of folders that
// asks for gigabytes, in the system's 3.6 release), so it reads in a process of its own, held
// to the bounds of memory and time; what it cannot read there within them is said, and the
// listing keeps 7-Zip's names.
StoredNamesRead SevenZipStoredNames(std::string_view archive) {
    if (std::optional<StoredNamesRead> read = SevenZipHeaderNames(archive)) return std::move(*read);
    const std::string path(archive);
    // The library is loaded here, never first in the child: a child of a process with threads
    // must not take the loader's lock, which another thread may have held at the fork.
    if (!platform::SystemArchiveLibrary().Loaded())
        return {{}, "the archive library is not there: " + platform::SystemArchiveLibrary().Error()};
    { const companion::Utf8Names settled; }
    const platform::WorkBounds bounds = platform::OutsideInputBounds();
    const platform::BoundedRun run = platform::RunBoundedWork(
        [&path]() -> std::optional<std::string> {
            StoredNamesRead read = SevenZipNamesHere(path);
            if (!read.Failure.empty()) return kNamesFailed + read.Failure;
            std::string names(1, kNamesRead);
            for (const std::string& name : read.Names) names.append(name).push_back('\0');
            return names;
        },
        bounds);
    if (!run.Succeeded()) return {{}, "the reading " + platform::BoundedEndText(run, bounds)};
    const std::string& said = run.Output;
    if (said.empty() || said.front() != kNamesRead)
        return {{}, "the archive library: " + (said.empty() ? std::string("no answer") : said.substr(1))};
    StoredNamesRead read;
    for (size_t at = 1; at < said.size();) {
        const size_t end = said.find('\0', at);
        if (end == std::string::npos) break;
        read.Names.emplace_back(said, at, end - at);
        at = end + 1;
    }
    return read;
}

// 7-Zip writes its compressed size in columns 40 to 51; the packed column starts there, so
// that the last digit is not cut off. A "D" in the attribute column marks a folder.
constexpr ListerProfile kSevenZipLister{.Number = 6, .Type = "7Z", .ToolName = "7z", .Switches = "l ",
                                        .HeaderText = kSevenZipRule,
                                        .EndText = kSevenZipRule, .NameStartColumn = 54, .PackedColumn = 40,
                                        .PackedLength = 12, .SizeColumn = 27, .SizeLength = 12,
                                        .TrimsName = true, .FolderMarkColumn = 21,
                                        .StoredNames = SevenZipStoredNames};

}  // namespace

constinit const ArchiveFormat k7zFormat{.Name = "7Z", .Types = {"7Z"}, .CompanionCodes = {16},
                                        .Read = ReadArchiveViaTool, .Lister = &kSevenZipLister,
                                        .ModesByLibrary = companion::kArchive7z, .Line = ProgramLine::SharedByName,
                                        .KeepOutSwitch = "-x!", .LiteralNamesSwitch = "-spd",
                                        .CopyOnto = CopyOntoListing::AddToArchive};

}  // namespace zarvik
