// Extracting every member of an archive as the user does it, a whole process against the
// tool that extracts the same archive into the same file system in the same run: a TAR and
// a ZIP (stored) of 100,000 small members in 100 folders, the same number shaped as users'
// trees are (1,110 folders three deep, files at every depth, of 0 to 2,000 bytes), and a TAR
// and a ZIP of 1 GiB (64 members of 16 MiB, half random, half compressible), against
// `tar -xf`, `bsdtar -xf` and `unzip -q`.
//
// This program is both sides' runner: `bench_archive_extraction --run DIR NAME DEST` starts
// the program's providers headless, reads DEST into the right side and DIR into the left,
// opens NAME as Enter opens an archive, selects every row of its listing and runs "Copy"
// with the members extracted straight to the other side, as a user does with that option on.
// Each pair runs ours and the tool's in turn (the order alternating), the archive in the page
// cache and the destination empty for both, after a sync; `ratio` is the median of the
// pairs' ratios (ours / theirs: the goal is at most 1), and each side's files are counted
// after its run. The archives are made once under /tmp and reused by later runs.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "operation_bench.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSmallMembers = 100000;
constexpr int kSmallFolders = 100;
constexpr int kNestedFanOut = 10;  // folders in each folder, three levels deep
constexpr int kNestedLargest = 2000;
constexpr int kBigMembers = 64;
constexpr int16_t kCopyCode = 6;
const fs::path kRoot = "/tmp/zarvik_bench_extract";

// ---- The runner ---------------------------------------------------------------------------

int ExtractAll(const std::string& dir, const std::string& name, const std::string& destination) {
    using namespace zarvik;
    bench::HeadlessProgram program;
    App& app = program.Application();
    program.EnterArchivesDirectly({".TAR", ".ZIP"});
    app.Opt.DirectExtract = 1;
    if (!program.Read(kRightSide, destination) || !program.Read(kLeftSide, dir) || !program.Open(name)) return 2;
    if (app.Sides[kLeftSide].DirType != kDirTypeArchive) return 2;
    program.SelectAll();
    program.Command(kCopyCode);
    // A failed member shows as a message; the process says so in its status.
    return program.Windows().MessageBoxes().empty() ? 0 : 1;
}

// ---- The benchmarks -----------------------------------------------------------------------

void Run(const std::string& command) {
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "failed: %s\n", command.c_str());
        std::abort();
    }
}

// The archive of the tree made by `make` (run in the tree's directory, the archive's path
// appended), once.
fs::path Archive(const std::string& name, const fs::path& tree, const std::string& make) {
    const fs::path path = kRoot / name;
    if (!fs::exists(path)) {
        Run("cd " + bench::Quoted(tree) + " && " + make + " " + bench::Quoted(path.string() + ".part") + " . >/dev/null");
        fs::rename(path.string() + ".part", path);
    }
    return path;
}

// The tree `fill` makes in the folder of that name under the root, once (a marker file says
// that it is complete).
fs::path Tree(const std::string& name, void (*fill)(const fs::path&)) {
    const fs::path tree = kRoot / name;
    const fs::path done = kRoot / (name + ".done");
    if (!fs::exists(done)) {
        fs::remove_all(tree);
        fs::create_directories(tree);
        fill(tree);
        std::ofstream(done) << "complete\n";
    }
    return tree;
}

// 100,000 members in 100 folders, a third of them of 700 bytes, the others empty.
void FillSmall(const fs::path& tree) {
    for (int f = 0; f < kSmallFolders; ++f) fs::create_directories(tree / ("dir" + std::to_string(f)));
    const std::string text(700, 'd');
    for (int i = 0; i < kSmallMembers; ++i) {
        std::ofstream out(tree / ("dir" + std::to_string(i % kSmallFolders)) / ("member" + std::to_string(i) + ".txt"));
        if (i % 3 == 0) out << text;
    }
}

// 100,000 members in 10 folders of 10 folders of 10 folders, spread over all 1,110 of them,
// of 0 to 2,000 bytes each in no order (the same every time), as a user's tree holds files
// beside its folders at every depth.
void FillNested(const fs::path& tree) {
    std::vector<fs::path> folders;
    for (int a = 0; a < kNestedFanOut; ++a) {
        const fs::path top = tree / ("folder" + std::to_string(a));
        folders.push_back(top);
        for (int b = 0; b < kNestedFanOut; ++b) {
            const fs::path middle = top / ("sub" + std::to_string(b));
            folders.push_back(middle);
            for (int c = 0; c < kNestedFanOut; ++c) folders.push_back(middle / ("leaf" + std::to_string(c)));
        }
    }
    for (const fs::path& folder : folders) fs::create_directories(folder);
    const std::vector<char> text = bench::TextBlock(kNestedLargest);
    uint64_t seed = 0x9e3779b97f4a7c15u;
    for (int i = 0; i < kSmallMembers; ++i) {
        seed = seed * 6364136223846793005u + 1442695040888963407u;
        const auto size = static_cast<std::streamsize>((seed >> 33) % (kNestedLargest + 1));
        std::ofstream out(folders[static_cast<size_t>(i) % folders.size()] / ("file" + std::to_string(i) + ".dat"), std::ios::binary);
        out.write(text.data(), size);
    }
}

