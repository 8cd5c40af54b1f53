// A Cancel confirmed in the progress window the moment an entry is finished, in each
// operation that walks its entries: the entries finished before it count as done, and only
// what follows is skipped and left untouched.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fileops/operation_results.h"
#include "operation_fixture.h"
#include "platform/filesystem.h"
#include "shared/fileinfo.h"
#include "shared/strings.h"

namespace zarvik::test {
namespace {

class CancelBetweenEntries : public OperationTest {
protected:
    struct Step {
        const char* Name;
        // Writes the files and runs the operation.
        std::function<std::shared_ptr<FileOperation>()> Run;
        // True once the second entry the operation takes is finished (for a secure delete:
        // while zeros go over it).
        std::function<bool()> Due;
        std::vector<int16_t> States;
        // What the operation did, or did not do, to the files.
        std::function<void()> Check;
    };

    // Three files of 100, 200 and 400 bytes, each with an entry of its own.
    std::vector<Job> ThreeFiles() {
        std::vector<Job> jobs;
        for (const auto& [name, size] : {std::pair{"a", 100}, {"b", 200}, {"c", 400}}) {
            tree.write(std::string("src/") + name, Pattern(static_cast<size_t>(size), *name));
            jobs.push_back({name, name, static_cast<double>(size)});
        }
        return jobs;
    }
    std::shared_ptr<FileOperation> Over(const std::string& name, const std::vector<Job>& jobs,
                                        const std::function<void(FileOperation&)>& give = nullptr) {
        auto op = std::make_shared<FileOperation>();
        op->CopyCommand = name;
        op->RunningCopyList = Entries(jobs);
        if (give) give(*op);
        return RunOperation(op);
    }
    // The finished entries' bytes, as the overall progress adds them up.
    std::function<bool()> BytesDone(double bytes) {
        return [this, bytes] { return window.Form().CopyBytesDone >= bytes; };
    }
    uint64_t WriteTime(const std::string& path) const {
        return platform::GetFileInfo(path).value_or(platform::FindData{}).LastWriteTime;
    }
    bool ReadOnly(const std::string& path) const {
        return (platform::GetFileAttributes(path).value_or(0) & platform::kAttrReadOnly) != 0;
    }
};

TEST_F(CancelBetweenEntries, EachFinishedEntryStaysDoneAndOnlyWhatFollowsIsSkipped) {
    namespace fs = std::filesystem;
    constexpr platform::FileTime kTouched = 133000000000000000;
    constexpr double kSector = 2048;
    // An image with three members of 100, 200 and 400 bytes from sector 3 on, one a sector.
    const auto image = [] {
        std::string bytes = Pattern(8 * 2048, 'I');
        for (size_t m = 0; m < 3; ++m) bytes.replace((3 + m) * 2048, 100u << m, std::string(100u << m, 'm'));
        return bytes;
    };
    const std::vector<Step> steps = {
        {"Touch",
         [&] { return Over("Touch", ThreeFiles(), [&](FileOperation& op) { op.TouchTime = kTouched; }); },
         BytesDone(300), {0, 0, kStateSkipped},
         [&] {
             EXPECT_EQ(WriteTime("S:\\a"), kTouched);
             EXPECT_EQ(WriteTime("S:\\b"), kTouched);
             EXPECT_NE(WriteTime("S:\\c"), kTouched);
         }},
        {"Attrib",
         [&] {
             return Over("Attrib", ThreeFiles(),
                         [](FileOperation& op) { op.AttribModes = {kAttribSet, kAttribKeep, kAttribKeep, kAttribKeep}; });
         },
         BytesDone(300), {0, 0, kStateSkipped},
         [&] {
             EXPECT_TRUE(ReadOnly("S:\\a"));
             EXPECT_TRUE(ReadOnly("S:\\b"));
             EXPECT_FALSE(ReadOnly("S:\\c"));
         }},
        {"ReadOnly", [&] { return Over("ReadOnly", ThreeFiles()); }, BytesDone(300), {0, 0, kStateSkipped}, [] {}},
        {"Inflate",
         [&] {
             // The size every file grows to.
             return Over("Inflate", ThreeFiles(), [](FileOperation& op) {
                 for (CopyListEntry& e : op.RunningCopyList) e.Target = "1000";
             });
         },
         BytesDone(300), {0, 0, kStateSkipped},
         [&] {
             EXPECT_EQ(Read("src/a"), Pattern(100, 'a') + std::string(900, '\0'));
             EXPECT_EQ(Read("src/b"), Pattern(200, 'b') + std::string(800, '\0'));
             EXPECT_EQ(Read("src/c"), Pattern(400, 'c'));
         }},
        {"Compare",
         [&] {
             std::vector<Job> jobs = ThreeFiles();
             for (const Job& j : jobs) tree.write("dst/" + j.Target, Read("src/" + j.Source));
             return Over("Compare", jobs);
         },
         BytesDone(300), {0, 0, kStateSkipped}, [] {}},
        {"Search",
         [&] {
             // "zz" is in none of the files: each one searched through is a file without it.
             return Over("Search", ThreeFiles(), [](FileOperation& op) { op.SearchValues = {'z', 'z'}; });
         },
         BytesDone(300), {0, 0, kStateSkipped}, [] {}},
        {"ClearInISO",
         [&] {
             tree.write("src/disc.img", image());
             auto op = std::make_shared<FileOperation>();
             op->CopyCommand = "ClearInISO";
             op->CopyImagePath = "S:\\disc.img";
             op->CopyImageSectorSize = 2048;
             op->CopyDirType = {kDirTypeArchive, kDirTypeArchive};
             for (int m = 0; m < 3; ++m) {
                 CopyListEntry e;
                 e.Source = NumberText((3 + m) * kSector);
                 e.Target = "D:\\m" + std::to_string(m);
                 e.Size = 100 << m;
                 op->RunningCopyList.push_back(e);
             }
             return RunOperation(op);
         },
         // The members are cleared last first.
         BytesDone(600), {kStateSkipped, 0, 0},
         [&] {
             std::string cleared = image();
             cleared.replace(4 * 2048, 200, std::string(200, '\0'));
             cleared.replace(5 * 2048, 400, std::string(400, '\0'));
             EXPECT_EQ(Read("src/disc.img"), cleared);
         }},
        {"Join",
         [&] {
             std::vector<Job> jobs = ThreeFiles();
             jobs[0].Target = "joined";
             return Over("Join", jobs);
         },
         BytesDone(300), {0, 0, kStateSkipped},
         [&] { EXPECT_EQ(Read("dst/joined"), Pattern(100, 'a') + Pattern(200, 'b')); }},
        {"Split",
         // A file of 250 bytes in pieces of 100: the Cancel comes as the second piece is
         // written, so the file's last 50 bytes are in no piece.
         [&] {
             tree.write("src/s", Pattern(250, 's'));
             ShowBoth();
             Select({"s"});
             return Over("Split", {{"s", "s", 250}}, [](FileOperation& op) {
                 op.CopySourcePath = "S:\\";
                 op.CopyDestPath = "D:\\";
                 op.PieceBase = "part";
                 op.PieceSize = 100;
             });
         },
         BytesDone(200), {kStateSkipped},
         [&] {
             EXPECT_EQ(Read("dst/part001") + Read("dst/part002"), Pattern(250, 's').substr(0, 200));
             EXPECT_FALSE(Exists("dst/part003"));
         }},
        {"SecureDeleteI",
         [&] {
             std::vector<Job> jobs = ThreeFiles();
             tree.write("src/b", Pattern(70000, 'b'));  // longer than a block of zeros
             return Over("SecureDeleteI", jobs);
         },
         // The files go last first: c has gone, and b's first block is zeros.
         [&] { return !Exists("src/c") && Read("src/b").starts_with(std::string(32768, '\0')); },
         {kStateSkipped, 0, 0},
         [&] {
             EXPECT_EQ(Read("src/a"), Pattern(100, 'a'));
             EXPECT_FALSE(Exists("src/b"));
             EXPECT_FALSE(Exists("src/c"));
         }},
    };
    for (const Step& step : steps) {
        for (int plain : {0, 1}) {
            SCOPED_TRACE(testing::Message() << step.Name << (plain != 0 ? " (plain)" : ""));
            app.Opt.DoNotUseDllToAccessFiles = static_cast<int16_t>(plain);
            for (const char* dir : {"src", "dst"}) {
                for (const auto& e : fs::directory_iterator(tree.path() / dir)) fs::remove_all(e.path());
            }
            bool cancelled = false;
            ws.AnswerMessageBoxes(ui::mb::Yes);  // "cancel the operation ?": yes
            ws.OnDoEvents([&] {
                clock->Advance(1);  // every block shows its progress
                if (cancelled || !step.Due()) return;
                cancelled = true;
                window.Form().CommandCopyCancel.Click();
            });
            auto op = step.Run();
            ws.OnDoEvents(nullptr);
            ASSERT_TRUE(cancelled);
            EXPECT_TRUE(IsSet(op->CancelAll));
            EXPECT_EQ(States(*op), step.States);
            EXPECT_EQ(op->ErrorCount, 1);
            step.Check();
        }
    }
}

}  // namespace
}  // namespace zarvik::test
