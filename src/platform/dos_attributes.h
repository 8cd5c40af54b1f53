#pragma once
// Windows attribute bits on a POSIX file system, as Samba keeps them: read-only from
// the owner's write permission, hidden for names beginning with ".", and the other DOS
// bits in the "user.DOSATTRIB" extended attribute ("0x" and hex digits at its start).
#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/filesystem.h"

namespace zarvik::platform {

inline constexpr const char* kDosAttribName = "user.DOSATTRIB";

std::optional<uint32_t> ParseDosAttribute(std::string_view value);
// The stored DOS bits of a host file; nullopt when it has none (or no such attributes).
std::optional<uint32_t> ReadDosAttribute(const char* hostPath);
// The attribute bits shown for a file. Without stored bits a file counts as archived.
uint32_t ComposeAttributes(bool directory, uint32_t mode, std::string_view name, std::optional<uint32_t> dos);
// ChangeFileAttributes on the host entry at `hostPath` (links followed), whose facts were
// `st`, shown under the name `leaf`.
AttributeChange ChangeHostAttributes(const char* hostPath, const struct stat& st, std::string_view leaf, uint32_t attributes);
// Facts of a host path (following symbolic links, a broken one reported as itself).
std::optional<FindData> HostFileInfo(const std::string& hostPath, bool withShortName);

}  // namespace zarvik::platform
