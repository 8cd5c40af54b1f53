/*
 * Tells the shared tool reader how to call uharc and where in its printed text a member's name and
 * sizes stand.
 */
#include "archives/readers/uha.h"

#include "archives/readers/lister_programs.h"
#include "archives/readers/registry.h"

namespace zarvik {

namespace {

// Serves as both HeaderText and EndText, so a change here moves both ends of the member list.
constexpr std::string_view kUharcRule =
    "-------------------------------------------------------------------------------";

// Two lines a member, the name and then its sizes, between two dashed lines.
constexpr ListerProfile kUhaLister{.Number = 5, .Type = "UHA", .ToolName = "uharc", .Switches = "l -d2 -y+",
                                   .HeaderText = kUharcRule, .LinesPerEntry = 2,
                                   .EndText = kUharcRule, .NameStartColumn = 1, .PackedLine = 1,
                                   .PackedColumn = 1, .PackedLength = 10, .SizeLine = 1, .SizeColumn = 11,
                                   .SizeLength = 30};

}  // namespace

// With constinit the descriptor is ready before any dynamic initializer runs.
constinit const ArchiveFormat kUhaFormat{.Name = "UHA", .Types = {"UHA"}, .CompanionCodes = {13},
                                         .Read = ReadArchiveViaTool, .Lister = &kUhaLister};

}  // namespace zarvik
