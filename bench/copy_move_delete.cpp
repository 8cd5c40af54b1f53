// Copy, move and delete as the user starts them, each a whole process against the Unix tool
// doing the same work on the same data in the same run: one file of 1 GiB (its source cached and
// not) and one of 256 MiB cached (also against the page cache's limit for it), trees of 1,000
// and 10,000 small files (times, modes and extended attributes carried, as
// `cp -r --preserve=mode,timestamps,xattr` carries them), 1,000 files moved from a tmpfs to
// the disk, and a tree of 10,000 files deleted on the disk and on a tmpfs (the trees: 100
// folders of 4 KiB files, and for 10,000 files also nested folders of varied sizes as a user's
// data lies, and 100 levels of 100 files); and chains of 1,000 and 3,000 folders, each holding
// a small file and the next, copied (against `cp -a`), moved from a tmpfs to the disk (against
// `mv`) and deleted (against `rm -r`, also 10,000 deep), that move of chains 1,000, 3,000 and
// 10,000 deep, and their move to another drive letter both ways between a tmpfs and the disk,
// against the program's own copy and delete of them, and the time, CPU time and peak memory of
// copying and deleting chains 1,000, 3,000 and 10,000 deep against one folder of as many
// entries. A chain of 3,000 folders has paths longer than the system's limit of 4,096 bytes:
// `rm -r` deletes it, but `cp -a` and `mv` stop at that length with "File name too long", so
// those two rows set the program's whole copy beside the tool's time until it stops (counters
// named so).
//
// This program is both sides' runner: `bench_copy_move_delete --run copy|move|move-to-drive|delete
// LEFT NAME [RIGHT]` starts the program's providers headless, reads the directory LEFT into the left
// side and RIGHT into the right one, selects NAME and runs the command on it, as a user at the
// window does; the benchmarks run it as a process, so the work list, the walk and every stat
// are timed with the copy. Each pair runs ours and the tool's in turn (the order alternates),
// after a sync that leaves no dirty pages of the one to the other; the counters give the
// median of the pairs' ratios of wall and of CPU time (ours / theirs: the goal is at most 1.05,
// 1.0 for the big copy and the delete).
// The runner also tells its own time from the command to the end (`ratio_without_start_and_reads`
// sets it beside the tool's whole process): a user starts the command in the running program, whose
// start (some 20 ms of loading the program and its libraries here) is paid once, not per copy.
// By hand, as `<time-tool> --vs 'cp -r …' -- build/bench/bench_copy_move_delete --run copy …`.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "fileops/delete_files.h"
#include "fileops/start_operation.h"
#include "platform/filesystem.h"
#include "operation_bench.h"

