#pragma once
// TCF archives, listed member by member through the companion's archive lister.

namespace zarvik {

struct ArchiveFormat;

// The descriptor of the format this file reads.
extern const ArchiveFormat kTcfFormat;

}  // namespace zarvik
