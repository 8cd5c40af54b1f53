// The removal of what the program wrote itself: a file only while it is the one written, a
// folder only while it is the one made and empty; what stands there else stays.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/extraction_target.h"
#include "platform/taken_entry.h"
#include "platform_fixture.h"

namespace zarvik::test {
namespace {

namespace fs = std::filesystem;

class OwnRemovalTest : public MappedTempDir {};

// Each case runs in one order: clear the names, Make, take the identity, Change, then remove and
// compare both the result and what is left on disk. The lambdas in the table touch nothing until
// the loop calls them.
TEST_F(OwnRemovalTest, WhatStandsThereElseStays) {
    const fs::path at = dir.path() / "w";
    // The stream is a temporary, so the bytes are flushed and the file closed by the end of the
    // statement, before any identity is taken.
    const auto writeAt = [&at](const std::string& bytes) { std::ofstream(at, std::ios::binary) << bytes; };
    const auto replace = [&] {
        // Renamed, not deleted: the first file keeps its inode, so the new file at the name cannot
        // be given the same number.
        fs::rename(at, dir.path() / "aside");
        writeAt("another program's");
    };
    const struct {
        const char* Name;
        std::function<void()> Make;    // what the program writes
        std::function<void()> Change;  // what happens to it afterwards
        bool Folder;
        // When false, the entry stays default-constructed and the removal must answer NotOwn, even
        // though the file is untouched.
        bool Known;  // the identity was taken when the write ended
        platform::OwnRemoval Result;
        bool Stays;
    } cases[] = {
        {"a file as written", [&] { writeAt("own"); }, [] {}, false, true, platform::OwnRemoval::Removed, false},
        {"a file set aside and another written in its place", [&] { writeAt("own"); }, replace, false, true,
         platform::OwnRemoval::NotOwn, true},
        {"a file with bytes added since", [&] { writeAt("own"); },
         [&] { std::ofstream(at, std::ios::binary | std::ios::app) << "more"; }, false, true,
         platform::OwnRemoval::NotOwn, true},
        {"a file never looked at", [&] { writeAt("own"); }, [] {}, false, false, platform::OwnRemoval::NotOwn, true},
        {"a link as written", [&] { fs::create_symlink("nowhere", at); }, [] {}, false, true,
         platform::OwnRemoval::Removed, false},
        {"a folder as made, empty", [&] { fs::create_directory(at); }, [] {}, true, true,
         platform::OwnRemoval::Removed, false},
        {"a folder as made, holding a file", [&] { fs::create_directory(at); },
         [&] { std::ofstream(at / "f") << "f"; }, true, true, platform::OwnRemoval::Failed, true},
        {"another folder in the place of the one made", [&] { fs::create_directory(at); },
         [&] {
             fs::rename(at, dir.path() / "aside");
             fs::create_directory(at);
         },
         true, true, platform::OwnRemoval::NotOwn, true},
        {"a file where a folder was made", [&] { fs::create_directory(at); },
         [&] {
             // Here the folder is really deleted, so the file system may hand its inode number to
             // the new file; NotOwn is expected even then.
             fs::remove(at);
             writeAt("another program's");
         },
         true, true, platform::OwnRemoval::NotOwn, true},
        {"nothing left at the name", [&] { writeAt("own"); }, [&] { fs::remove(at); }, false, true,
         platform::OwnRemoval::Gone, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Both names must be free. A file left as "aside" by an earlier case would make the later
        // rename of a folder onto it throw.
        fs::remove_all(at);
        fs::remove_all(dir.path() / "aside");
        c.Make();
        platform::TakenEntry written;
        if (c.Known) written = platform::WrittenEntryAt(T("w")).value_or(platform::TakenEntry{});
        // A folder is held to device and inode alone. Writing a file into it changes the folder's
        // own times, yet that case expects Failed, not NotOwn.
        if (c.Folder) written = platform::TakenEntry{.Device = written.Device, .Inode = written.Inode};
        // Checked before Change, so a failed lookup stops the test here instead of passing as
        // NotOwn.
        ASSERT_EQ(written.Known(), c.Known);
        c.Change();
        platform::RemovalGuard guard;
        EXPECT_EQ(platform::RemoveOwnWriting(T("w"), written, c.Folder, guard), c.Result);
        // The status of the entry itself is asked. Following the dangling link to "nowhere" would
        // report false whether or not the link was removed.
        EXPECT_EQ(fs::exists(fs::symlink_status(at)), c.Stays);
    }
}

// A member written below an extraction's folder and given up (damaged, short) goes as the
// finish of its write left it; another program's file set at its name meanwhile stays.
TEST_F(OwnRemovalTest, AGivenUpMemberGoesOnlyWhileItIsTheOneWritten) {
    for (const bool replaced : {false, true}) {
        SCOPED_TRACE(replaced ? "another program's file at its name" : "the member as written");
        fs::remove_all(dir.path() / "m");
        platform::ExtractionTarget target(T(""));
        ASSERT_TRUE(target.IsOpen());
        const int fd = target.CreateFile("m", 0644);
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(platform::ExtractionTarget::WriteAt(fd, "own", 3, 0));
        platform::TakenEntry left;
        ASSERT_TRUE(target.FinishFile(fd, 3, 0, 3, &left));
        // An unknown identity would also give NotOwn, and the replaced round would then pass for
        // the wrong reason.
        ASSERT_TRUE(left.Known());
        if (replaced) {
            fs::rename(dir.path() / "m", dir.path() / "aside");
            std::ofstream(dir.path() / "m") << "another program's";
        }
        platform::RemovalGuard guard;
        EXPECT_EQ(target.RemoveOwn("m", left, guard), replaced ? platform::OwnRemoval::NotOwn : platform::OwnRemoval::Removed);
        EXPECT_EQ(fs::exists(dir.path() / "m"), replaced);
        // Existence alone does not tell which file is at the name, so the content is read too.
        if (replaced) {
            std::ifstream in(dir.path() / "m");
            std::string text;
            std::getline(in, text);
            EXPECT_EQ(text, "another program's");
        }
    }
}

}  // namespace
}  // namespace zarvik::test
