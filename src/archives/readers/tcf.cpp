#include "archives/readers/tcf.h"

#include "archives/readers/libarchive.h"
#include "archives/readers/registry.h"

namespace zarvik {

// Its members are byte ranges of the file and come out as such.
constinit const ArchiveFormat kTcfFormat{
    .Name = "TCF", .Types = {"TCF"}, .CompanionCodes = {11}, .Read = ReadArchiveViaLibrary,
    .Road = ExtractionRoad::Container, .CopyOnto = CopyOntoListing::ExtractMembers,
    .NameRule = {.Longest = 32, .Pad = 0}};

}  // namespace zarvik
