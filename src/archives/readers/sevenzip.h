#pragma once
// 7-Zip archives, listed by the 7z program.

namespace zarvik {

struct ArchiveFormat;

// The descriptor of the format this file reads.
extern const ArchiveFormat k7zFormat;

}  // namespace zarvik
