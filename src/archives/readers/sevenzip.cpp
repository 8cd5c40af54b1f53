#include "archives/readers/sevenzip.h"

#include "archives/readers/lister_programs.h"
#include "archives/readers/registry.h"
#include "shared/companion/archive_listing.h"
#include "shared/companion/companion.h"

namespace zarvik {

namespace {

constexpr std::string_view kSevenZipRule = "-------------------";

// 7-Zip's listing prints a newline of a name as "_", and a blank at either end of a name is
// read there as the columns' padding: the names come from the archive itself, through the
// library, and the listing gives the rest.
std::vector<std::string> SevenZipStoredNames(std::string_view archive) {
    std::vector<std::string> names;
    companion::ArchiveLister library;
    if (library.openArchive(archive, companion::kArchive7z) < 0) return names;
    ArchiveEntry entry;
    std::string name;
    for (int16_t r; (r = library.readNext7zEntry(entry, name)) >= 0;) {
        if (r > 1) continue;
        while (name.ends_with('/')) name.pop_back();
        names.push_back(name + (r == 1 ? "/" : ""));
    }
    // A listing the library could not finish names no member for certain.
    if (!library.ListingError().empty()) names.clear();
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
