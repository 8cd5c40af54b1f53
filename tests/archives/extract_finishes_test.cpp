// The files an extraction writes are finished (length, time, close) while the next members
// are read, and settled in the members' order: whatever the number of threads that finish
// them, none included, the result names the same members in the same order with the same
// code, counts the same, and leaves the same files; a damaged member is taken back only while
// its place holds the file its write left.
#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/filesystem.h"
#include "shared/companion/archive_extract.h"
#include "shared/companion/archive_listing.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace zarvik::test {
namespace {

namespace fs = std::filesystem;

// A member of a test archive: a file with its bytes, a folder where the name ends in "/", or
// a file whose bytes end in a hole `Hole` bytes long.
struct Stored {
    std::string Name;
    std::string Data = {};
    int64_t Hole = 0;
};

// The archive's bytes as libarchive writes them: a ZIP whose members are stored as they are,
// or a pax TAR.
std::string Written(bool zip, const std::vector<Stored>& members) {
    struct archive* a = archive_write_new();
    if (zip) {
        archive_write_set_format_zip(a);
        archive_write_set_options(a, "zip:compression=store");
    } else {
        archive_write_set_format_pax(a);
    }
    std::vector<char> buffer(1 << 20);
    size_t used = 0;
    archive_write_open_memory(a, buffer.data(), buffer.size(), &used);
    for (const Stored& m : members) {
        struct archive_entry* e = archive_entry_new();
        archive_entry_set_pathname(e, m.Name.c_str());
        archive_entry_set_mtime(e, 1500000000, 0);
        const bool folder = m.Name.ends_with('/');
        archive_entry_set_filetype(e, folder ? AE_IFDIR : AE_IFREG);
        archive_entry_set_perm(e, folder ? 0755 : 0644);
        const auto size = static_cast<la_int64_t>(m.Data.size()) + m.Hole;
        if (!folder) archive_entry_set_size(e, size);
        if (m.Hole > 0) {
            archive_entry_sparse_add_entry(e, 0, static_cast<la_int64_t>(m.Data.size()));
            archive_entry_sparse_add_entry(e, size, 0);
        }
        archive_write_header(a, e);
        if (!m.Data.empty()) archive_write_data(a, m.Data.data(), m.Data.size());
        archive_entry_free(e);
    }
    archive_write_close(a);
    archive_write_free(a);
    return std::string(buffer.data(), used);
}

// The member whose bytes are `data` comes out with a bad check value.
void Damage(std::string& archive, const std::string& data) {
    const size_t at = archive.find(data);
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(archive.find(data, at + 1), std::string::npos);
    archive[at] = static_cast<char>(archive[at] ^ 0x20);
}

class ExtractionFinishes : public ::testing::Test {
protected:
    ExtractionFinishes() { platform::SetDriveMap("T=" + dir.str()); }
    ~ExtractionFinishes() override { platform::SetDriveMap(""); }

    companion::MemberExtraction AllOf(const std::string& archive, int16_t code, size_t threads) const {
        companion::MemberExtraction r;
        r.Archive = "T:\\" + archive;
        r.Code = code;
        r.Base = "T:\\into";
        r.Items.push_back({0, "*.*", "T:\\into\\"});
        r.FinishThreads = threads;
        return r;
    }
    fs::path Into() const { return dir.path() / "into"; }
    // Every file and folder below the folder, with a file's bytes.
    std::map<std::string, std::string> Left() const {
        std::map<std::string, std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(Into()))
            out[fs::relative(e.path(), Into()).string()] = e.is_directory() ? "<folder>" : ReadHostFile(e.path());
        return out;
    }
    void Fresh() const {
        fs::remove_all(Into());
        fs::create_directories(Into());
    }

    TempDir dir;
};

// Good members and damaged ones, a member whose place a folder holds (it fails at once, as
// the damaged ones before it are still being finished), a whole member of a damaged one's
// name right after it (it takes the place freely, as the damaged file is gone), a folder
// member and members in another folder: the names come out in the members' order and the
// first fault gives the code.
TEST_F(ExtractionFinishes, EveryRoadNamesTheSameMembersInTheirOrder) {
    std::vector<Stored> members;
    for (int i = 0; i < 60; ++i) {
        members.push_back({"f/a" + std::to_string(i), i % 3 == 0 ? std::string() : "good " + std::to_string(i)});
        if (i == 5) members.push_back({"f/bad1", "damaged one"});
        if (i == 6) members.push_back({"f/sub", "blocked"});
        if (i == 40) {
            members.push_back({"f/bad2", "damaged two"});
            members.push_back({"f/bad2", "whole again"});
        }
    }
    members.push_back({"g/"});
    members.push_back({"g/x", "in g"});
    members.push_back({"g/bad3", "damaged three"});
    members.push_back({"g/y", "in g too"});
    std::string bytes = Written(true, members);
    for (const char* damaged : {"damaged one", "damaged two", "damaged three"}) Damage(bytes, damaged);
    dir.write("a.zip", bytes);

    std::map<std::string, std::string> expectedFiles{{"f", "<folder>"}, {"f/sub", "<folder>"}, {"g", "<folder>"},
                                                     {"g/x", "in g"},   {"g/y", "in g too"},
                                                     {"f/bad2", "whole again"}};
    for (const Stored& m : members)
        if (m.Name.starts_with("f/a")) expectedFiles[m.Name] = m.Data;
    for (size_t threads : {0u, 1u, 3u}) {
        SCOPED_TRACE(threads);
        Fresh();
        fs::create_directories(Into() / "f" / "sub" / "held");
        const companion::ExtractionResult r = companion::ExtractMembers(AllOf("a.zip", companion::kArchiveZip, threads));
        EXPECT_EQ(r.Code, 1);
        EXPECT_EQ(r.Failed, (std::vector<std::string>{"f/bad1", "f/sub", "f/bad2", "g/bad3"}));
        EXPECT_EQ(r.Written, 61u + 3u);  // the files and the folder member
        EXPECT_EQ(r.Skipped, 0u);
        fs::remove(Into() / "f" / "sub" / "held");
        EXPECT_EQ(Left(), expectedFiles);
        EXPECT_EQ(fs::last_write_time(Into() / "f" / "a1").time_since_epoch(),
                  fs::last_write_time(Into() / "g" / "y").time_since_epoch());
    }
}

