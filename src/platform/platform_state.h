#pragma once
// The values the platform layer keeps (drive map, registry file, caches). Each App holds
// one PlatformState, so two programs in one process (tests) do not share them; the free
// functions of the layer reach the state that is current on the calling thread.
#include <cstdint>
#include <map>
#include <mutex>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/filesystem.h"
#include "platform/name_index.h"
#include "platform/process.h"

namespace zarvik::platform {

// What a program or a test sets up, as against what the layer learns on the way.
struct PlatformConfiguration {
    bool DrivesSet = false;
    std::vector<DriveMapping> Drives;
    bool NetMountSet = false;
    std::string NetMount;
    std::optional<std::string> ProgramDir;
    std::optional<std::string> RegistryFile;
    // What a child handed outside input may take (a test makes them small).
    WorkBounds OutsideInput;
};

struct PlatformState : PlatformConfiguration {
    PlatformState() = default;
    explicit PlatformState(PlatformConfiguration configured) : PlatformConfiguration(std::move(configured)) {}

    // The threads of one program share its state; a read takes the lock too.
    mutable std::mutex Mutex;
    bool CpuPrimed = false;
    uint64_t CpuIdle = 0, CpuTotal = 0;
    NameIndexCache NameIndex;
    // Labels given to mapped drives: letter to host directory and label.
    std::map<char, std::pair<std::string, std::string>> DriveLabels;

    // A copy taken under the lock: helper threads may be at work on the state.
    PlatformConfiguration Configuration() const;
};

// Makes `state` the current one of the calling thread while this object lives; the one
// that was current before comes back after. Such objects may end in any order (a test's
// App and a fixture's), each takes only its own state away; each ends on the thread that
// made it. A thread the program starts makes its starter's state current for its run.
class CurrentState {
public:
    explicit CurrentState(PlatformState& state);
    ~CurrentState();
    CurrentState(const CurrentState&) = delete;
    CurrentState& operator=(const CurrentState&) = delete;

private:
    friend PlatformState& State();
    PlatformState& state_;
    CurrentState* below_;
};

// The calling thread's current state; where none is (platform tests, tools without an
// App), the one state of the process.
PlatformState& State();

// Host path helpers shared by the platform sources.
std::string JoinHost(std::string_view dir, std::string_view name);
// The names an open directory holds, "." and ".." left out, read through a descriptor of
// their own so that `dirFd` is left as it was; false when it cannot be read.
bool NamesInDirectory(int dirFd, std::vector<std::string>& names);
// Hands each entry of the open directory, "." and ".." left out, to `take` with the kind the
// system tells (DT_UNKNOWN where it tells none), read from where the descriptor stands. False
// when it cannot be read.
bool EachNameIn(int dirFd, const std::function<void(const char* name, unsigned char type)>& take);
// Removes the entry `name` of the open folder `parentFd`, a folder with everything below it,
// by the one walk and never through a link (a link goes as a link). False when anything stays.
bool RemoveTreeBelow(int parentFd, const std::string& name);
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
// The folder `folder` at or below `base` opened as a directory: `base` as the user reached
// it, each folder below it from its parent's descriptor and never through a symbolic link.
// -1 on failure, errno ENOTDIR where a folder on the way is a link or a file now, ENOENT
// where it is gone. `hostDir`, when given, gets the folder's host path as it was reached.
int OpenFolderBelow(std::string_view base, std::string_view folder, std::string* hostDir = nullptr);
// The host name of the one entry of the open directory `dirFd` (at `hostDir`) that the
// program name `name`, not there as written, stands for: the one name equal to it without
// case, or the name whose short name it is, as a path finds it; nullopt for none.
std::optional<std::string> SpellingIn(int dirFd, const std::string& hostDir, std::string_view name);
// True for the root of a drive or of a network share ("C:\", "\\server\share").
bool IsRootPath(std::string_view windowsPath);
// Short name of `hostName` inside `hostDir` (empty when it needs none or on error).
std::string ShortNameOf(const std::string& hostDir, std::string_view hostName);
// Host name inside `hostDir` whose generated short name is `shortName` (without case).
std::optional<std::string> FindByShortName(const std::string& hostDir, std::string_view shortName);

}  // namespace zarvik::platform
