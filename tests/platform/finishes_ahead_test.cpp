// Finishes handed over ahead of the one who takes their results: each file gets its length and
// time and is closed, its result (and the identity the finish left) comes back in the order
// the files were handed over, a finish that fails among good ones included, whether threads
// finish them or the caller does as it hands them over; nothing handed over stays unfinished.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/finishes_ahead.h"
#include "support/temp_dir.h"

namespace zarvik::test {
namespace {

struct Handed {
    std::string Name;  // empty: no file, a finish that fails
    std::string Data;
    int64_t Length = 0;  // the length the finish gives it
    int64_t Modified = 0;
};

// Files written and handed over as a writer does, a finish without a file every tenth.
std::vector<Handed> HandAll(const TempDir& dir, platform::FinishesAhead& finishes, size_t count) {
    std::vector<Handed> handed;
    for (size_t i = 0; i < count; ++i) {
        Handed h;
        if (i % 10 != 7) {
            h.Name = "f" + std::to_string(i);
            h.Data = std::string(i % 3, 'x');
            // Every fourth file ends in a hole past its bytes.
            h.Length = static_cast<int64_t>(h.Data.size()) + (i % 4 == 0 ? 4096 : 0);
            h.Modified = 1000000 + static_cast<int64_t>(i);
        }
        int fd = -1;
        if (!h.Name.empty()) {
            fd = ::open((dir.path() / h.Name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            EXPECT_GE(fd, 0);
            EXPECT_EQ(::write(fd, h.Data.data(), h.Data.size()), static_cast<ssize_t>(h.Data.size()));
        }
        finishes.Hand(fd, h.Length, h.Modified, static_cast<int64_t>(h.Data.size()));
        handed.push_back(h);
    }
    return handed;
}

TEST(FinishesAhead, EachResultComesInTheOrderHandedOverWithWhatTheFinishLeft) {
    for (size_t threads : {0u, 1u, 3u}) {
        SCOPED_TRACE(threads);
        TempDir dir;
        platform::FinishesAhead finishes(threads);
        const std::vector<Handed> handed = HandAll(dir, finishes, 200);
        for (const Handed& h : handed) {
            const platform::FinishesAhead::Finished got = finishes.TakeOldest();
            SCOPED_TRACE(h.Name);
            if (h.Name.empty()) {
                EXPECT_FALSE(got.Ok);
                EXPECT_FALSE(got.Left.Known());
                continue;
            }
            struct stat st {};
            ASSERT_EQ(::stat((dir.path() / h.Name).c_str(), &st), 0);
            EXPECT_TRUE(got.Ok);
            EXPECT_EQ(st.st_size, h.Length);
            EXPECT_EQ(st.st_mtim.tv_sec, h.Modified);
            // The identity the finish left is this very file, as it stands after it.
            EXPECT_EQ(got.Left.Id(), platform::IdFromStat(st));
            EXPECT_EQ(got.Left.Size, static_cast<uint64_t>(h.Length));
            EXPECT_EQ(got.Left.ModifiedNs, h.Modified * 1000000000);
        }
    }
}

// Without threads each file is finished as it is handed over, before the caller goes on, as a
// finish made in place; with them, a file whose result nobody took is finished all the same
// before the finishes go.
TEST(FinishesAhead, WithoutThreadsAFileIsFinishedWhenHandedAndNoneIsLeftUnfinished) {
    for (size_t threads : {0u, 2u}) {
        SCOPED_TRACE(threads);
        TempDir dir;
        const size_t before = OpenDescriptors();
        std::vector<Handed> handed;
        {
            platform::FinishesAhead finishes(threads);
            handed = HandAll(dir, finishes, 50);
            if (threads == 0) {
                for (const Handed& h : handed) {
                    struct stat st {};
                    if (!h.Name.empty() && ::stat((dir.path() / h.Name).c_str(), &st) == 0) {
                        EXPECT_EQ(st.st_size, h.Length) << h.Name;
                        EXPECT_EQ(st.st_mtim.tv_sec, h.Modified) << h.Name;
                    }
                }
            }
            finishes.TakeOldest();  // one taken, the others left
        }
        for (const Handed& h : handed) {
            if (h.Name.empty()) continue;
            struct stat st {};
            ASSERT_EQ(::stat((dir.path() / h.Name).c_str(), &st), 0);
            EXPECT_EQ(st.st_size, h.Length) << h.Name;
            EXPECT_EQ(st.st_mtim.tv_sec, h.Modified) << h.Name;
        }
        // Every descriptor handed over was closed.
        EXPECT_EQ(OpenDescriptors(), before);
    }
}

}  // namespace
}  // namespace zarvik::test