namespace {

namespace fs = std::filesystem;
using bench::Pair;
using bench::RunPairs;

// ---- The runner: one command of the program in a process of its own -------------------

int RunCommand(const std::string& command, const std::string& left, const std::string& name, const std::string& right) {
    using namespace zarvik;
    // Both directories lie on C:, so a move between file systems is a move on one drive.
    bench::HeadlessProgram program;
    App& app = program.Application();
    app.Opt.DeleteNotEmptyDirs = 1;  // the question of a full directory is the user's, not timed
    // "move-to-drive": RIGHT is a drive of its own (M:), so the move is a copy and a removal.
    if (command == "move-to-drive") platform::SetDriveMap("C=/;M=" + right);
    if (!program.Read(kRightSide, right.empty() ? left : right) || !program.Read(kLeftSide, left)) return 2;
    const int32_t row = program.Row(name);
    if (row < 0) return 2;
    // The clock starts where the user's does: the program runs and both sides are read.
    const auto start = bench::Clock::now();
    app.Sides[kLeftSide].DirEntries[static_cast<size_t>(row)].Selected = kTrue;
    if (command == "copy") {
        InternalCopy(app);
    } else if (command == "move" || command == "move-to-drive") {
        InternalMove(app);
    } else if (command == "delete") {
        app.Answers.DeleteConfirmed = kTrue;  // as after "All" to the confirmation
        InternalDelete(app);
    } else {
        std::fprintf(stderr, "unknown command %s\n", command.c_str());
        return 2;
    }
    bench::TellCommandSeconds(std::chrono::duration<double>(bench::Clock::now() - start).count());
    // A failed entry shows as a message; the process says so in its status.
    return program.Windows().MessageBoxes().empty() ? 0 : 1;
}

// ---- The benchmarks -----------------------------------------------------------------------

// The clean pages of a file leave the page cache (no rights needed, as dropping all would).
void Uncache(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY);
    if (fd < 0) return;
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

class Scratch {
public:
    Scratch(const fs::path& base, const std::string& name)
        : dir_(base / ("zarvik_bench_" + name + "_" + std::to_string(::getpid()))) {
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    ~Scratch() {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    fs::path operator/(const std::string& name) const { return dir_ / name; }

private:
    fs::path dir_;
};

void WriteFile(const fs::path& path, int64_t bytes) {
    std::vector<char> block(static_cast<size_t>(std::min<int64_t>(bytes, 1 << 20)));
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 31 + i / 4096);
    std::ofstream out(path, std::ios::binary);
    for (int64_t done = 0; done < bytes; done += static_cast<int64_t>(block.size())) {
        out.write(block.data(), static_cast<std::streamsize>(std::min<int64_t>(static_cast<int64_t>(block.size()), bytes - done)));
    }
}

// `count` files of 4 KiB in a tree of 100 files a directory.
void MakeTree(const fs::path& top, int count) {
    for (int i = 0; i < count; ++i) {
        const fs::path dir = top / ("d" + std::to_string(i / 100));
        if (i % 100 == 0) fs::create_directories(dir);
        WriteFile(dir / ("f" + std::to_string(i)), 4096);
    }
}

// `count` files in folders as a user keeps them: nested up to four levels below `top`, 1 to
// 200 files a folder, most of them small (seven in ten under 4 KiB, one in twenty up to
// 128 KiB), some hidden and some with blanks in their names. The same tree each time.
void MakeNestedTree(const fs::path& top, int count) {
    uint64_t seed = 88172645463325252u;
    const auto next = [&seed](uint64_t below) { return bench::XorShift(seed) % below; };
    std::vector<std::pair<fs::path, int>> folders;  // each folder and its depth, in the order made
    int made = 0;
    for (size_t at = 0; made < count; ++at) {
        if (at == folders.size()) folders.emplace_back(top / ("Folder " + std::to_string(at)), 1);
        const auto [dir, depth] = folders[at];
        fs::create_directories(dir);
        const int files = std::min(count - made, static_cast<int>(1 + next(200)));
        for (int i = 0; i < files; ++i, ++made) {
            const uint64_t kind = next(100);
            const int64_t bytes = kind < 70 ? static_cast<int64_t>(next(4096))
                                  : kind < 95 ? static_cast<int64_t>(4096 + next(28 * 1024))
                                              : static_cast<int64_t>(32 * 1024 + next(96 * 1024));
            const std::string name = (i % 17 == 0 ? "." : "") + std::string(i % 5 == 0 ? "file " : "f") +
                                     std::to_string(made) + (i % 3 == 0 ? ".txt" : ".dat");
            WriteFile(dir / name, bytes);
        }
        if (depth < 4) {
            for (uint64_t k = next(4); k > 0; --k) folders.emplace_back(dir / ("sub" + std::to_string(folders.size())), depth + 1);
        }
    }
}

// A chain of `depth` folders "d" below `top`, each holding a file "f" of 100 bytes and the next
// folder; made from each folder's descriptor, since its paths outgrow the system's limit.
void MakeChain(const fs::path& top, int depth) {
    fs::create_directories(top);
    int at = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const std::string bytes(100, 'x');
    for (int i = 0; i < depth && at >= 0; ++i) {
        if (::mkdirat(at, "d", 0755) != 0) std::abort();
        const int next = ::openat(at, "d", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(at);
        at = next;
        const int file = at < 0 ? -1 : ::openat(at, "f", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (file < 0 || ::write(file, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
        ::close(file);
    }
    if (at < 0) std::abort();
    ::close(at);
}

// True when the deepest path of a chain made at `top` is longer than the system's limit for a
// path (PATH_MAX), which `cp` and `mv` cannot go past.
bool PastPathLimit(const fs::path& top, int depth) { return top.string().size() + 2 * static_cast<size_t>(depth) + 2 >= 4096; }

// Removes what stands at `path`, however deep (std::filesystem goes by paths, which a chain
// outgrows).
void RemoveDeep(const fs::path& path) {
    if (fs::exists(fs::symlink_status(path))) bench::Shell("rm -rf " + bench::Quoted(path));
}

const fs::path kDisk = "/tmp";
const fs::path kMemory = "/dev/shm";

// The page cache's limit for a copy of one file: opened, copied inside the kernel to its end
// in as few calls as it takes, closed; no tool copies a cached file for less.
int CopyInKernel(const char* from, const char* to) {
    const int in = ::open(from, O_RDONLY | O_CLOEXEC);
    const int out = ::open(to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (in < 0 || out < 0) return 2;
    for (ssize_t n; (n = ::copy_file_range(in, nullptr, out, nullptr, size_t{1} << 30, 0)) != 0;) {
        if (n < 0) return 1;
    }
    return ::close(out) == 0 && ::close(in) == 0 ? 0 : 1;
}

// The arguments: the file's size in MiB; 1 with the source cached, 0 with it out of the cache
// before each run.
void BM_CopyOneFileAgainstCp(benchmark::State& state) {
    Scratch s(kDisk, "big");
    fs::create_directories(s / "src");
    fs::create_directories(s / "ours");
    WriteFile(s / "src/big.bin", state.range(0) << 20);
    const bool cached = state.range(1) == 1;
    RunPairs(state, {{bench::Self(), "--run", "copy", (s / "src").string(), "big.bin", (s / "ours").string()},
                     {"cp", (s / "src/big.bin").string(), (s / "cp.bin").string()},
                     [&] {
                         fs::remove(s / "ours/big.bin");
                         fs::remove(s / "cp.bin");
                         if (!cached) {
                             ::sync();
                             Uncache(s / "src/big.bin");
                         }
                     }});
}
BENCHMARK(BM_CopyOneFileAgainstCp)
    ->Args({1024, 1})
    ->Args({1024, 0})
    ->Args({256, 1})
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// A cached file of 256 MiB copied by the program against the page cache's limit for it
// (CopyInKernel, a process of the same kind as the program's runner): the goal is 1.05.
void BM_Copy256MiBWarmAgainstPageCacheLimit(benchmark::State& state) {
    Scratch s(kDisk, "limit");
    fs::create_directories(s / "src");
    fs::create_directories(s / "ours");
    WriteFile(s / "src/big.bin", int64_t{256} << 20);
    RunPairs(state, {{bench::Self(), "--run", "copy", (s / "src").string(), "big.bin", (s / "ours").string()},
                     {bench::Self(), "--copy-in-kernel", (s / "src/big.bin").string(), (s / "limit.bin").string()},
                     [&] {
                         fs::remove(s / "ours/big.bin");
                         fs::remove(s / "limit.bin");
                     }});
}
BENCHMARK(BM_Copy256MiBWarmAgainstPageCacheLimit)->UseManualTime()->Iterations(21)->Unit(benchmark::kMillisecond);

// `count` files of 4 KiB, 100 to a folder, each folder of 100 inside the one before: a tree
// as wide as it is deep, where every entry's path runs through up to a hundred folders.
void MakeLevels(const fs::path& top, int count) {
    fs::path dir = top;
    for (int i = 0; i < count; ++i) {
        if (i % 100 == 0) {
            dir /= "level" + std::to_string(i / 100);
            fs::create_directories(dir);
        }
        WriteFile(dir / ("f" + std::to_string(i)), 4096);
    }
}

// The arguments: the number of files, and 0 for folders of 100 files of 4 KiB side by side,
// 1 for nested folders of varied sizes (MakeNestedTree), 2 for 100 files in each of 100
// folders one inside the other (MakeLevels).
// The levels' copy against the build before the work list kept its paths by folder, whose
// entries each held their whole paths (the runner's copy of the levels as whole processes, ten
// interleaved pairs, each run with the removal of the copy before it, medians on a loaded
// machine): that build 0.89 s, 0.67 s CPU (0.156 s user); since paths are kept by folder and
// each made from the last entry's, 0.76 s, 0.61 s CPU (0.150 s user): 0.87 times its wall time
// and 0.92 times its CPU time. Before the paths were made so, 1.23 times that build's time.
void BM_CopyTreeAgainstCpR(benchmark::State& state) {
    Scratch s(kDisk, "tree");
    fs::create_directories(s / "ours");
    if (state.range(1) == 1) {
        MakeNestedTree(s / "src/tree", static_cast<int>(state.range(0)));
    } else if (state.range(1) == 2) {
        MakeLevels(s / "src/tree", static_cast<int>(state.range(0)));
    } else {
        MakeTree(s / "src/tree", static_cast<int>(state.range(0)));
    }
    RunPairs(state, {{bench::Self(), "--run", "copy", (s / "src").string(), "tree", (s / "ours").string()},
                     {"cp", "-r", "--preserve=mode,timestamps,xattr", (s / "src/tree").string(), (s / "cp").string()},
                     [&] {
                         fs::remove_all(s / "ours/tree");
                         fs::remove_all(s / "cp");
                     }});
}
BENCHMARK(BM_CopyTreeAgainstCpR)
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Args({10000, 2})
    ->UseManualTime()
    ->Iterations(7)
    ->Unit(benchmark::kMillisecond);

void BM_Move1000FilesFromTmpfsAgainstMv(benchmark::State& state) {
    Scratch memory(kMemory, "move");
    Scratch disk(kDisk, "move");
    fs::create_directories(disk / "ours");
    fs::create_directories(disk / "mv");
    RunPairs(state, {{bench::Self(), "--run", "move", (memory / "ours").string(), "tree", (disk / "ours").string()},
                     {"mv", (memory / "mv/tree").string(), (disk / "mv/tree").string()},
                     [&] {
                         for (const char* side : {"ours", "mv"}) {
                             fs::remove_all(disk / side / "tree");
                             if (!fs::exists(memory / side / "tree")) MakeTree(memory / side / "tree", 1000);
                         }
                     }});
}
BENCHMARK(BM_Move1000FilesFromTmpfsAgainstMv)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// The arguments: 0 for 10,000 files of 4 KiB in 100 folders, 1 for 10,000 in nested folders of
// varied sizes (MakeNestedTree); and 0 for the disk, 1 for a tmpfs, where no disk waits and
// the two programs' own work alone is timed.
void BM_Delete10000FilesAgainstRmR(benchmark::State& state) {
    Scratch s(state.range(1) == 1 ? kMemory : kDisk, "delete");
    const bool nested = state.range(0) == 1;
    RunPairs(state, {{bench::Self(), "--run", "delete", (s / "ours").string(), "tree"},
                     {"rm", "-r", (s / "rm/tree").string()},
                     [&] {
                         for (const char* side : {"ours", "rm"}) {
                             if (fs::exists(s / side / "tree")) continue;
                             if (nested) {
                                 MakeNestedTree(s / side / "tree", 10000);
                             } else {
                                 MakeTree(s / side / "tree", 10000);
                             }
                         }
                     }});
}
BENCHMARK(BM_Delete10000FilesAgainstRmR)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);

// The argument: the chain's depth (below, see MakeChain).
void BM_CopyChainAgainstCpA(benchmark::State& state) {
    Scratch s(kDisk, "chain_copy");
    const auto depth = static_cast<int>(state.range(0));
    fs::create_directories(s / "ours");
    MakeChain(s / "src/chain", depth);
    RunPairs(state, {{bench::Self(), "--run", "copy", (s / "src").string(), "chain", (s / "ours").string()},
                     {"cp", "-a", (s / "src/chain").string(), (s / "cp").string()},
                     [&] {
                         RemoveDeep(s / "ours/chain");
                         RemoveDeep(s / "cp");
                     },
                     PastPathLimit(s / "src/chain", depth)});
    RemoveDeep(s / "src");
    RemoveDeep(s / "ours/chain");
    RemoveDeep(s / "cp");
}
BENCHMARK(BM_CopyChainAgainstCpA)->Arg(1000)->Arg(3000)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// The chain of the argument's depth moved by the program from a tmpfs to the disk (side
// "ours") against `tool`, which does its work on side `other`: given the tmpfs's and the disk's
// folders of that side, it takes their "chain" from the one to the other.
void MoveChainFromTmpfs(benchmark::State& state, const char* scratch, const char* other,
                        const std::function<std::vector<std::string>(const fs::path&, const fs::path&)>& tool,
                        bool toolStopsAtPathLimit) {
    Scratch memory(kMemory, scratch);
    Scratch disk(kDisk, scratch);
    const auto depth = static_cast<int>(state.range(0));
    fs::create_directories(disk / "ours");
    fs::create_directories(disk / other);
    const auto clear = [&] {
        for (const char* side : {"ours", other}) RemoveDeep(disk / side / "chain");
    };
    RunPairs(state, {{bench::Self(), "--run", "move", (memory / "ours").string(), "chain", (disk / "ours").string()},
                     tool(memory / other, disk / other),
                     [&] {
                         clear();
                         for (const char* side : {"ours", other}) {
                             // A tool that stopped short left its source: it is made anew.
                             RemoveDeep(memory / side / "chain");
                             MakeChain(memory / side / "chain", depth);
                         }
                     },
                     toolStopsAtPathLimit && (PastPathLimit(memory / other / "chain", depth) ||
                                              PastPathLimit(disk / other / "chain", depth))});
    clear();
    for (const char* side : {"ours", other}) RemoveDeep(memory / side / "chain");
}

// The chain moved from a tmpfs to the disk: its folders are copied and the source removed.
void BM_MoveChainAcrossFileSystemsAgainstMv(benchmark::State& state) {
    MoveChainFromTmpfs(state, "chain_move", "mv", [](const fs::path& from, const fs::path& to) {
        return std::vector<std::string>{"mv", (from / "chain").string(), (to / "chain").string()};
    }, true);
}
BENCHMARK(BM_MoveChainAcrossFileSystemsAgainstMv)->Arg(1000)->Arg(3000)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// The same move set beside the program's own copy of the chain to the disk followed by its own
// delete of the source, two processes in a row: a move across file systems is one copy and one
// delete, and is to cost no more than they do apart (the "tool" figures are theirs together).
void BM_MoveChainAcrossFileSystemsAgainstCopyThenDelete(benchmark::State& state) {
    MoveChainFromTmpfs(state, "chain_move_parts", "parts", [](const fs::path& from, const fs::path& to) {
        const std::string self = bench::Quoted(bench::Self());
        return std::vector<std::string>{"sh", "-c",
                                        self + " --run copy " + bench::Quoted(from) + " chain " + bench::Quoted(to) + " && " +
                                            self + " --run delete " + bench::Quoted(from) + " chain"};
    }, false);
}
BENCHMARK(BM_MoveChainAcrossFileSystemsAgainstCopyThenDelete)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// The chain of the first argument's depth moved to another drive letter, from a tmpfs to the
// disk (second argument 0) or from the disk to a tmpfs (1): the program copies it and removes
// the source as it was copied. Beside it the program's own copy of the chain followed by its own
// delete of the source, two processes in a row: the move is to cost no more than they do apart
// (the "tool" figures are theirs together).
void BM_MoveChainToAnotherDriveAgainstCopyThenDelete(benchmark::State& state) {
    Scratch memory(kMemory, "chain_move_drive");
    Scratch disk(kDisk, "chain_move_drive");
    const auto depth = static_cast<int>(state.range(0));
    const bool toMemory = state.range(1) == 1;
    const Scratch& from = toMemory ? disk : memory;
    const Scratch& to = toMemory ? memory : disk;
    for (const char* side : {"ours", "parts"}) fs::create_directories(to / side);
    const auto clear = [&] {
        for (const char* side : {"ours", "parts"}) RemoveDeep(to / side / "chain");
    };
    const std::string self = bench::Quoted(bench::Self());
    RunPairs(state, {{bench::Self(), "--run", "move-to-drive", (from / "ours").string(), "chain", (to / "ours").string()},
                     {"sh", "-c",
                      self + " --run copy " + bench::Quoted(from / "parts") + " chain " + bench::Quoted(to / "parts") + " && " +
                          self + " --run delete " + bench::Quoted(from / "parts") + " chain"},
                     [&] {
                         clear();
                         for (const char* side : {"ours", "parts"}) {
                             RemoveDeep(from / side / "chain");
                             MakeChain(from / side / "chain", depth);
                         }
                     }});
    clear();
    for (const char* side : {"ours", "parts"}) RemoveDeep(from / side / "chain");
}
BENCHMARK(BM_MoveChainToAnotherDriveAgainstCopyThenDelete)
    ->Args({1000, 0})
    ->Args({3000, 0})
    ->Args({10000, 0})
    ->Args({1000, 1})
    ->Args({3000, 1})
    ->Args({10000, 1})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// The arguments: the chain's depth, and 0 for the disk, 1 for a tmpfs.
void BM_DeleteChainAgainstRmR(benchmark::State& state) {
    Scratch s(state.range(1) == 1 ? kMemory : kDisk, "chain_delete");
    const auto depth = static_cast<int>(state.range(0));
    RunPairs(state, {{bench::Self(), "--run", "delete", (s / "ours").string(), "chain"},
                     {"rm", "-r", (s / "rm/chain").string()},
                     [&] {
                         for (const char* side : {"ours", "rm"}) {
                             if (!fs::exists(s / side / "chain")) MakeChain(s / side / "chain", depth);
                         }
                     }});
    for (const char* side : {"ours", "rm"}) RemoveDeep(s / side / "chain");
}
BENCHMARK(BM_DeleteChainAgainstRmR)
    ->ArgsProduct({{1000, 3000, 10000}, {0, 1}})
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// A folder holding `count` folders and `count` files of 100 bytes: as many entries as a chain
// `count` deep, side by side.
void MakeFlatFolder(const fs::path& top, int count) {
    fs::create_directories(top);
    const std::string bytes(100, 'x');
    for (int i = 0; i < count; ++i) {
        fs::create_directory(top / ("d" + std::to_string(i)));
        std::ofstream(top / ("f" + std::to_string(i)), std::ios::binary) << bytes;
    }
}

// The copy (first argument 0) and the delete (1) of a chain as deep as the second argument,
// each against the same command on one folder of as many entries (as many folders and files),
// whole processes in turn: their wall and CPU time and peak resident memory. A work list keeps
// each folder once and makes an entry's path from its folder's, so that the chain costs what
// the flat folder costs (the goal: at most 1.2 times its CPU time and its peak). The delete's
// rows set `rm -r` of the chain beside them. Measured (pinned, load 2 to 5): the copy's peak
// 1.00 to 1.03, 1.04 to 1.06 and 1.08 to 1.09 of the flat folder's at 1,000, 3,000 and 10,000
// deep (1.26 at 10,000 while the walk's levels were blocks of two, each with its entry), the
// delete's 0.98 to 1.00.
void BM_PeakMemoryOfChainAgainstFlatFolder(benchmark::State& state) {
    const auto kDepth = static_cast<int>(state.range(1));
    const bool copy = state.range(0) == 0;
    Scratch s(kDisk, "chain_peak");
    fs::create_directories(s / "ours");
    if (copy) {
        MakeChain(s / "src/chain", kDepth);
        MakeFlatFolder(s / "src/flat", kDepth);
    }
    std::vector<double> chainMiB, flatMiB, ratios, toolMiB, cpuRatios, wallRatios, chainCpu, flatCpu;
    bool flatFirst = false;
    for (auto _ : state) {
        bench::ProcessUse chain, flat;
        for (int k = 0; k < 2; ++k) {
            const bool isFlat = (k == 0) == flatFirst;
            const std::string name = isFlat ? "flat" : "chain";
            bench::ProcessUse& use = isFlat ? flat : chain;
            if (copy) {
                RemoveDeep(s / "ours" / name);
                use = bench::RunProcessForPeak({bench::Self(), "--run", "copy", (s / "src").string(), name, (s / "ours").string()});
            } else {
                RemoveDeep(s / "del" / name);
                if (isFlat) {
                    MakeFlatFolder(s / "del/flat", kDepth);
                } else {
                    MakeChain(s / "del/chain", kDepth);
                }
                use = bench::RunProcessForPeak({bench::Self(), "--run", "delete", (s / "del").string(), name});
            }
        }
        flatFirst = !flatFirst;
        if (!chain.Succeeded || !flat.Succeeded) {
            state.SkipWithError("a run failed");
            break;
        }
        state.SetIterationTime(chain.WallSeconds);
        chainMiB.push_back(static_cast<double>(chain.PeakKib) / 1024);
        flatMiB.push_back(static_cast<double>(flat.PeakKib) / 1024);
        ratios.push_back(static_cast<double>(chain.PeakKib) / static_cast<double>(std::max(flat.PeakKib, 1L)));
        chainCpu.push_back(chain.CpuSeconds);
        flatCpu.push_back(flat.CpuSeconds);
        cpuRatios.push_back(chain.CpuSeconds / std::max(flat.CpuSeconds, 1e-6));
        wallRatios.push_back(chain.WallSeconds / std::max(flat.WallSeconds, 1e-6));
        if (!copy) {
            RemoveDeep(s / "rm/chain");
            MakeChain(s / "rm/chain", kDepth);
            toolMiB.push_back(static_cast<double>(bench::RunProcessForPeak({"rm", "-r", (s / "rm/chain").string()}).PeakKib) / 1024);
        }
    }
    state.counters["chain_peak_MiB"] = bench::Median(chainMiB);
    state.counters["flat_peak_MiB"] = bench::Median(flatMiB);
    state.counters["peak_ratio"] = bench::Median(ratios);
    state.counters["chain_cpu_s"] = bench::Median(chainCpu);
    state.counters["flat_cpu_s"] = bench::Median(flatCpu);
    state.counters["cpu_ratio"] = bench::Median(cpuRatios);
    state.counters["wall_ratio"] = bench::Median(wallRatios);
    if (!toolMiB.empty()) state.counters["rm_r_chain_peak_MiB"] = bench::Median(toolMiB);
    for (const char* side : {"src", "ours", "del", "rm"}) RemoveDeep(s / side);
}
BENCHMARK(BM_PeakMemoryOfChainAgainstFlatFolder)
    ->ArgsProduct({{0, 1}, {1000, 3000, 10000}})
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--copy-in-kernel") == 0) return CopyInKernel(argv[2], argv[3]);
    if (argc >= 5 && std::strcmp(argv[1], "--run") == 0) {
        return RunCommand(argv[2], argv[3], argv[4], argc >= 6 ? argv[5] : "");
    }
    bench::Self() = fs::canonical("/proc/self/exe").string();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
