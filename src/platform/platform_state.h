#pragma once
// The few values the platform layer keeps for the whole process (the process itself
// has one drive map, one environment and one current directory).
#include <cstdint>
#include <map>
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
    // Labels given to mapped drives: letter to host directory and label.
    std::map<char, std::pair<std::string, std::string>> DriveLabels;
};

PlatformState& State();

// Host path helpers shared by the platform sources.
std::string JoinHost(std::string_view dir, std::string_view name);
// How a change treats the last component of its path: the file it names, following a
// symbolic link (writing, attributes); the entry itself, a link as a link (delete,
// rename); or a new name kept as written, its parent still found without case.
enum class Leaf { Follow, Itself, AsWritten };
// For changes: ToHostPath, but nullopt when a component is not there as written and
// several host names match it without case. Reading may take one of such twins; changing
// one by a guess could hit the file the user did not mean.
std::optional<std::string> ToHostPathForChange(std::string_view windowsPath, Leaf leaf = Leaf::Follow);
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
