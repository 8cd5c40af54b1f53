#include "fileops/speed_test.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "operation_fixture.h"

namespace zarvik::test {
namespace {

// A file whose every read and write takes the time the test gives it on the test's clock.
class SlowFile final : public BlockFile {
public:
    SlowFile(ManualClock& clock, double readSeconds, double writeSeconds)
        : clock_(clock), read_(readSeconds), write_(writeSeconds) {}
    bool Open(std::string_view path, platform::File::Mode mode) { return file_.Open(path, mode); }
    int64_t Read(void* buffer, size_t bytes) override {
        clock_.Advance(read_);
        return file_.Read(buffer, bytes);
    }
    int64_t Write(const void* buffer, size_t bytes) override {
        clock_.Advance(write_);
        return file_.Write(buffer, bytes);
    }
    bool Seek(int64_t position) override { return file_.Seek(position); }
    int64_t Position() const override { return file_.Position(); }
    bool Reopen(std::string_view path) override { return file_.Reopen(path); }

private:
    ManualClock& clock_;
    double read_, write_;
    PlatformBlockFile file_;
};

class SpeedTestTest : public OperationTest {
protected:
    void SetUp() override {
        OperationTest::SetUp();
        app.Opt.Chunk = 1000;
        app.SpeedTestSize = 2000;
        ShowBoth();
    }
    void Start(double freeBytes, std::unique_ptr<CopyFormWindow> w = nullptr) {
        UseProgressWindow(std::move(w));
        app.Sides[0].FreeBytes = freeBytes;
        InternalSpeedTest(app);
    }
    std::vector<std::string> Messages() const {
        std::vector<std::string> prompts;
        for (const auto& m : ws.MessageBoxes()) prompts.push_back(m.Prompt);
        return prompts;
    }
};

// Below 50,000,000 free bytes the test refuses and writes nothing; at that figure it runs.
TEST_F(SpeedTestTest, ItNeedsFiftyMillionFreeBytes) {
    Start(49999999);
    EXPECT_EQ(Messages(), std::vector<std::string>{"You need 50.000.000 Bytes free on the drive !"});
    EXPECT_TRUE(keptRuns->Runs.empty());
    Start(50000000);
    ASSERT_EQ(Messages().size(), 2u);
    EXPECT_TRUE(Messages()[1].starts_with("Time for writing 10,000 Bytes:")) << Messages()[1];
}

// Five passes each way over the test file: the report gives the bytes of the five passes,
// the time they took and the whole bytes per second, for writing and for reading; the test
// file is gone afterwards.
TEST_F(SpeedTestTest, TheReportGivesTimesAndRates) {
    auto w = std::make_unique<CopyFormWindow>(app);
    FormCopy& form = w->Form();
    w->Form().OpenFile = [this](std::string_view path, platform::File::Mode mode) -> std::unique_ptr<BlockFile> {
        auto file = std::make_unique<SlowFile>(*clock, 0.75, 0.5);
        if (!file->Open(path, mode)) return nullptr;
        return file;
    };
    Start(1e9, std::move(w));
    EXPECT_EQ(Messages(), std::vector<std::string>{"Time for writing 10,000 Bytes: 5 Sec.,  2,000 Bytes/sec.\r"
                                                   "Time for reading 10,000 Bytes: 7.5 Sec.,  1,333 Bytes/sec."});
    EXPECT_FALSE(Exists("src/Zarvik_SpeedCheck_File"));
    // The overall bar covers the ten passes.
    EXPECT_EQ(form.LabelCopy[5].Caption(), " 20,000 /  20,000");
    EXPECT_EQ(form.Label1[1].Caption(), "100%");
}

// A run faster than the clock can tell counts as one second.
TEST_F(SpeedTestTest, NoMeasurableTimeCountsAsOneSecond) {
    Start(1e9);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Time for writing 10,000 Bytes: 1 Sec.,  10,000 Bytes/sec.\r"
                                                   "Time for reading 10,000 Bytes: 1 Sec.,  10,000 Bytes/sec."});
    EXPECT_FALSE(Exists("src/Zarvik_SpeedCheck_File"));
}

// A test file of that name already there is neither written over nor deleted, and the user
// is told why no test ran.
TEST_F(SpeedTestTest, ALeftoverTestFileIsNamedAndKept) {
    tree.write("src/Zarvik_SpeedCheck_File", "keep me");
    Start(1e9);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_TRUE(Messages()[0].starts_with("S:\\Zarvik_SpeedCheck_File exists already.")) << Messages()[0];
    EXPECT_EQ(Read("src/Zarvik_SpeedCheck_File"), "keep me");
}

}  // namespace
}  // namespace zarvik::test
