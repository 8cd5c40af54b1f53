// Copies of small files handed over ahead of the one who settles them: each file's result comes
// back under its own ticket, whether threads copy them or the caller does when it asks; a copy
// that could not be made whole, or that no question may settle, leaves nothing at the target;
// and a copy withdrawn goes again only while it is as it was written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/copies_ahead.h"
#include "platform/filesystem.h"
#include "platform_fixture.h"
#include "support/scoped_env.h"

namespace zarvik::test {
namespace {

namespace fs = std::filesystem;
using platform::CopiesAhead;

class CopiesAheadTest : public MappedTempDir {
protected:
    std::string Bytes(const std::string& rel) const { return ReadHostFile(dir.path() / rel); }
    bool Exists(const std::string& rel) const { return fs::exists(fs::symlink_status(dir.path() / rel)); }
    platform::EntryId IdOf(const std::string& rel) const {
        struct stat st;
        if (::lstat((dir.path() / rel).c_str(), &st) != 0) return {};
        return platform::IdFromStat(st);
    }
};

// Files the copies take (each with its bytes, mode and times) and files they leave to the
// caller: a link, a folder, a name that is not there, a file of two names, another file put in
// the listed one's place, a name taken at the target, and a file longer than a copy ahead takes.
TEST_F(CopiesAheadTest, EachFileComesBackUnderItsTicketCopiedWholeOrNotAtAll) {
    for (const size_t threads : {0u, 1u, 3u}) {
        SCOPED_TRACE(threads);
        fs::remove_all(dir.path() / "src");
        fs::remove_all(dir.path() / "dst");
        dir.mkdir("dst");
        struct Case {
            std::string Name;
            bool Copied;
        };
        std::vector<Case> cases;
        for (int i = 0; i < 20; ++i) {
            const std::string name = "f" + std::to_string(i);
            dir.write("src/" + name, std::string(static_cast<size_t>(i * 300), static_cast<char>('a' + i)));
            cases.push_back({name, true});
        }
        ::chmod((dir.path() / "src/f3").c_str(), 0640);
        ::chmod((dir.path() / "src/f4").c_str(), 0444);
        const platform::FileTime written = 132000000000000000;
        ASSERT_TRUE(platform::SetFileTimes(T("src\\f5"), std::nullopt, written, written));
        fs::create_symlink("f1", dir.path() / "src/link");
        dir.mkdir("src/sub");
        dir.write("src/twice", "two names");
        fs::create_hard_link(dir.path() / "src/twice", dir.path() / "src/twice2");
        dir.write("src/swapped", "listed");
        const platform::EntryId listed = IdOf("src/swapped");
        dir.write("src/other", "put in its place");
        fs::rename(dir.path() / "src/other", dir.path() / "src/swapped");
        dir.write("src/taken", "mine");
        dir.write("dst/taken", "there before");
        dir.write("src/long", std::string(static_cast<size_t>(CopiesAhead::kLongest) + 1, 'L'));
        for (const char* name : {"link", "sub", "missing", "twice", "swapped", "taken", "long"}) cases.push_back({name, false});

        platform::HeldDirectory from, to;
        ASSERT_TRUE(from.Open(T("src"), false));
        ASSERT_TRUE(to.Open(T("dst"), true));
        std::vector<CopiesAhead::Copied> results;
        {
            CopiesAhead copies(threads);
            // Two batches: the first half of the cases and the second.
            size_t next = 0;
            for (const size_t half : {cases.size() / 2, cases.size() - cases.size() / 2}) {
                std::vector<CopiesAhead::Job> jobs;
                for (size_t k = next; k < next + half; ++k) {
                    jobs.push_back({cases[k].Name, cases[k].Name, cases[k].Name == "swapped" ? listed : platform::EntryId{}});
                }
                size_t first = 99;
                ASSERT_TRUE(copies.Hand(from, to, jobs, first));
                EXPECT_EQ(first, next);
                next += half;
            }
            EXPECT_EQ(copies.FoldersHeld(), 2u);
            for (size_t t = 0; t < cases.size(); ++t) results.push_back(copies.Result(t));
            EXPECT_EQ(copies.FoldersHeld(), 0u);
            // A result is taken once.
            EXPECT_FALSE(copies.Result(0).Done);
        }
        for (size_t k = 0; k < cases.size(); ++k) {
            const Case& c = cases[k];
            SCOPED_TRACE(c.Name);
            EXPECT_EQ(results[k].Done, c.Copied);
            if (!c.Copied) {
                // Nothing of it at the target (what stood there before stays as it was).
                EXPECT_EQ(Exists("dst/" + c.Name), c.Name == "taken");
                continue;
            }
            EXPECT_EQ(Bytes("dst/" + c.Name), Bytes("src/" + c.Name));
            struct stat s, d;
            ASSERT_EQ(::stat((dir.path() / ("src/" + c.Name)).c_str(), &s), 0);
            ASSERT_EQ(::stat((dir.path() / ("dst/" + c.Name)).c_str(), &d), 0);
            EXPECT_EQ(s.st_mode, d.st_mode);
            EXPECT_EQ(platform::GetFileInfo(T("dst\\" + c.Name))->LastWriteTime, platform::GetFileInfo(T("src\\" + c.Name))->LastWriteTime);
            // The source as it was opened, and the copy as its write ended.
            EXPECT_EQ(results[k].Facts.Taken.Id(), IdOf("src/" + c.Name));
            EXPECT_EQ(results[k].Facts.Info->Size, s.st_size);
            EXPECT_EQ(results[k].Written.Id(), IdOf("dst/" + c.Name));
            EXPECT_EQ(results[k].Written, platform::WrittenEntryAt(T("dst\\" + c.Name)));
        }
        EXPECT_EQ(Bytes("dst/taken"), "there before");
    }
}

// Withdrawn: a copy not begun is not made, one made goes again, and one another program wrote
// into since it was written stays. What was handed over and nobody asked for is not copied.
TEST_F(CopiesAheadTest, AWithdrawnCopyGoesOnlyWhileItIsAsItWasWritten) {
    for (const size_t threads : {0u, 2u}) {
        SCOPED_TRACE(threads);
        fs::remove_all(dir.path() / "src");
        fs::remove_all(dir.path() / "dst");
        dir.mkdir("dst");
        std::vector<CopiesAhead::Job> jobs;
        for (int i = 0; i < 8; ++i) {
            const std::string name = "f" + std::to_string(i);
            dir.write("src/" + name, "bytes of " + name);
            jobs.push_back({name, name, {}});
        }
        platform::HeldDirectory from, to;
        ASSERT_TRUE(from.Open(T("src"), false));
        ASSERT_TRUE(to.Open(T("dst"), true));
        {
            CopiesAhead copies(threads);
            size_t first = 0;
            ASSERT_TRUE(copies.Hand(from, to, std::vector(jobs.begin(), jobs.begin() + 4), first));
            size_t second = 0;
            ASSERT_TRUE(copies.Hand(from, to, std::vector(jobs.begin() + 4, jobs.end()), second));
            // The first batch is copied whole once its first result is in.
            ASSERT_TRUE(copies.Result(first).Done);
            for (int i = 0; i < 4; ++i) EXPECT_TRUE(Exists("dst/f" + std::to_string(i)));
            std::ofstream(dir.path() / "dst/f2", std::ios::app) << " and another program's";
            EXPECT_EQ(copies.Withdraw(first + 1), platform::OwnRemoval::Removed);
            EXPECT_EQ(copies.Withdraw(first + 2), platform::OwnRemoval::NotOwn);
            EXPECT_EQ(copies.Withdraw(first + 1), platform::OwnRemoval::Gone);  // withdrawn once
            if (threads == 0) {
                // No thread began the second batch: withdrawn, it is never made.
                EXPECT_EQ(copies.Withdraw(second), platform::OwnRemoval::Gone);
                EXPECT_FALSE(copies.Result(second + 1).Done);
            }
            copies.Stop();
        }
        EXPECT_TRUE(Exists("dst/f0"));
        EXPECT_FALSE(Exists("dst/f1"));
        EXPECT_EQ(Bytes("dst/f2"), "bytes of f2 and another program's");
        EXPECT_TRUE(Exists("dst/f3"));
        if (threads == 0) {
            for (int i = 4; i < 8; ++i) EXPECT_FALSE(Exists("dst/f" + std::to_string(i)));
        }
    }
}

}  // namespace
}  // namespace zarvik::test
