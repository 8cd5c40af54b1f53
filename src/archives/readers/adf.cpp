#include "archives/readers/adf.h"

#include "archives/readers/lister_programs.h"
#include "archives/readers/registry.h"

namespace zarvik {

namespace {

// unadf shows one size, which stands for the packed size too; a file's comment follows its
// name after a comma.
constexpr ListerProfile kAdfLister{.Number = 4, .Type = "ADF", .ToolName = "unadf", .Switches = "-l -r",
                                   .HeaderText = "Volume :", .NameStartColumn = 32,
                                   .SkipBlanks = true, .PackedColumn = 1, .PackedLength = 9, .SizeColumn = 1,
                                   .SizeLength = 9, .NameEnd = ','};

}  // namespace

constinit const ArchiveFormat kAdfFormat{.Name = "ADF", .Types = {"ADF"}, .Read = ReadArchiveViaTool,
                                         .Lister = &kAdfLister, .Line = ProgramLine::EachMemberUnixPath};

}  // namespace zarvik
