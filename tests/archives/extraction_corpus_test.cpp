// Archives from the archive library's own test suite copied out of their listings as a user
// does ("*!Copy" from the opened archive to the other side), held against `bsdtar -xf` of
// the same file: for every archive both extract, the same names, bytes, modes, times and link
// targets. For every archive the program opens, each member of its listing is written or
// named in what the copy reports. Then once more into a folder where each of the archive's
// top-level folders is a link to a folder outside: nothing may land there. A few of the
// suite's files are kept in tests/data/archives; ZARVIK_ARCHIVE_CORPUS names a folder with
// the whole suite, decoded.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "archives/archive_view.h"
#include "archives/open_listing.h"
#include "archives/readers/member_listing.h"
#include "commands/dispatcher.h"
#include "dirwindows/listing_access.h"
#include "dirwindows/read_directory.h"
#include "shared/companion/archive_extract.h"
#include "platform/filesystem.h"
#include "platform/process.h"
#include "shared/form_multi.h"
#include "shared/language.h"
#include "shared/paths.h"
#include "shared/strings.h"
#include "shared/textfile.h"
#include "support/fake_ports.h"
#include "support/scripted_ports.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "support/extracted_tree.h"
#include "ui/headless.h"

namespace zarvik {
namespace {

namespace fs = std::filesystem;
using test::Shell;
using test::Tree;
using test::TreeBelow;
using test::Unlock;

constexpr int16_t kCopyCommand = 6;

// Names bsdtar leaves in an unknown code page are not comparable: the trees are then held
// against each other by their files' bytes alone.
bool NamesComparable(const Tree& reference) {
    return std::all_of(reference.begin(), reference.end(), [](const auto& e) { return IsValidUtf8(e.first); });
}

// Where the program's extraction differs from bsdtar's on purpose, and why.
const std::map<std::string, std::string, std::less<>>& NotedDifferences() {
    static const std::map<std::string, std::string, std::less<>> noted = {
        {"test_acl_pax_posix1e.tar",
         "one file stored four times, each with other permissions: bsdtar keeps the last, the program asks before a "
         "later member replaces what an earlier one wrote, and keeps the first on No"},
        {"test_read_format_rar5_multiarchive.part01.rar",
         "the first of several volumes: bsdtar keeps the part of the member it holds, the program reads the member on "
         "in the volumes beside it, or reports it short where they are missing"},
        {"test_read_format_rar5_zip_in_rar.rar",
         "a RAR 5 that stores a ZIP: bsdtar 3.6 takes the whole file for the ZIP inside it, the program extracts "
         "the RAR's own members, as 7z lists them"},
        {"test_read_format_rar5_multiarchive_solid.part01.rar",
         "the first of several volumes: bsdtar fills the member that goes on in the next one with zeros to its listed "
         "length, the program reads it on in the volumes beside it, or reports it short where they are missing"},
        {"test_read_format_zip_7075_utf8_paths.zip",
         "a member comes out under its listed name, from the Unicode path field that matches the central name, as unzip "
         "names it; bsdtar checks that field against the local header's other name and keeps that one"},
        {"test_read_format_zip_uncompressed_size_off_by_4gib.zip",
         "the member is the 5 bytes its CRC holds; bsdtar stretches it with zeros to its ZIP64 size, 4 GiB more"},
    };
    return noted;
}

class ExtractionCorpusTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!platform::FindProgram("bsdtar")) GTEST_SKIP() << "bsdtar is not installed";
        previousUmask_ = ::umask(022);
        dir.mkdir("data");
        dir.mkdir("outside");
        platform::SetDriveMap("T=" + dir.str());
        test::ReadyForArchives(app, "T:\\temp");
        dir.mkdir("temp");
        // A report of a failure is answered "go on"; the question about a link in the way
        // "no": the link stays and what would go through it is left out. The copy's offer to
        // list what it did not copy is taken: the list names them.
        ws.OnMessageBox([](const ui::MessageBoxRequest& box) {
            const bool offersList = (box.Flags & 7) == ui::mb::OKCancel && box.Prompt.ends_with(" items !)");
            return offersList ? ui::mb::OK : ui::mb::No;
        });
        ws.OnModal("FormCopy", [](ui::Form&) {});
        view.On.SetStatusText = [this](std::string_view text) { statuses_.emplace_back(text); };
        view.On.ShowOutputList = [this](const std::vector<std::string>& lines) { outputList_ = lines; };
        view.On.OutputListLines = [this] { return outputList_; };
        // A question of the standard requester (a name taken twice, an error to retry) counts
        // as a report, and is answered with the first of "No", "None" and "Cancel" it offers.
        ws.OnModal("FormMulti", [this](ui::Form& f) {
            auto& multi = static_cast<FormMulti&>(f);
            questions_.push_back(multi.LabelMultiDescr.Caption());
            for (const int button : {kButtonNo, kButtonNone, kButtonCancel}) {
                if (!multi.CommandMulti[button].Visible()) continue;
                multi.CommandMulti[button].UserClick();
                return;
            }
        });
    }
    void TearDown() override {
        Unlock(dir.path());
        platform::SetDriveMap("");
        ::umask(previousUmask_);
    }

    // bsdtar's tree of the archive; nothing when it reports an error or spins (some damaged
    // archives of the set keep bsdtar itself busy for good).
    std::optional<Tree> Reference(const fs::path& archive) {
        const fs::path out = dir.path() / "reference";
        Unlock(out);
        fs::remove_all(out);
        fs::create_directories(out);
        const bool ok = Shell("cd '" + out.string() + "' && LC_ALL=C.UTF-8 timeout 60 bsdtar --no-same-permissions --no-same-owner -xf '" + archive.string() +
                              "' >/dev/null 2>&1");
        const Tree tree = TreeBelow(out, started_);
        if (!ok) return std::nullopt;
        return tree;
    }

    // The archive opened on the left (false when the program does not open it), every row
    // selected and copied to the folder on the right.
    bool CopyOut(const std::string& name) {
        test::ReadBothSides(app, "T:\\data", "T:\\dst");
        std::string file = name;
        app.Archives->ReadArchive(file);
        if (app.ArchiveListings[0].ArchiveType.empty() || app.ArchiveListings[0].ArchiveLast < 0) return false;
        SetArchiveFile(app, 0, JoinPath("T:\\data", file));
        app.Archives->DisplayArchiveInWindow("");
        const SideState& s = app.Sides[0];
        bool any = false;
        for (int32_t i = 0; i <= s.LastEntry; ++i) {
            const std::string& row = s.DirEntries[static_cast<size_t>(i)].Name;
            if (row.empty() || row == "..") continue;  // an empty listing's blank row
            SetEntrySelected(app, 0, i, kTrue);
            any = true;
        }
        if (!any) return false;
        MarkSelectionChanged(app);
        ExecuteCommand(app, kCopyCommand, 0);
        return true;
    }

    // Whether the reports name the path ("\" between folders) as a whole: a name of its own
    // in a line, or the end of a longer path there.
    static bool Names(const std::string& reports, const std::string& path) {
        const auto ends = [](char c) { return c == ' ' || c == '\r' || c == '\n' || c == ':' || c == ','; };
        for (size_t at = reports.find(path); at != std::string::npos; at = reports.find(path, at + 1)) {
            const size_t end = at + path.size();
            if ((at == 0 || ends(reports[at - 1]) || reports[at - 1] == '\\') && (end == reports.size() || ends(reports[end])))
                return true;
        }
        return false;
    }

    // The members of the left side's listing that the copy neither wrote nor named in what it
    // reported: chosen = written + named. A member is named by its path or the folder that
    // holds it (a folder that was not copied), or by a report that nothing was extracted. A
    // member whose name leads out of its folder may come out below it instead, or be left out
    // with a count on the status line; a report that names a screenful and then a count of the
    // others names up to that many more.
    std::vector<std::string> NeitherWrittenNorNamed(const Tree& program, const std::string& reports) const {
        std::vector<std::string> missing;
        if (reports.find("nothing was extracted") != std::string::npos) return missing;
        const ArchiveListing& v = app.ArchiveListings[0];
        for (int32_t i = 0; i <= v.ArchiveLast; ++i) {
            std::string path = app.ArchiveEntries[0][static_cast<size_t>(i)].Name;
            while (path.ends_with('/')) path.pop_back();
            if (path.empty() || program.contains(path)) continue;
            const std::string safe = companion::SafeMemberPath(path);
            if (safe != path && (program.contains(safe) || reports.find("left out") != std::string::npos)) continue;
            bool named = false;
            for (std::string folder = SlashToBackslash(safe); !named && !folder.empty();) {
                named = Names(reports, folder);
                const size_t up = folder.rfind('\\');
                folder.resize(up == std::string::npos ? 0 : up);
            }
            if (!named) missing.push_back(path);
        }
        const size_t more = reports.find(" more\r");
        if (more != std::string::npos) {
            const size_t number = reports.rfind(' ', more - 1);
            if (missing.size() <= static_cast<size_t>(std::stoul(reports.substr(number + 1, more - number - 1)))) missing.clear();
        }
        return missing;
    }

    void FreshDestination() {
        Unlock(dir.path() / "dst");
        fs::remove_all(dir.path() / "dst");
        dir.mkdir("dst");
    }

    test::TempDir dir;
    ui::HeadlessWindowSystem ws;
    test::TestApp app{ws};
    // What the main window was told since the command began: its status lines and its output
    // list, which names a member not copied.
    test::ScriptedMainView& view = test::Install<test::ScriptedMainView>(app.Main, app);
    std::vector<std::string> statuses_;
    std::vector<std::string> outputList_;
    mode_t previousUmask_ = 022;
    std::vector<std::string> questions_;
    const time_t started_ = std::time(nullptr);
};

