#pragma once
// The few values the platform layer keeps for the whole process (the process itself
// has one drive map, one environment and one current directory).
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/filesystem.h"
#include "platform/name_index.h"

namespace zarvik::platform {

struct PlatformState {
    std::mutex Mutex;
    bool DrivesSet = false;
    std::vector<DriveMapping> Drives;
    bool NetMountSet = false;
    std::string NetMount;
    std::optional<std::string> ProgramDir;
    std::optional<std::string> RegistryFile;
    bool CpuPrimed = false;
    uint64_t CpuIdle = 0, CpuTotal = 0;
    NameIndexCache NameIndex;
};

PlatformState& State();

// Host path helpers shared by the platform sources.
std::string JoinHost(std::string_view dir, std::string_view name);
// ToHostPath, but the last component is kept as written (a name about to be made or
// renamed to); its parent is still looked up without case.
std::optional<std::string> ToHostPathKeepLeaf(std::string_view windowsPath);
// For changes (delete, overwrite, rename, attributes): ToHostPath or ToHostPathKeepLeaf,
// but nullopt when a component is not there as written and several host names match it
// without case. Reading may take one of such twins; changing one by a guess could hit
// the file the user did not mean.
std::optional<std::string> ToHostPathForChange(std::string_view windowsPath, bool keepLeaf = false);
// The host path with every symbolic link on it resolved, a dangling one included: where
// a write through the path lands. nullopt for a loop of links.
std::optional<std::string> ResolveLinks(const std::string& hostPath);
// True for the root of a drive or of a network share ("C:\", "\\server\share").
bool IsRootPath(std::string_view windowsPath);
// Short name of `hostName` inside `hostDir` (empty when it needs none or on error).
std::string ShortNameOf(const std::string& hostDir, std::string_view hostName);
// Host name inside `hostDir` whose generated short name is `shortName` (without case).
std::optional<std::string> FindByShortName(const std::string& hostDir, std::string_view shortName);

}  // namespace zarvik::platform
