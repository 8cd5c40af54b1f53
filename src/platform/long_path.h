#pragma once
// Host paths longer than the host takes in one call (PATH_MAX), reached all the same: the
// deepest directory on the way within reach is opened once, kept open for the paths that
// follow, and the rest of the path is looked up from it. A walk down a deep tree thus looks
// each directory up once, not from the root for every entry below it.
#include <memory>
#include <string>

namespace zarvik::platform {

class LongPath {
public:
    // A path the host takes as it is costs nothing more than a look at its length.
    explicit LongPath(const std::string& host);
    LongPath(const LongPath&) = delete;
    LongPath& operator=(const LongPath&) = delete;

    // The path to hand to a system call. For a long one it names the held directory through
    // /proc/self/fd, so that the kernel looks up only what lies below it; where no directory
    // on the way could be opened it is the path itself, and the call fails as it would.
    const char* c_str() const { return path_; }

private:
    const char* path_;
    std::string below_;
    std::shared_ptr<const int> held_;
};

// Directories held for long paths are dropped: after a rename, what they were opened by
// may name another directory now.
void ForgetLongPathDirectories();

}  // namespace zarvik::platform
