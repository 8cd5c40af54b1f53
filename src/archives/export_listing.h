#pragma once
// "*!ExportArchiveContents": the active side's archive or image listing as a text file, one
// line per member ("packed;size;extension;name").
#include <string>

#include "shared/companion/archive_record.h"

namespace zarvik {

struct App;

// One member's line, without its line end.
std::string ExportLine(const ArchiveEntry& entry);

// The command: the target is the command argument or the file the Save dialog gives.
void ExportArchiveContents(App& app);

}  // namespace zarvik
