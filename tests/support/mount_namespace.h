#pragma once
// A child process in a mount namespace of its own, where a test mounts what it needs (a bind
// mount, a small file system) without touching the machine's mounts: they go with the child.
#include <filesystem>
#include <functional>
#include <optional>

namespace zarvik::test {

// Makes the calling process the root of a user and mount namespace of its own, where it may
// mount; false where the system allows no such namespace.
bool OwnMountNamespace();

// Runs `body` in a forked child with a mount namespace of its own whose mounts reach no other
// process, and waits for it to end. The child's exit status: 0, 1 when a check of the test
// failed in it, or 128 and the signal's number when a signal ended it; nullopt where the
// system gives no such namespace (the test then says it skipped).
std::optional<int> InOwnMountNamespace(const std::function<void()>& body);

// The same with a second file system: in `top`, "same", a folder on the file system `top`
// lies on, and "tmpfs", a small tmpfs mounted for the child alone. `body` runs once both stand,
// under a HangGuard.
std::optional<int> WithSecondFileSystem(const std::filesystem::path& top, const std::function<void()>& body);

}  // namespace zarvik::test
