// Removals handed over ahead of the one who takes their results: each name's result comes
// back under its own ticket, in the order handed over, whether threads remove them or the
// caller does as it hands them over; and nothing handed over stays undone.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/removals_ahead.h"
#include "support/temp_dir.h"

namespace zarvik::test {
namespace {

namespace fs = std::filesystem;

TEST(RemovalsAhead, EachNameHasItsOwnResultInTheOrderHandedOver) {
    for (size_t threads : {0u, 3u}) {
        SCOPED_TRACE(threads);
        TempDir dir;
        // Two folders of files; in each a name that is not there and a folder, which an unlink
        // leaves.
        std::vector<std::vector<std::string>> batches;
        std::vector<int> expected;
        for (const char* folder : {"a", "b"}) {
            std::vector<std::string> names;
            for (int i = 0; i < 40; ++i) {
                const std::string name = "f" + std::to_string(i);
                dir.write(std::string(folder) + "/" + name, "x");
                names.push_back(name);
                expected.push_back(0);
            }
            dir.mkdir(std::string(folder) + "/sub");
            names.insert(names.begin() + 7, "sub");
            expected.insert(expected.end() - 33, EISDIR);
            names.push_back("missing");
            expected.push_back(ENOENT);
            batches.push_back(names);
        }
        std::vector<int> results;
        {
            platform::RemovalsAhead removals(threads);
            size_t next = 0;
            for (size_t b = 0; b < batches.size(); ++b) {
                const int fd = ::open((dir.path() / (b == 0 ? "a" : "b")).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                ASSERT_GE(fd, 0);
                size_t first = 99;
                ASSERT_TRUE(removals.Hand(fd, batches[b], first));
                ::close(fd);  // the removals keep a descriptor of their own
                EXPECT_EQ(first, next);
                next += batches[b].size();
            }
            for (size_t t = 0; t < next; ++t) results.push_back(removals.Result(t));
        }
        EXPECT_EQ(results, expected);
        for (const char* folder : {"a", "b"}) {
            std::vector<std::string> left;
            for (const auto& e : fs::directory_iterator(dir.path() / folder)) left.push_back(e.path().filename());
            EXPECT_EQ(left, std::vector<std::string>{"sub"});
        }
    }
}

// A batch whose result nobody took is still removed before the removals go.
TEST(RemovalsAhead, WhatWasHandedOverIsDoneWhenTheyEnd) {
    for (size_t threads : {0u, 2u}) {
        TempDir dir;
        std::vector<std::string> names;
        for (int i = 0; i < 200; ++i) names.push_back(dir.write("f" + std::to_string(i), "x").filename());
        {
            platform::RemovalsAhead removals(threads);
            const int fd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            size_t first = 0;
            ASSERT_TRUE(removals.Hand(fd, names, first));
            ::close(fd);
        }
        EXPECT_TRUE(fs::is_empty(dir.path())) << threads;
    }
}

}  // namespace
}  // namespace zarvik::test
