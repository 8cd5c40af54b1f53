#pragma once
// InstallShield 6 cabinets, listed by the i6comp program.

namespace zarvik {

struct ArchiveFormat;

// The descriptor of the format this file reads.
extern const ArchiveFormat kI6cFormat;

}  // namespace zarvik
