#pragma once
// UHARC archives, listed by the uharc program.

namespace zarvik {

struct ArchiveFormat;

// The descriptor of the format this file reads.
extern const ArchiveFormat kUhaFormat;

}  // namespace zarvik
