#pragma once
// Amiga disk files, listed by the unadf program.

namespace zarvik {

struct ArchiveFormat;

// The descriptor of the format this file reads.
extern const ArchiveFormat kAdfFormat;

}  // namespace zarvik