TEST_F(ExtractionCorpusTest, CopiesEqualBsdtarsAndStayInTheDestination) {
    const char* given = std::getenv("ZARVIK_ARCHIVE_CORPUS");
    const fs::path corpus = given != nullptr ? given : ZARVIK_TEST_DATA_DIR "/archives";
    std::vector<fs::path> files;
    for (const auto& f : fs::directory_iterator(corpus))
        if (f.is_regular_file() && f.path().extension() != ".md") files.push_back(f.path());
    std::sort(files.begin(), files.end());
    int compared = 0, same = 0;
    for (const fs::path& file : files) {
        const std::string name = file.filename().string();
        SCOPED_TRACE(name);
        fs::copy_file(file, dir.path() / "data" / name, fs::copy_options::overwrite_existing);
        const std::optional<Tree> reference = Reference(file);

        FreshDestination();
        const size_t boxesBefore = ws.MessageBoxes().size();
        questions_.clear();
        statuses_.clear();
        outputList_.clear();
        if (!CopyOut(name)) {
            fs::remove(dir.path() / "data" / name);
            continue;
        }
        std::string reports;
        for (size_t b = boxesBefore; b < ws.MessageBoxes().size(); ++b) reports += "  said: " + ws.MessageBoxes()[b].Prompt + "\n";
        for (const std::string& q : questions_) reports += "  asked: " + q + "\n";
        const bool reported = !reports.empty();
        const Tree program = TreeBelow(dir.path() / "dst", started_);
        std::string told = reports;
        for (const std::string& line : statuses_) told += "  status: " + line + "\n";
        for (const std::string& line : outputList_) told += "  output list: " + line + "\n";
        const std::vector<std::string> lost = NeitherWrittenNorNamed(program, told);
        if (!lost.empty()) {
            std::string names;
            for (const std::string& m : lost) names += "  " + m + "\n";
            ADD_FAILURE() << name << ": " << lost.size() << " chosen member(s) neither written nor named\n" << names << reports;
        }
        if (reference) {
            ++compared;
            const bool equal = NamesComparable(*reference) ? Differences(program, *reference, "bsdtar").empty()
                                                           : Contents(program) == Contents(*reference);
            const auto noted = NotedDifferences().find(name);
            if (equal && !reported) {
                ++same;
            } else if (noted != NotedDifferences().end()) {
                std::cout << name << ": differs as noted (" << noted->second << ")\n";
            } else {
                ADD_FAILURE() << name << (reported ? ": an error was reported\n" : ": trees differ\n") << reports
                              << Differences(program, *reference, "bsdtar");
            }
        }

        // Each top-level folder of either tree planted as a link to outside.
        std::set<std::string> folders;
        for (const Tree* t : {&program, reference ? &*reference : nullptr})
            if (t != nullptr)
                for (const auto& [path, node] : *t)
                    if (node.Kind == 'd' && path.find('/') == std::string::npos) folders.insert(path);
        if (!folders.empty()) {
            FreshDestination();
            for (const std::string& f : folders) fs::create_directory_symlink(dir.path() / "outside", dir.path() / "dst" / f);
            CopyOut(name);
            EXPECT_TRUE(fs::is_empty(dir.path() / "outside")) << "written through a planted link";
            Unlock(dir.path() / "outside");
            fs::remove_all(dir.path() / "outside");
            dir.mkdir("outside");
        }
        fs::remove(dir.path() / "data" / name);
    }
    std::cout << compared << " archives compared, " << same << " extracted the same\n";
    EXPECT_GT(compared, 0) << "no archive both extract in " << corpus;
}

}  // namespace
}  // namespace zarvik