// A member whose finish fails (the length its hole gives it is past what the process may
// write) is taken back and named where it lies among good ones, on every road.
TEST_F(ExtractionFinishes, AFileWhoseFinishFailsIsTakenBackAndNamedInItsPlace) {
    std::vector<Stored> members;
    for (int i = 0; i < 20; ++i) {
        members.push_back({"d/m" + std::to_string(i), "member " + std::to_string(i)});
        if (i == 8) members.push_back({"d/holed", "start", 1 << 20});
    }
    members.push_back({"d/late", "", 0});
    dir.write("a.tar", Written(false, members));
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto signal = std::signal(SIGXFSZ, SIG_IGN);
    for (size_t threads : {0u, 1u, 3u}) {
        SCOPED_TRACE(threads);
        Fresh();
        rlimit limit = before;
        limit.rlim_cur = 65536;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
        const companion::ExtractionResult r =
            companion::ExtractMembers(AllOf("a.tar", companion::kArchiveCompressedTar, threads));
        ::setrlimit(RLIMIT_FSIZE, &before);
        EXPECT_EQ(r.Code, companion::kExtractWriteFailed);
        EXPECT_EQ(r.Failed, std::vector<std::string>{"d/holed"});
        EXPECT_EQ(r.Written, 21u);
        const std::map<std::string, std::string> left = Left();
        EXPECT_EQ(left.count("d/holed"), 0u);
        EXPECT_EQ(left.size(), 1u + 21u);
        EXPECT_EQ(left.at("d/m19"), "member 19");
    }
    std::signal(SIGXFSZ, signal);
}

// Another program puts its file at a damaged member's name while the member is written: that
// file stays, and the member is named as not taken back after the good ones before it, which
// are still being finished. The archive comes through a pipe, held back until the member's
// file is there (a library reading a pipe reads no member after a damaged one).
TEST_F(ExtractionFinishes, ADamagedMemberIsTakenBackOnlyWhileItIsTheFileItsWriteLeft) {
    std::vector<Stored> members;
    for (int i = 0; i < 20; ++i) members.push_back({"f/a" + std::to_string(i), "good " + std::to_string(i)});
    members.push_back({"f/bad1", std::string(200, 'B')});
    std::string bytes = Written(true, members);
    const size_t holdAt = bytes.find(std::string(200, 'B'));
    ASSERT_NE(holdAt, std::string::npos);
    bytes[holdAt + 199] = 'C';  // a bad check value, found once its last byte is read
    ASSERT_LT(bytes.size(), 60000u);  // the pipe holds it all: the writer never waits
    const fs::path pipe = dir.path() / "a.zip";
    for (size_t threads : {0u, 1u, 3u}) {
        SCOPED_TRACE(threads);
        Fresh();
        fs::remove(pipe);
        ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
        const fs::path bad = Into() / "f" / "bad1";
        const fs::path theirs = dir.write("theirs", "another program's");
        std::thread feeder([&] {
            // Open for reading too, so that the open does not wait for the extraction's.
            const int fd = ::open(pipe.c_str(), O_RDWR | O_CLOEXEC);
            if (fd < 0) return;
            const auto put = [fd](std::string_view part) {
                for (size_t done = 0; done < part.size();) {
                    const ssize_t n = ::write(fd, part.data() + done, part.size() - done);
                    if (n <= 0) return;
                    done += static_cast<size_t>(n);
                }
            };
            put(std::string_view(bytes).substr(0, holdAt + 100));
            // The member's file is made once its header is read; the bytes after it wait.
            for (int i = 0; i < 2000 && !fs::exists(bad); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            fs::rename(theirs, bad);
            put(std::string_view(bytes).substr(holdAt + 100));
            ::close(fd);
        });
        const companion::ExtractionResult r = companion::ExtractMembers(AllOf("a.zip", companion::kArchiveZip, threads));
        feeder.join();
        EXPECT_NE(r.Code, 0);
        EXPECT_EQ(r.Failed, std::vector<std::string>{
                                "f/bad1, what stands at its place now is not what this operation wrote there: left in place"});
        EXPECT_EQ(r.Written, 20u);
        EXPECT_EQ(ReadHostFile(bad), "another program's");
        EXPECT_EQ(ReadHostFile(Into() / "f" / "a19"), "good 19");
    }
}

}  // namespace
}  // namespace zarvik::test
