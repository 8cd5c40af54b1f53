#pragma once
// Part of a test run as an ordinary user, who may not do what root may (write into a folder
// that is not his to write, search one closed to him): a test as root would never see what
// such a user meets.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zarvik::test {

struct OrdinaryUserRun {
    // The run's exit status: 0, 1 when a check failed in it, 128 and the signal's number when a
    // signal ended it; nullopt where no ordinary user could run it (Why tells why).
    std::optional<int> Status;
    std::string Why;
};

// Runs `body` as an ordinary user. Where the tests run as one, it runs here, its checks the
// test's own (Status 0). Where they run as root, it runs in a forked child that took uid and
// gid 65534 with no other groups and a TMPDIR and HOME of its own, and is waited for: each
// folder of `handedOver` becomes that user's with everything below it, and the folders above
// it in the tests' temporary folder let him pass.
OrdinaryUserRun RunAsOrdinaryUser(const std::vector<std::filesystem::path>& handedOver, const std::function<void()>& body);

// The modes a source or an archive may give a folder that keep its owner from writing into it
// or from searching it, and umasks that keep more and more from what is made.
inline constexpr unsigned kClosedFolderModes[] = {0555, 0444, 0644, 0000};
inline constexpr unsigned kUmasks[] = {022, 077, 0777};

}  // namespace zarvik::test
