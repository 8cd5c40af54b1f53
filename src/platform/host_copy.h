#pragma once
// The copies of single host entries that the file access and the move across file systems
// share (platform sources only): a regular file from its open descriptor, a link as a link.
#include <cstdint>
#include <string>
#include <vector>

struct stat;

namespace zarvik::platform {

struct TakenEntry;

// What the copies into one target tree learned of the kernel's copy: the source file systems
// it refused to copy from (a kernel that copies only within one file system, or an older one
// without the call). Their further files are read and written at once, without asking the
// kernel again for each.
struct KernelCopy {
    std::vector<uint64_t> RefusedFrom;  // devices
};

// Copies the data of the regular file open as `in` (`st` its facts: its size, its blocks, its
// device) into the open file `out`, keeping its holes; the kernel copies where it can, the bytes
// are read and written where it cannot. False where a read or a write failed.
bool CopyHostData(int in, int out, const struct ::stat& st, KernelCopy* kernel);
// Copies the regular file open as `in` (`st` its facts) to a new entry `name` of the directory
// `dirFd` (AT_FDCWD: a host path, which must not exist), keeping its mode, times and user
// extended attributes; on failure nothing is left at the target. A durable copy is on the
// medium when this returns; otherwise the caller makes it so (a tree is written out at once
// when it is whole, not a wait for the disk per file). `written`, where given, receives what
// the copy was when its write ended. `kernel`, where given, is shared by the copies into one
// target tree.
bool CopyOpenHostFileAt(int in, const struct ::stat& st, int dirFd, const char* name, bool durable,
                        TakenEntry* written = nullptr, KernelCopy* kernel = nullptr);
// The regular file `name` of the directory `dirFd` (AT_FDCWD: a path), opened for reading
// and never through a link; -1 when it is anything else now.
int OpenRegularAt(int dirFd, const char* name, struct ::stat& st);
// Copies the symbolic link `name` of the directory `dirFd` as a link to `toName` in the
// directory `toFd` (AT_FDCWD: a host path): what it names is not read.
bool CopyHostLinkInto(int dirFd, const char* name, int toFd, const char* toName);
// The same to a host path `to`, and from a host path `from`.
bool CopyHostLinkAt(int dirFd, const char* name, const std::string& to);
bool CopyHostLink(const std::string& from, const std::string& to);

}  // namespace zarvik::platform
