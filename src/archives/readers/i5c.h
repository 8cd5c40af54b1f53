#pragma once
// InstallShield 5 cabinets, listed by the i5comp program.

namespace zarvik {

struct ArchiveFormat;

// The descriptor of the format this file reads.
extern const ArchiveFormat kI5cFormat;

}  // namespace zarvik
