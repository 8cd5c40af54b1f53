#pragma once
// The names of one host directory, indexed for lookups without case and by short name.
// Finding one name used to read the whole directory; a very large directory made every
// lookup of a missing name slow. The index of a directory is kept until the directory
// changes.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/taken_entry.h"

namespace zarvik::platform {

class DirectoryNames {
public:
    std::vector<std::string> HostNames;
    std::vector<std::string> ShownNames;

    // Indices of the host names whose shown name equals `name` without case, the
    // smallest host name first; valid until the next name is added.
    std::span<const uint32_t> MatchNoCase(std::string_view name) const;
    // Index of the name whose generated short name is `shortName` (without case).
    std::optional<uint32_t> MatchShortName(std::string_view shortName) const;
    // The generated short names, one per host name (empty where none is needed).
    const std::vector<std::string>& ShortNames() const;

    void BuildFoldedIndex();
    // One more name, as this program just made it; false when it was there already.
    bool Add(std::string hostName);
    bool ShortNamesWorkedOut() const { return shortsWorkedOut_; }

private:
    std::unordered_map<std::string, std::vector<uint32_t>> byFolded_;
    mutable std::once_flag shortsOnce_;
    mutable bool shortsWorkedOut_ = false;
    mutable std::vector<std::string> shorts_;
    mutable std::unordered_map<std::string, uint32_t> byShort_;
};

// A few indexed directories, each checked against the directory's identity and status
// change time before use (the change time, unlike the modification time, cannot be set
// back).
struct NameIndexCache {
    struct Entry {
        EntryId Id{};
        int64_t ChangedNs = 0;
        uint64_t LastUse = 0;
        int64_t CheckedNs = 0;  // monotonic time the index was last found current
        std::shared_ptr<DirectoryNames> Names;
        // Grown by changes of ours rather than read: someone else's change within the same
        // tick of the change time would be missed, so it is read afresh once things are quiet.
        bool Provisional = false;
    };
    std::mutex Mutex;
    // By host directory: a tree copy keeps one for every directory it made, and looks one up
    // for every file.
    std::unordered_map<std::string, Entry> Entries;
    size_t Names = 0;  // held by all entries together
    uint64_t Clock = 0;
};

// The names of `hostDir`; nullptr when it cannot be read.
std::shared_ptr<const DirectoryNames> NamesOf(const std::string& hostDir);

// This program made `hostPath` (a file or a directory): the kept index of its directory
// takes the name instead of being read again, as a copy into a directory would otherwise
// read the whole directory again for each file. Taken only when the index was found current
// a moment before.
void NoteCreated(const std::string& hostPath);
// The same for `leaf` made in the directory open as `dirFd` whose host path is `hostDir`.
void NoteCreatedIn(int dirFd, const std::string& hostDir, const std::string& leaf);
// This program made the directory `hostDir`: its index, empty, is kept from the start.
void NoteNewDirectory(const std::string& hostDir);

// The host names in `hostDir` whose shown name equals `name` without case, the smallest
// first; nullopt when the directory cannot be read. A directory that is being written to
// (so that its index could not be kept) is scanned instead of indexed.
std::optional<std::vector<std::string>> MatchNamesNoCase(const std::string& hostDir, std::string_view name);
// The same in the directory open as `dirFd` (its host path `hostDir` names its index): the
// directory is checked and read through the descriptor, its path not walked.
std::optional<std::vector<std::string>> MatchNamesNoCaseIn(int dirFd, const std::string& hostDir, std::string_view name);

}  // namespace zarvik::platform
