/*
 * Tests the loops that move a file's content in blocks, which are 16 bytes long here, against
 * files that fail on purpose. A test gives CopyDll a content and the faults of either side, inside
 * InOperation, because the loops need the progress window of a running operation. The loop's
 * result code, the bytes found on the host's disk, and the questions and message boxes that came
 * up are then compared with what is expected. CopyBlocksDLL and ReadBlocksDLL answer with a code,
 * zero for a whole copy, while CopyBlocks hands back an error that is empty on success.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "fileops/block_transfer.h"
#include "progress_fixture.h"
#include "support/faulty_file.h"

namespace zarvik::test {
namespace {

// The pattern repeats after 26 bytes, not 16, so neighbouring blocks differ and one written twice
// or in the wrong place shows: they begin with a, q and g at offsets 0, 16 and 32.
std::string Bytes(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += static_cast<char>('a' + i % 26);
    return s;
}

class BlockTest : public ProgressTest {
protected:
    // Reads through the host's own path, past the program's file layer. A missing file gives an
    // empty string too, so an empty result does not prove that the file was made.
    std::string ReadBack(const std::string& name) const {
        std::ifstream in(tree.path() / "dst" / name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Copies the source of the given content with the faults into D:\name inside a running
    // operation; the loop's result comes back.
    int32_t CopyDll(const std::string& content, const Faults& faults, const std::string& name = "out",
                    const Faults& destinationFaults = {}) {
        tree.write("src/" + name, content);
        FaultyFile source(faults);
        // EXPECT and not ASSERT, since ASSERT can only be used in a function that returns void.
        EXPECT_TRUE(source.Open("S:\\" + name, platform::File::Mode::Read));
        FaultyFile destination(destinationFaults);
        EXPECT_TRUE(destination.Open("D:\\" + name, platform::File::Mode::CreateAlways));
        return CopyBlocksDLL(*form, static_cast<double>(content.size()), source, destination, "");
    }
    // Runs the body inside a running operation.
    void InOperation(std::function<void()> body) {
        // A failed ASSERT in the body leaves only the body; the test goes on after InOperation.
        Run("Copy", {1}, [&](FormCopy& w) {
            w.ResetProgress();
            app.SkipCurrent = kFalse;  // as a routine does for every entry
            form = &w;
            body();
        });
    }
    // Null until InOperation first runs, and meant to be used only from within its body.
    FormCopy* form = nullptr;
};

// The lengths lie around the block size: nothing, one byte less than a block, one block, two
// blocks, and two blocks with a single byte left over.
TEST_F(BlockTest, EveryLengthArrivesWhole) {
    for (size_t length : {0u, 15u, 16u, 32u, 33u}) {
        InOperation([&] {
            EXPECT_EQ(CopyDll(Bytes(length), {}), 0) << length;
            EXPECT_EQ(ReadBack("out"), Bytes(length)) << length;

            tree.write("src/plain", Bytes(length));
            PlatformBlockFile in, out;
            ASSERT_TRUE(in.Open("S:\\plain", platform::File::Mode::Read));
            ASSERT_TRUE(out.Open("D:\\plain", platform::File::Mode::CreateAlways));
            EXPECT_FALSE(CopyBlocks(*form, static_cast<double>(length), in, out)) << length;
            // The file is still in scope here, so it is closed before its content is read back.
            out.Close();
            EXPECT_EQ(ReadBack("plain"), Bytes(length)) << length;
        });
    }
}

// The kernel copies in large steps; where it stops short or refuses, the blocks take over
// from where the copy really stands, and every byte arrives once, in its place.
TEST_F(BlockTest, AKernelCopyThatStopsShortIsFinishedByTheBlocks) {
    struct Case {
        size_t Length;
        int64_t KernelEndsAt;
    };
    // The stops fall in the middle of a block (7), at a block's end (16), one byte before the end
    // (99), at the very end (100) and beyond it (1000), where the kernel is never stopped.
    for (const Case c : {Case{0, 0}, Case{15, 0}, Case{33, 7}, Case{33, 16}, Case{100, 99}, Case{100, 100},
                         Case{100, 1000}}) {
        SCOPED_TRACE(std::to_string(c.Length) + " stopping at " + std::to_string(c.KernelEndsAt));
        InOperation([&] {
            Faults destination;
            destination.KernelCopyEndsAt = c.KernelEndsAt;
            EXPECT_EQ(CopyDll(Bytes(c.Length), {}, "out", destination), 0);
            EXPECT_EQ(ReadBack("out"), Bytes(c.Length));
        });
    }
}

// A read error behind the point where the kernel stopped meets its question as a block
// copy meets it.
TEST_F(BlockTest, AReadErrorAfterTheKernelStoppedIsAsked) {
    InOperation([&] {
        requester.Answers = {{kRequestNo, ""}};
        Faults destination;
        destination.KernelCopyEndsAt = 20;
        EXPECT_EQ(CopyDll(Bytes(64), Faults::UnreadableAt(40, 41), "out", destination), kShortRead);
        EXPECT_EQ(requester.Types, (std::vector<int16_t>{34}));
        // Byte 40 lies in the block from 32 to 48. No drops that block whole, so 32 bytes remain,
        // although the kernel stopped in mid-block at 20.
        EXPECT_EQ(ReadBack("out"), Bytes(32));
    });
}

TEST_F(BlockTest, ReadErrorAnsweredYesKeepsASalvagedCopyThatIsNotCountedAsDone) {
    requester.Answers = {{kRequestYes, ""}};
    InOperation([&] {
        EXPECT_EQ(CopyDll(Bytes(40), Faults::UnreadableAt(20, 24)), kSalvagedCopy);
    });
    std::string expected = Bytes(40);
    // Only bytes 20 to 23 are lost. The rest of their block, 16 to 19 and 24 to 31, is recovered,
    // and the filler keeps the later bytes at their offsets.
    expected.replace(20, 4, 4, static_cast<char>(kUnreadableFiller));
    EXPECT_EQ(ReadBack("out"), expected);
    EXPECT_EQ(requester.Types, std::vector<int16_t>{34});
}

TEST_F(BlockTest, ReadErrorAnsweredAllRecoversLaterFilesWithoutAsking) {
    requester.Answers = {{kRequestAll, ""}};
    InOperation([&] {
        EXPECT_EQ(CopyDll(Bytes(40), Faults::UnreadableAt(0, 4), "one"), kSalvagedCopy);
        // Only one answer was prepared; the All given for the first file must still hold in this
        // second call.
        EXPECT_EQ(CopyDll(Bytes(40), Faults::UnreadableAt(36, 40), "two"), kSalvagedCopy);
    });
    EXPECT_EQ(requester.Types.size(), 1u);
    EXPECT_EQ(ReadBack("two").substr(0, 36), Bytes(36));
}

TEST_F(BlockTest, ReadErrorAnsweredNoOrSkippedDuringRecoveryWritesNothingForTheBlock) {
    requester.Answers = {{kRequestNo, ""}};
    InOperation([&] { EXPECT_EQ(CopyDll(Bytes(40), Faults::UnreadableAt(20, 24)), kShortRead); });
    EXPECT_EQ(ReadBack("out"), Bytes(16));

    requester.Answers = {{kRequestYes, ""}};
    ws.AnswerMessageBoxes(ui::mb::Yes);
    Faults faults = Faults::UnreadableAt(20, 24);
    faults.OnRead = [&](int64_t at) {
        // Blocks begin at 0, 16 and 32, so a read at 24 can only come from the finer re-reading of
        // the damaged block. The form is looked up when the read happens, by which time
        // InOperation has set it.
        if (at == 24) form->CommandSkip.Click();  // the user confirms Skip while the block is re-read
    };
    InOperation([&] { EXPECT_EQ(CopyDll(Bytes(40), faults), kShortRead); });
    EXPECT_EQ(ReadBack("out"), Bytes(16));
    EXPECT_EQ(ws.MessageBoxes().size(), 1u);  // the Skip question, never the write-error box
}

// A write that takes only part of a block is no error; the remainder is written after it and the
// result is still zero.
TEST_F(BlockTest, PartialWritesAreCompleted) {
    InOperation([&] { EXPECT_EQ(CopyDll(Bytes(40), {}, "out", Faults::ShortWrites(5)), 0); });
    EXPECT_EQ(ReadBack("out"), Bytes(40));
}

TEST_F(BlockTest, AFullDiskEndsTheCopyAsAShortWrite) {
    InOperation([&] { EXPECT_EQ(CopyDll(Bytes(40), {}, "out", Faults::DiskFull(20)), kShortWrite); });
    EXPECT_TRUE(ws.MessageBoxes().empty());

    ws.AnswerMessageBoxes(ui::mb::Cancel);
    InOperation([&] {
        form->OpenDestinationPath = "D:\\out";
        // The first block fills the disk exactly, so the second write takes nothing and the
        // message reports -1 of 16.
        EXPECT_EQ(CopyDll(Bytes(40), {}, "out", Faults::DiskFull(16)), kShortWrite);
    });
    ASSERT_EQ(ws.MessageBoxes().size(), 1u);
    EXPECT_EQ(ws.MessageBoxes()[0].Prompt, "Fehler beim Schreiben:-1 von 16 geschrieben");
}

// A write retried after a failure goes where the block was meant to go in the destination,
// also when that is not where it came from in the source (an append to a longer file).
TEST_F(BlockTest, ARetriedWriteGoesWhereTheBlockBelongs) {
    ws.AnswerMessageBoxes(ui::mb::Retry);
    tree.write("src/in", Bytes(10));
    tree.write("dst/out", "0123456789");
    InOperation([&] {
        form->OpenDestinationPath = "D:\\out";
        FaultyFile source({});
        ASSERT_TRUE(source.Open("S:\\in", platform::File::Mode::Read));
        Faults once;
        once.FailingWrites = 1;
        FaultyFile destination(once);
        ASSERT_TRUE(destination.Open("D:\\out", platform::File::Mode::ReadWrite));
        // The source stands at 0 and the destination at 10. A retry that went back to the source's
        // offset would overwrite the digits.
        ASSERT_TRUE(destination.Seek(10));
        EXPECT_EQ(CopyBlocksDLL(*form, 10, source, destination, ""), 0);
    });
    EXPECT_EQ(ws.MessageBoxes().size(), 1u);
    EXPECT_EQ(ReadBack("out"), "0123456789" + Bytes(10));
}

TEST_F(BlockTest, PlainLoopsReportTheErrorClass) {
    tree.write("src/in", Bytes(40));
    struct Case {
        Faults Source, Destination;
        int16_t Number;
    };
    // A full destination must give 61 and an unreadable source 57, so a caller can tell the
    // failing side by the number.
    const Case cases[] = {{{}, Faults::DiskFull(20), 61}, {Faults::UnreadableAt(30, 31), {}, 57}};
    for (const Case& c : cases) {
        InOperation([&] {
            FaultyFile in(c.Source), out(c.Destination);
            ASSERT_TRUE(in.Open("S:\\in", platform::File::Mode::Read));
            ASSERT_TRUE(out.Open("D:\\out", platform::File::Mode::CreateAlways));
            const auto error = CopyBlocks(*form, 40, in, out);
            ASSERT_TRUE(error);
            EXPECT_EQ(error->Number, c.Number);
        });
    }
}

TEST_F(BlockTest, ReadPassSkipsAnUnreadableFile) {
    tree.write("src/in", Bytes(40));
    InOperation([&] {
        FaultyFile in(Faults::UnreadableAt(30, 31));
        ASSERT_TRUE(in.Open("S:\\in", platform::File::Mode::Read));
        EXPECT_EQ(ReadBlocksDLL(*form, 40, in), kShortRead);
        // InOperation clears this flag before the body, so it was the read pass that set it.
        EXPECT_TRUE(IsSet(app.SkipCurrent));
    });
}

TEST_F(BlockTest, TheDriveCacheIsWrittenOutEveryFiftyBlocks) {
    for (const char* root : {"", "D:\\"}) {
        double paused = 0;
        InOperation([&] {
            tree.write("src/in", Bytes(16 * 100));
            PlatformBlockFile in, out;
            ASSERT_TRUE(in.Open("S:\\in", platform::File::Mode::Read));
            ASSERT_TRUE(out.Open("D:\\out", platform::File::Mode::CreateAlways));
            const double before = clock->Seconds();
            EXPECT_EQ(CopyBlocksDLL(*form, 1600, in, out, root), 0);
            paused = clock->Seconds() - before;
        });
        // 1600 bytes are 100 blocks, so the wait comes due twice, 0.2 seconds in all for D:. The
        // tolerance allows for rounding in the clock's sums.
        EXPECT_NEAR(paused, *root ? 0.2 : 0.0, 1e-9) << root;
    }
}

}  // namespace
}  // namespace zarvik::test
