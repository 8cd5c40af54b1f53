// Archives made to exhaust a reader (a 7z whose header counts billions of folders, entries or
// files, an RPM of a huge header, ISO images and RAR 5 files whose fields overflow), from the
// archive library's own test suite: each is listed and copied out, or refused with a reason,
// and the program never grows by more than a few dozen MiB for one. Each runs in a child
// process of the test, whose peak memory the kernel reports when it ends (its own children,
// the archivers and the library's bounded reads, included).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "archives/archive_view.h"
#include "archives/open_listing.h"
#include "archives/readers/lister_programs.h"
#include "archives/readers/registry.h"
#include "archives/readers/sevenzip.h"
#include "commands/dispatcher.h"
#include "dirwindows/listing_access.h"
#include "platform/filesystem.h"
#include "platform/process.h"
#include "shared/paths.h"
#include "support/scripted_ports.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "ui/headless.h"

namespace zarvik {
namespace {

namespace fs = std::filesystem;

constexpr int16_t kCopyRows = 6;
constexpr long kMostGrowthKib = 64 * 1024;

// What this process holds in memory now (VmRSS), in KiB.
long ResidentKib() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
    return 0;
}

// What a child process of the test did: whether it ended well, what it wrote, its peak memory
// (its children's included) above what the test held when it started it, and how long it ran.
struct ChildRun {
    bool Ended = false;
    std::string Said;
    long GrownKib = 0;
    double Seconds = 0;
};
ChildRun RunInChild(const fs::path& said, const std::function<void(std::FILE*)>& work) {
    ChildRun run;
    const long before = ResidentKib();
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid < 0) return run;
    if (pid == 0) {
        // Against a hang only: a run that passes takes a few seconds at most.
        ::signal(SIGALRM, SIG_DFL);
        ::alarm(30);
        std::FILE* out = std::fopen(said.c_str(), "w");
        if (out == nullptr) ::_exit(2);
        work(out);
        std::fclose(out);
        ::_exit(0);
    }
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid) return run;
    run.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.Ended = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.GrownKib = usage.ru_maxrss - before;
    std::ifstream in(said);
    std::getline(in, run.Said, '\0');
    return run;
}

class ExhaustingArchiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir.mkdir("data");
        dir.mkdir("dst");
        dir.mkdir("temp");
        platform::SetDriveMap("T=" + dir.str());
        test::ReadyForArchives(app, "T:\\temp");
        ws.AnswerMessageBoxes(ui::mb::OK);
        ws.OnModal("FormCopy", [](ui::Form&) {});
        ws.OnModal("FormMulti", [](ui::Form&) {});
    }
    void TearDown() override { platform::SetDriveMap(""); }

    // In the child: the archive opened on the left and, where it lists members, every row
    // copied to the right. What it says goes to `out`: the members listed, and the first
    // message shown.
    void ListAndCopy(const std::string& name, std::FILE* out) {
        test::ReadBothSides(app, "T:\\data", "T:\\dst");
        std::string file = name;
        app.Archives->ReadArchive(file);
        int32_t listed = 0;
        for (int32_t i = 0; i <= app.ArchiveListings[0].ArchiveLast; ++i)
            if (!app.ArchiveEntries[0][static_cast<size_t>(i)].Name.empty()) ++listed;
        if (listed > 0) {
            SetArchiveFile(app, 0, JoinPath("T:\\data", file));
            app.Archives->DisplayArchiveInWindow("");
            const SideState& s = app.Sides[0];
            for (int32_t i = 0; i <= s.LastEntry; ++i)
                if (const std::string& row = s.DirEntries[static_cast<size_t>(i)].Name; !row.empty() && row != "..")
                    SetEntrySelected(app, 0, i, kTrue);
            MarkSelectionChanged(app);
            ExecuteCommand(app, kCopyRows, 0);
        }
        std::fprintf(out, "%d\n%s", listed, ws.MessageBoxes().empty() ? "" : ws.MessageBoxes().front().Prompt.c_str());
    }

    test::TempDir dir;
    ui::HeadlessWindowSystem ws;
    test::TestApp app{ws};
    test::ScriptedMainView& view = test::Install<test::ScriptedMainView>(app.Main, app);
};

