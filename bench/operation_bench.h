#pragma once
// What the benchmarks of whole file operations share: a scratch directory mapped as drive B:,
// files of a given size, the progress window run headless over a list of jobs as the program
// runs it, a Unix tool timed on the same data, and the counters that set the two side by side.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "fileops/form_copy.h"
#include "platform/filesystem.h"
#include "ui/headless.h"

namespace bench {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

inline constexpr int64_t kBigBytes = int64_t{1} << 30;

// A fresh directory for one benchmark, mapped as drive B:, removed when it ends.
class Scratch {
public:
    explicit Scratch(const std::string& name)
        : dir_(fs::temp_directory_path() / ("zarvik_bench_" + name + "_" + std::to_string(::getpid()))) {
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        zarvik::platform::SetDriveMap("C=/;B=" + dir_.string());
    }
    ~Scratch() {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
        zarvik::platform::SetDriveMap("");
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    const fs::path& Path() const { return dir_; }

private:
    fs::path dir_;
};

// A file of `bytes` bytes made of one block of `block` repeated (cut at the end).
inline void WriteRepeated(const fs::path& path, int64_t bytes, const std::vector<char>& block) {
    std::ofstream out(path, std::ios::binary);
    for (int64_t done = 0; done < bytes; done += static_cast<int64_t>(block.size())) {
        out.write(block.data(), static_cast<std::streamsize>(std::min<int64_t>(static_cast<int64_t>(block.size()), bytes - done)));
    }
}

// Bytes without a pattern a cache of repeated blocks could make easy.
inline std::vector<char> RandomBlock(size_t size, uint64_t seed) {
    std::vector<char> block(size);
    for (char& c : block) {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        c = static_cast<char>(seed >> 32);
    }
    return block;
}

inline void WriteFile(const fs::path& path, int64_t bytes) {
    std::vector<char> block(static_cast<size_t>(std::min<int64_t>(bytes, 1 << 20)));
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 31 + i / 4096);
    WriteRepeated(path, bytes, block);
}

// Runs an operation of the progress window, as the program does, over the entries.
class Operations {
public:
    explicit Operations(int32_t chunk = 65536) {
        app_.Opt.Chunk = chunk;
        app_.Windows = &ws_;
        ws_.OnModal("FormCopy", [](zarvik::ui::Form&) {});
    }
    zarvik::App& Application() { return app_; }
    // The seconds the operation took; it must end with `failed` entries in a state.
    // An operation on an image reads the image file given.
    double Run(const std::string& name, std::vector<zarvik::CopyListEntry> entries, double bytes, int32_t failed = 0,
               const std::string& image = {}) {
        auto op = std::make_shared<zarvik::FileOperation>();
        op->CopyCommand = name;
        op->CopyImagePath = image;
        op->RunningCopyListLast = static_cast<int32_t>(entries.size()) - 1;
        op->RunningCopyList = std::move(entries);
        op->RunningCopyList.resize(op->RunningCopyList.size() + 5);
        op->CopyTotalBytes = bytes;
        const auto start = Clock::now();
        window_.Show(op);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        app_.CopyRunning = zarvik::kFalse;
        if (op->ErrorCount != failed) std::abort();
        last_ = op;
        return seconds;
    }
    // The operation that ran last, with its results.
    const zarvik::FileOperation& Last() const { return *last_; }

private:
    zarvik::ui::HeadlessWindowSystem ws_;
    zarvik::App app_;
    zarvik::CopyFormWindow window_{app_};
    std::shared_ptr<zarvik::FileOperation> last_;
};

// The seconds a shell command took; it must end with status 0.
inline double Shell(const std::string& command) {
    const auto start = Clock::now();
    if (std::system(command.c_str()) != 0) std::abort();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

inline std::string Quoted(const fs::path& p) { return "'" + p.string() + "'"; }

inline zarvik::CopyListEntry Job(const std::string& source, const std::string& target, double size, int16_t topLevel) {
    zarvik::CopyListEntry e;
    e.Source = source;
    e.Target = target;
    e.Size = size;
    e.TopLevel = topLevel;
    return e;
}

// Both rates and the ratio (theirs / ours: at least 1 means at least as fast as the tool).
inline void Report(benchmark::State& state, double ours, double theirs, double units, const char* unit) {
    state.counters[std::string("zarvik_") + unit] = units / ours;
    state.counters[std::string("tool_") + unit] = units / theirs;
    state.counters["ratio"] = theirs / ours;
}

}  // namespace bench
