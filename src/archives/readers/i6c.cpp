/*
 * Describes the I6C format purely as data: a column profile for the lister's text output, and a
 * descriptor that ties this profile to the shared tool-driven reader.
 */
#include "archives/readers/i6c.h"

#include "archives/readers/lister_programs.h"
#include "archives/readers/registry.h"

namespace zarvik {

namespace {

// The file-group number stands left of the name.
constexpr ListerProfile kI6cLister{.Number = 3, .Type = "I6C", .ToolName = "i6comp", .Switches = "l",
                                   .NameStartColumn = 49, .SkipBlanks = true,
                                   .PackedColumn = 33, .PackedLength = 11, .SizeColumn = 17, .SizeLength = 11,
                                   .NumberBeforeName = true};

}  // namespace

// The descriptor keeps a pointer to the profile, which is safe because both have static storage
// duration.
constinit const ArchiveFormat kI6cFormat{.Name = "I6C", .Types = {"I6C"}, .CompanionCodes = {12},
                                         .Read = ReadArchiveViaTool, .Lister = &kI6cLister,
                                         .Line = ProgramLine::EachMember};

}  // namespace zarvik
