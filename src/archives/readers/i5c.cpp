#include "archives/readers/i5c.h"

#include <array>
#include <cstdint>

#include "archives/readers/lister_programs.h"
#include "archives/readers/registry.h"

namespace zarvik {

namespace {

// The companion's test gives an InstallShield 5 cabinet a code of its own range too.
constexpr std::array<int16_t, 2> kI5cCodeRange{910, 999};

// The file-group number stands left of the name; the dates of some cabinets are two
// characters wider and move every column with them.
constexpr ListerProfile kI5cLister{.Number = 1, .Type = "I5C", .ToolName = "i5comp", .Switches = "l",
                                   .NameStartColumn = 45, .SkipBlanks = true,
                                   .PackedColumn = 31, .PackedLength = 9, .SizeColumn = 16, .SizeLength = 9,
                                   .ShiftsOnLowSeventh = true, .NumberBeforeName = true};

}  // namespace

constinit const ArchiveFormat kI5cFormat{.Name = "I5C", .Types = {"I5C"}, .CompanionCodes = {10},
                                         .CompanionCodeRange = kI5cCodeRange,
                                         .Read = ReadArchiveViaTool, .Lister = &kI5cLister,
                                         .Line = ProgramLine::EachMember};

}  // namespace zarvik
