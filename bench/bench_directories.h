#pragma once
// The directories of many files that the benchmarks read, made once under /tmp (or
// $ZARVIK_BENCH_DIR) and reused, and `ls` timed on them.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_set>

#include "whole_process.h"

namespace {

// ZARVIK_BENCH_DIR puts the directories elsewhere (on a tmpfs such as /dev/shm, say).
const std::filesystem::path kRoot =
    std::filesystem::path(std::getenv("ZARVIK_BENCH_DIR") ? std::getenv("ZARVIK_BENCH_DIR") : "/tmp") /
    "zarvik_bench_listing";

// A directory of `count` files with names of mixed length, case and extension and a few
// sizes; made once, then reused (a marker file records that it is complete).
std::filesystem::path MakeDirectory(int64_t count) {
    const std::filesystem::path dir = kRoot / std::to_string(count);
    const std::filesystem::path marker = kRoot / (std::to_string(count) + ".done");
    if (std::filesystem::exists(marker)) return dir;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    static const char* kExt[] = {".txt", ".JPG", ".cpp", ".h", "", ".tar.gz", ".Document"};
    static const char* kStem[] = {"file", "Report_", "img", "a", "Very long file name number "};
    std::string content(64, 'x');
    for (int64_t i = 0; i < count; ++i) {
        std::string name = std::string(kStem[i % 5]) + std::to_string(i * 7919 % (count * 3 + 1)) +
                           "_" + std::to_string(i) + kExt[i % 7];
        std::FILE* f = std::fopen((dir / name).c_str(), "wb");
        if (!f) continue;
        std::fwrite(content.data(), 1, static_cast<size_t>(i % 4) * 16, f);
        std::fclose(f);
    }
    for (int i = 0; i < 20; ++i) std::filesystem::create_directory(dir / ("Dir" + std::to_string(i)));
    std::ofstream(marker) << count << "\n";
    return dir;
}

// A directory of `count` files named and sized as a user's folders hold them: camera
// pictures, documents named in words, music, downloads, source files and a few short and
// hidden names, of 0 bytes to some megabytes (sparse: they take no room on the disk). Made
// once, then reused, under its own name beside the plain directories.
std::filesystem::path MakeUsersDirectory(int64_t count) {
    const std::filesystem::path dir = kRoot / ("users_" + std::to_string(count));
    const std::filesystem::path marker = kRoot / ("users_" + std::to_string(count) + ".done");
    if (std::filesystem::exists(marker)) return dir;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    uint64_t seed = 0x9E3779B97F4A7C15u;
    const auto next = [&seed](uint64_t below) { return bench::XorShift(seed) % below; };
    static const char* kWords[] = {"Report", "report", "Invoice", "budget", "Meeting notes", "draft", "final",
                                   "Project", "summary", "Holiday", "photos", "Contract", "letter", "CV",
                                   "Application form", "presentation", "Q3", "2023", "scan", "copy"};
    static const char* kDocs[] = {".docx", ".pdf", ".xlsx", ".odt", ".txt", ".pptx"};
    static const char* kArtists[] = {"The Beatles", "Miles Davis", "Radiohead", "Nina Simone", "Daft Punk"};
    static const char* kCode[] = {"main", "component_factory", "utils", "README", "Makefile", "index", "test_parser"};
    static const char* kCodeExt[] = {".cpp", ".h", ".py", ".js", "", ".md"};
    auto two = [](uint64_t v) { return (v < 10 ? "0" : "") + std::to_string(v); };
    std::unordered_set<std::string> used;
    for (int64_t i = 0; i < count; ++i) {
        std::string name;
        const uint64_t kind = next(100);
        if (kind < 30) {
            name = next(2) == 0 ? "IMG_2023" + two(1 + next(12)) + two(1 + next(28)) + "_" + two(next(24)) +
                                      two(next(60)) + two(next(60)) + ".jpg"
                                : "DSC" + std::to_string(10000 + next(90000)) + ".JPG";
        } else if (kind < 50) {
            for (uint64_t w = 2 + next(4); w > 0; --w) name += std::string(name.empty() ? "" : " ") + kWords[next(20)];
            if (next(3) == 0) name += " (" + std::to_string(1 + next(9)) + ")";
            name += kDocs[next(6)];
        } else if (kind < 65) {
            name = two(1 + next(20)) + " - " + kArtists[next(5)] + " - Track " + std::to_string(next(1000)) + ".mp3";
        } else if (kind < 80) {
            name = next(2) == 0 ? "invoice_2023-" + two(1 + next(12)) + "-" + two(1 + next(28)) + "_" +
                                      std::to_string(next(100000)) + ".pdf"
                                : "setup-tool-" + std::to_string(next(10)) + "." + std::to_string(next(20)) + "." +
                                      std::to_string(next(100)) + "-x86_64.tar.gz";
        } else if (kind < 92) {
            name = std::string(kCode[next(7)]) + "_" + kCode[next(7)] + std::to_string(next(100)) + kCodeExt[next(6)];
        } else {
            name = std::string(next(3) == 0 ? "." : "") + "notes" + std::to_string(next(1000)) + (next(2) == 0 ? ".txt" : "");
        }
        // A name met before gets " (2)", " (3)" ... before its extension, as a download does.
        if (!used.insert(name).second) {
            const size_t dot = name.find('.', 1);
            const std::string stem = name.substr(0, dot), ext = dot == std::string::npos ? "" : name.substr(dot);
            for (int k = 2; !used.insert(name = stem + " (" + std::to_string(k) + ")" + ext).second; ++k) {
            }
        }
        const uint64_t sizeKind = next(100);
        const auto bytes = static_cast<off_t>(sizeKind < 20 ? next(1024) : sizeKind < 90 ? next(1 << 20) : next(64 << 20));
        std::ofstream(dir / name).close();
        std::filesystem::resize_file(dir / name, static_cast<uintmax_t>(bytes));
    }
    for (int i = 0; i < 20; ++i) std::filesystem::create_directory(dir / ("Folder " + std::to_string(i)));
    std::ofstream(marker) << count << "\n";
    return dir;
}

// The directory of `count` files of a shape: 0 the plain one, 1 a user's (MakeUsersDirectory).
std::filesystem::path MakeDirectoryOfShape(int64_t count, int64_t shape) {
    return shape == 1 ? MakeUsersDirectory(count) : MakeDirectory(count);
}

// Wall seconds of one `ls` run with `options` on the directory of `count` files.
double LsSeconds(int64_t count, const std::string& options, int64_t shape = 0) {
    const std::string command =
        "ls " + options + " '" + MakeDirectoryOfShape(count, shape).string() + "' >/dev/null 2>&1";
    const auto start = std::chrono::steady_clock::now();
    int rc = std::system(command.c_str());
    benchmark::DoNotOptimize(rc);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace
