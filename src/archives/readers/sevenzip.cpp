#include "archives/readers/sevenzip.h"

#include "archives/readers/lister_programs.h"
#include "archives/readers/registry.h"
#include "shared/companion/companion.h"

namespace zarvik {

namespace {

constexpr std::string_view kSevenZipRule = "-------------------";

// 7-Zip writes its compressed size in columns 40 to 51; the packed column starts there, so
// that the last digit is not cut off. A "D" in the attribute column marks a folder.
constexpr ListerProfile kSevenZipLister{.Number = 6, .Type = "7Z", .ToolName = "7z", .Switches = "l ",
                                        .ListFile = "7zlist.txt", .HeaderText = kSevenZipRule,
                                        .EndText = kSevenZipRule, .NameStartColumn = 54, .PackedColumn = 40,
                                        .PackedLength = 12, .SizeColumn = 27, .SizeLength = 12,
                                        .TrimsName = true, .FolderMarkColumn = 21};

}  // namespace

constinit const ArchiveFormat k7zFormat{.Name = "7Z", .Types = {"7Z"}, .CompanionCodes = {16},
                                        .Read = ReadArchiveViaTool, .Lister = &kSevenZipLister,
                                        .ModesByLibrary = companion::kArchive7z, .Line = ProgramLine::SharedByName,
                                        .CopyOnto = CopyOntoListing::AddToArchive};

}  // namespace zarvik
