#include "archives/readers/sevenzip.h"

#include "archives/readers/lister_programs.h"
#include "archives/readers/registry.h"
#include "platform/archive_library.h"
#include "platform/process.h"
#include "shared/companion/archive_listing.h"
#include "shared/companion/companion.h"

namespace zarvik {

namespace {

constexpr std::string_view kSevenZipRule = "-------------------";

// 7-Zip's listing prints a newline of a name as "_", and a blank at either end of a name is
// read there as the columns' padding: the names come from the archive itself, through the
// library, and the listing gives the rest. The library reads a hostile header as it is told
// (a count of folders that asks for gigabytes, in the system's 3.6 release), so it reads in a
// process of its own, held to a bound of memory and time; what it cannot read there within
// them names no member, and the listing keeps 7-Zip's names.
std::vector<std::string> SevenZipStoredNames(std::string_view archive) {
    const std::string path(archive);
    // The library is loaded here, never first in the child: a child of a process with threads
    // must not take the loader's lock, which another thread may have held at the fork.
    if (!platform::SystemArchiveLibrary().Loaded()) return {};
    { const companion::Utf8Names settled; }
    // Names hold no NUL: each ends with one.
    const std::optional<std::string> read = platform::RunBounded([&path]() -> std::optional<std::string> {
        companion::ArchiveLister library;
        if (library.openArchive(path, companion::kArchive7z) < 0) return std::nullopt;
        ArchiveEntry entry;
        std::string name;
        std::string names;
        for (int16_t r; (r = library.readNext7zEntry(entry, name)) >= 0;) {
            if (r > 1) continue;
            // As stored: a name the listing reads otherwise ("d1//z.txt") must change to be
            // written, and is told.
            name = library.StoredPath();
            while (name.ends_with('/')) name.pop_back();
            names.append(name).append(r == 1 ? "/" : "").push_back('\0');
        }
        // A listing the library could not finish names no member for certain.
        if (!library.ListingError().empty()) return std::nullopt;
        return names;
    });
    std::vector<std::string> names;
    if (!read) return names;
    for (size_t at = 0; at < read->size();) {
        const size_t end = read->find('\0', at);
        if (end == std::string::npos) break;
        names.emplace_back(*read, at, end - at);
        at = end + 1;
    }
    return names;
}

// 7-Zip writes its compressed size in columns 40 to 51; the packed column starts there, so
// that the last digit is not cut off. A "D" in the attribute column marks a folder.
constexpr ListerProfile kSevenZipLister{.Number = 6, .Type = "7Z", .ToolName = "7z", .Switches = "l ",
                                        .ListFile = "7zlist.txt", .HeaderText = kSevenZipRule,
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