TEST_F(ExhaustingArchiveTest, EachIsListedOrRefusedWithinBoundedMemory) {
    const fs::path data = ZARVIK_TEST_DATA_DIR "/archives";
    // The archive, and whether the program lists members of it (as 7z and bsdtar list some)
    // or refuses it, saying why.
    const struct {
        const char* File;
        bool Listed;
    } cases[] = {
        {"hostile/test_read_format_7zip_folders_oom.7z", false},
        {"hostile/test_read_format_7zip_entries_oom.7z", false},
        {"hostile/test_read_format_7zip_malformed_numfiles_oom.7z", false},
        {"hostile/test_read_format_huge_rpm.rpm", false},
        {"hostile/test_read_format_iso_joliet_utf16be_overflow.iso", true},
        {"hostile/test_read_format_iso_rockridge_zf_overflow.iso", true},
        {"test_read_format_iso_zisofs_overflow.iso", true},
        {"hostile/test_read_format_rar5_distance_overflow.rar", false},
        {"hostile/test_read_format_rar5_readtables_overflow.rar", false},
        {"hostile/test_read_format_rar5_decode_number_out_of_bounds_read.rar", true},
    };
    for (const auto& c : cases) {
        const std::string name = fs::path(c.File).filename().string();
        SCOPED_TRACE(name);
        fs::copy_file(data / c.File, dir.path() / "data" / name, fs::copy_options::overwrite_existing);
        const ChildRun run = RunInChild(dir.path() / "said.txt", [&](std::FILE* out) { ListAndCopy(name, out); });
        ASSERT_TRUE(run.Ended);
        std::istringstream said(run.Said);
        int listed = -1;
        said >> listed;
        said.ignore();
        std::string message;
        std::getline(said, message, '\0');
        std::cout << name << ": " << listed << " listed, " << run.GrownKib / 1024 << " MiB over the test's own at most, "
                  << run.Seconds << " s" << (message.empty() ? "" : ", said: ") << message << "\n";
        EXPECT_LT(run.GrownKib, kMostGrowthKib);
        EXPECT_EQ(listed > 0, c.Listed) << listed << " listed";
        if (!c.Listed) {
            EXPECT_FALSE(message.empty()) << "refused without a word";
        }
        fs::remove(dir.path() / "data" / name);
        fs::remove_all(dir.path() / "dst");
        fs::create_directory(dir.path() / "dst");
    }
}

// The 7z names read through the library, which 7-Zip's listing is given: a header that asks
// the library for gigabytes ends that read at once (no names, the listing keeps 7-Zip's),
// and a sound archive's names come through whole. The files are handed to the read itself,
// not only to the listing, which hands it none that 7-Zip refused.
TEST_F(ExhaustingArchiveTest, TheLibrarysNamesOfA7zAreReadWithinBoundedMemory) {
    const fs::path data = ZARVIK_TEST_DATA_DIR "/archives/hostile";
    std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"test_read_format_7zip_folders_oom.7z", {}},
        {"test_read_format_7zip_entries_oom.7z", {}},
        {"test_read_format_7zip_malformed_numfiles_oom.7z", {}},
    };
    for (const auto& [file, names] : cases) fs::copy_file(data / file, dir.path() / "data" / file);
    if (platform::FindProgram("7z")) {
        dir.write("made/d/a b.txt", "x");
        ASSERT_EQ(std::system(("cd '" + dir.str() + "/made' && 7z a -bd ../data/sound.7z d >/dev/null 2>&1").c_str()), 0);
        cases.push_back({"sound.7z", {"d/", "d/a b.txt"}});
    }
    for (const auto& [file, names] : cases) {
        SCOPED_TRACE(file);
        const ChildRun run = RunInChild(dir.path() / "said.txt", [&](std::FILE* out) {
            for (const std::string& name : k7zFormat.Lister->StoredNames("T:\\data\\" + file).Names) std::fprintf(out, "%s\n", name.c_str());
        });
        ASSERT_TRUE(run.Ended);
        std::vector<std::string> read;
        std::istringstream said(run.Said);
        for (std::string line; std::getline(said, line);) read.push_back(line);
        std::sort(read.begin(), read.end());
        std::cout << file << ": " << read.size() << " names, " << run.GrownKib / 1024 << " MiB over the test's own at most, "
                  << run.Seconds << " s\n";
        EXPECT_EQ(read, names);
        EXPECT_LT(run.GrownKib, kMostGrowthKib);
    }
}

}  // namespace
}  // namespace zarvik