// 64 members of 16 MiB, the even ones random, the odd ones one repeated byte.
void FillBig(const fs::path& tree) {
    fs::create_directories(tree / "d");
    for (int i = 0; i < kBigMembers; ++i) {
        bench::WriteRepeated(tree / "d" / ("m" + std::to_string(i)), int64_t{16} << 20,
                             i % 2 == 0 ? bench::RandomBlock(size_t{1} << 20, 0x5eed + static_cast<uint64_t>(i))
                                        : std::vector<char>(size_t{1} << 20, 'x'));
    }
}

int64_t RegularFilesBelow(const fs::path& dir) {
    int64_t n = 0;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) ++n;
    return n;
}

// `command` extracts the archive named after it into the current directory.
void ExtractAgainst(benchmark::State& state, const fs::path& archive, int64_t files, const std::vector<std::string>& command) {
    if (!bench::Installed(command[0])) {
        state.SkipWithError((command[0] + " is not installed: skipped").c_str());
        return;
    }
    const fs::path ours = kRoot / "ours", theirs = kRoot / "theirs";
    std::vector<std::string> toolCommand = {"sh", "-c", "cd " + bench::Quoted(theirs) + " && exec \"$@\"", "sh"};
    toolCommand.insert(toolCommand.end(), command.begin(), command.end());
    toolCommand.push_back(archive.string());
    Run("cat " + bench::Quoted(archive) + " >/dev/null");  // into the cache
    bool checked = true;
    const auto clear = [&] {
        for (const fs::path& out : {ours, theirs}) {
            fs::remove_all(out);
            fs::create_directories(out);
        }
    };
    // Each side's output is counted before it is cleared for the next run; what an earlier
    // run (of another archive, or one stopped halfway) left is not this run's.
    const auto prepare = [&] {
        for (const fs::path& out : {ours, theirs})
            if (!fs::is_empty(out) && RegularFilesBelow(out) != files) checked = false;
        clear();
    };
    clear();
    bench::RunPairs(state, {{bench::Self(), "--run", archive.parent_path().string(), archive.filename().string(), ours.string()},
                            toolCommand,
                            prepare});
    prepare();
    if (!checked) state.SkipWithError("a side extracted another number of files");
    state.SetItemsProcessed(state.iterations() * files);
}

fs::path SmallTar() { return Archive("small.tar", Tree("small", FillSmall), "tar -cf"); }
fs::path SmallZip() { return Archive("small.zip", Tree("small", FillSmall), "zip -q -r -0"); }
fs::path NestedTar() { return Archive("nested.tar", Tree("nested", FillNested), "tar -cf"); }
fs::path NestedZip() { return Archive("nested.zip", Tree("nested", FillNested), "zip -q -r -0"); }
fs::path BigTar() { return Archive("big.tar", Tree("big", FillBig), "tar -cf"); }
fs::path BigZip() { return Archive("big.zip", Tree("big", FillBig), "zip -q -r"); }

struct Extraction {
    const char* Name;
    fs::path (*Make)();
    int64_t Files;
    std::vector<std::string> Tool;  // extracts the archive named after it into the current directory
    int Iterations;
};

const Extraction kExtractions[] = {
    {"BM_Tar100000MembersAgainstTarXf", SmallTar, kSmallMembers, {"tar", "-xf"}, 5},
    {"BM_Tar100000MembersAgainstBsdtarXf", SmallTar, kSmallMembers, {"bsdtar", "-xf"}, 5},
    {"BM_Zip100000MembersAgainstUnzip", SmallZip, kSmallMembers, {"unzip", "-q"}, 5},
    {"BM_NestedTar100000MembersAgainstTarXf", NestedTar, kSmallMembers, {"tar", "-xf"}, 7},
    {"BM_NestedZip100000MembersAgainstUnzip", NestedZip, kSmallMembers, {"unzip", "-q"}, 7},
    {"BM_Tar1GiBAgainstTarXf", BigTar, kBigMembers, {"tar", "-xf"}, 3},
    {"BM_Zip1GiBAgainstUnzip", BigZip, kBigMembers, {"unzip", "-q"}, 3},
};

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 5 && std::strcmp(argv[1], "--run") == 0) return ExtractAll(argv[2], argv[3], argv[4]);
    bench::Self() = fs::canonical("/proc/self/exe").string();
    for (const Extraction& e : kExtractions) {
        benchmark::RegisterBenchmark(e.Name, [&e](benchmark::State& state) { ExtractAgainst(state, e.Make(), e.Files, e.Tool); })
            ->UseManualTime()
            ->Iterations(e.Iterations)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
