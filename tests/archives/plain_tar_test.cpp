// A plain TAR's members are read here while its headers are of the common kinds, and by the
// archive library from the first header that is not. Each archive is extracted twice: as it
// is, and packed with gzip, which the library reads whole. Both must come out the same, with
// the same report, whether the archive is read here to its end, handed over in the middle,
// or damaged.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "archives/archive_bytes.h"
#include "platform/filesystem.h"
#include "shared/companion/archive_extract.h"
#include "shared/companion/archive_listing.h"
#include "shared/companion/tar_members.h"
#include "support/extracted_tree.h"
#include "support/ordinary_user.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace zarvik::test {
namespace {

namespace fs = std::filesystem;

// What the reader here makes of the archive: the members it reads before it stops, and
// whether it reached the end or handed over (and where).
struct ReadHere {
    std::vector<std::string> Paths;
    bool ToEnd = false;
    int64_t HandedOverAt = -1;
};

// `archive`: a program path.
ReadHere ReadWithoutLibrary(const std::string& archive) {
    ReadHere out;
    platform::File file;
    if (!file.Open(archive, platform::File::Mode::Read)) return out;
    companion::TarMembers tar(file);
    companion::TarMember m;
    for (;;) {
        const auto step = tar.Next(m);
        if (step == companion::TarMembers::Step::Member) {
            out.Paths.push_back(m.Path);
            continue;
        }
        out.ToEnd = step == companion::TarMembers::Step::End;
        if (!out.ToEnd) out.HandedOverAt = tar.GroupStart();
        break;
    }
    return out;
}

class PlainTar : public ::testing::Test {
protected:
    PlainTar() {
        platform::SetDriveMap("T=" + dir.str());
        const std::string long1(60, 'x'), long2(70, 'y');
        dir.write("src/top.txt", "top\n");
        dir.write("src/empty");
        dir.write("src/" + long1 + "/" + long2 + "/deep.txt", "deep\n");
        dir.write("src/d/private.txt", "private\n");
        dir.write("src/middle/a.txt", "before\n");
        dir.write("src/middle/z.txt", "after\n");
        dir.write("src/gr\xc3\xbc\xc3\x9f" "e.txt", "utf-8 name\n");
        Shell("cd '" + dir.str() + "/src' && chmod 600 d/private.txt && chmod 750 d && ln -s top.txt link && ln top.txt hard &&"
              " ln -s " + long1 + "/" + long2 + "/deep.txt long-link && touch -d '2001-02-03 04:05:06.789' top.txt d");
    }
    ~PlainTar() override {
        Unlock(dir.path());
        platform::SetDriveMap("");
    }

    // The archive as it is and packed, each into its own folder: both trees and both reports.
    struct Both {
        Tree Plain, Packed;
        companion::ExtractionResult PlainResult, PackedResult;
    };
    Both ExtractBoth(const std::string& archive) {
        EXPECT_TRUE(Shell("cd '" + dir.str() + "' && gzip -cn '" + archive + "' > '" + archive + ".gz'"));
        Both both;
        for (const bool packed : {false, true})
            (packed ? both.Packed : both.Plain) = ExtractInto(archive, packed, packed ? both.PackedResult : both.PlainResult);
        return both;
    }

    // The archive as it is (read here) or packed (read by the library) into a folder of its own
    // made anew, under the process's umask: the tree it made.
    Tree ExtractInto(const std::string& archive, bool packed, companion::ExtractionResult& result) {
        const std::string into = std::string("out-") + (packed ? "packed" : "plain");
        Unlock(dir.path() / into);
        fs::remove_all(dir.path() / into);
        ::mkdir((dir.path() / into).c_str(), 0755);
        ::chmod((dir.path() / into).c_str(), 0755);
        companion::MemberExtraction r;
        r.Archive = "T:\\" + archive + (packed ? ".gz" : "");
        r.Code = companion::kArchiveCompressedTar;
        r.Base = "T:\\" + into;
        r.Items.push_back({0, "*.*", "T:\\" + into + "\\"});
        result = companion::ExtractMembers(r);
        return TreeBelow(dir.path() / into, started_);
    }

    void ExpectSame(const std::string& archive, const Both& both) {
        SCOPED_TRACE(archive);
        EXPECT_EQ(Differences(both.Plain, both.Packed, "packed"), "");
        EXPECT_EQ(both.PlainResult.Code, both.PackedResult.Code);
        EXPECT_EQ(both.PlainResult.Failed, both.PackedResult.Failed);
    }

    TempDir dir;
    const time_t started_ = std::time(nullptr);
};

// GNU's own format (long names and links), pax (a name beyond ASCII, times with fractions)
// and ustar (a long name split into prefix and name): read here to the end, and made as the
// library makes them.
TEST_F(PlainTar, TheFormatsWritersMakeAreReadHereAsTheLibraryReadsThem) {
    if (!platform::FindProgram("tar") || !platform::FindProgram("gzip")) GTEST_SKIP() << "tar or gzip is not installed";
    for (const std::string format : {"gnu", "posix", "ustar"}) {
        const std::string archive = format + ".tar";
        // ustar holds no name beyond its fields: its archive leaves out the long link.
        const std::string members = format == "ustar" ? "top.txt empty d x* middle link hard" : ".";
        ASSERT_TRUE(Shell("cd '" + dir.str() + "/src' && tar --format=" + format + " -cf ../" + archive + " " + members));
        const ReadHere here = ReadWithoutLibrary("T:\\" + archive);
        EXPECT_TRUE(here.ToEnd) << format << " handed over at " << here.HandedOverAt;
        const Both both = ExtractBoth(archive);
        ExpectSame(archive, both);
        EXPECT_EQ(both.PlainResult.Code, 0);
        const std::string deep = std::string(60, 'x') + "/" + std::string(70, 'y') + "/deep.txt";
        ASSERT_TRUE(both.Plain.contains(deep)) << format;
        EXPECT_EQ(both.Plain.at(deep).Data, "deep\n");
        EXPECT_EQ(both.Plain.at("d/private.txt").Mode, 0600u);
        EXPECT_EQ(both.Plain.at("hard").Data, "top\n");
        EXPECT_EQ(both.Plain.at("top.txt").Modified, 981173106);
        EXPECT_EQ(both.Plain.at("link").Data, "top.txt");
        if (format != "ustar") {
            EXPECT_EQ(both.Plain.at("long-link").Data, deep);
            EXPECT_EQ(both.Plain.at("gr\xc3\xbc\xc3\x9f" "e.txt").Data, "utf-8 name\n");
        }
    }
}

// Headers this reader leaves to the library, in the middle of an archive: what comes before
// is read here, the rest by the library from that header on.
TEST_F(PlainTar, FromAHeaderOfAnotherKindTheLibraryReadsOn) {
    if (!platform::FindProgram("tar") || !platform::FindProgram("gzip")) GTEST_SKIP() << "tar or gzip is not installed";
    struct Case {
        std::string Name;
        std::string Make;    // in src, the member that goes between middle/a.txt and middle/z.txt
        std::string Member;  // its name, as the shell takes it
        std::string Format;
    };
    const Case cases[] = {
        {"sparse", "truncate -s 3M middle/m.bin && printf data >> middle/m.bin", "middle/m.bin", "gnu -S"},
        {"pax-sparse", "truncate -s 3M middle/m.bin && printf data >> middle/m.bin", "middle/m.bin", "posix -S"},
        {"fifo", "mkfifo middle/m.bin", "middle/m.bin", "gnu"},
        {"latin-1", "printf 'latin-1 name\\n' > \"middle/caf$(printf '\\351')\"", "\"middle/caf$(printf '\\351')\"", "gnu"},
        {"before-1970", "echo old > middle/m.bin && touch -d '1960-05-06 07:08:09' middle/m.bin", "middle/m.bin", "gnu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        fs::remove_all(dir.path() / "src" / "middle");
        dir.write("src/middle/a.txt", "before\n");
        dir.write("src/middle/z.txt", "after\n");
        const std::string archive = c.Name + ".tar";
        ASSERT_TRUE(Shell("cd '" + dir.str() + "/src' && " + c.Make + " && tar --format=" + c.Format + " -cf ../" + archive +
                          " middle/a.txt " + c.Member + " middle/z.txt"));
        const ReadHere here = ReadWithoutLibrary("T:\\" + archive);
        EXPECT_FALSE(here.ToEnd);
        EXPECT_GT(here.HandedOverAt, 0);
        EXPECT_EQ(here.Paths, std::vector<std::string>{"middle/a.txt"});
        const Both both = ExtractBoth(archive);
        ExpectSame(archive, both);
        EXPECT_EQ(both.Plain.at("middle/a.txt").Data, "before\n");
        EXPECT_EQ(both.Plain.at("middle/z.txt").Data, "after\n");
    }
}

// A folder that an old writer stored as a file whose name ends in "/", read here.
TEST_F(PlainTar, AFileNamedWithASlashIsAFolder) {
    if (!platform::FindProgram("gzip")) GTEST_SKIP() << "gzip is not installed";
    dir.write("old.tar", UstarHeader("olddir/", 0, '0') + UstarHeader("olddir/f.txt", 3, '0') + "abc" +
                             std::string(509, '\0') + std::string(1024, '\0'));
    EXPECT_EQ(ReadWithoutLibrary("T:\\old.tar").Paths, (std::vector<std::string>{"olddir/", "olddir/f.txt"}));
    const Both both = ExtractBoth("old.tar");
    ExpectSame("old.tar", both);
    EXPECT_EQ(both.Plain.at("olddir").Kind, 'd');
    EXPECT_EQ(both.Plain.at("olddir/f.txt").Data, "abc");
}

// For an ordinary user, on both roads (read here, and by the library), every folder is filled
// whatever mode the archive gives it and whatever the umask, and ends with that mode through
// the umask; one the archive holds no member for ends with what the umask leaves of all bits.
// bsdtar and tar make the same where they get through (under umask 0777 they write nothing
// into the folders they make, nor does tar below a folder its owner may not search).
TEST_F(PlainTar, AnOrdinaryUserFillsEveryFolderAsTarDoes) {
    if (!platform::FindProgram("gzip")) GTEST_SKIP() << "gzip is not installed";
    const OrdinaryUserRun run = RunAsOrdinaryUser({dir.path()}, [&] {
        for (const unsigned mode : kClosedFolderModes) {
            const std::string archive = "modes" + std::to_string(mode) + ".tar";
            dir.write(archive, UstarHeader("d/", 0, '5', mode) + UstarHeader("d/e/", 0, '5', mode) + UstarHeader("d/f", 1) +
                                   "f" + std::string(511, '\0') + UstarHeader("d/e/g", 1) + "g" + std::string(511, '\0') +
                                   UstarHeader("i/j/h", 1) + "h" + std::string(511, '\0') + std::string(1024, '\0'));
            ASSERT_TRUE(Shell("cd '" + dir.str() + "' && gzip -cn " + archive + " > " + archive + ".gz"));
            for (const unsigned mask : kUmasks) {
                for (const bool packed : {false, true}) {
                    SCOPED_TRACE(testing::Message() << "folders " << std::oct << mode << ", umask " << mask << (packed ? ", packed" : ""));
                    const mode_t before = ::umask(mask);
                    companion::ExtractionResult result;
                    const Tree made = ExtractInto(archive, packed, result);
                    ::umask(before);
                    EXPECT_EQ(result.Code, 0);
                    EXPECT_EQ(result.Failed, std::vector<std::string>{});
                    for (const auto& [folder, given] : {std::pair{"d", mode}, {"d/e", mode}, {"i", 0777u}, {"i/j", 0777u}}) {
                        ASSERT_TRUE(made.contains(folder)) << folder;
                        EXPECT_EQ(made.at(folder).Mode, given & ~mask) << folder;
                    }
                    for (const std::string file : {"d/f", "d/e/g", "i/j/h"}) {
                        ASSERT_TRUE(made.contains(file)) << file;
                        EXPECT_EQ(made.at(file).Data, file.substr(file.size() - 1)) << file;
                        EXPECT_EQ(made.at(file).Mode, 0644 & ~mask) << file;
                    }
                    for (const std::string tool : {"bsdtar", "tar"}) {
                        if (!platform::FindProgram(tool)) continue;
                        const fs::path by = dir.path() / ("by-" + tool);
                        Unlock(by);
                        fs::remove_all(by);
                        fs::create_directory(by);
                        ::umask(mask);
                        const bool through = Shell("cd '" + by.string() + "' && " + tool + " -xf ../" + archive + " 2>/dev/null");
                        ::umask(before);
                        if (through) {
                            EXPECT_EQ(Differences(made, TreeBelow(by, started_), tool), "") << tool;
                        }
                    }
                }
            }
        }
        Unlock(dir.path());
    });
    if (!run.Status) GTEST_SKIP() << run.Why;
    EXPECT_EQ(*run.Status, 0);
}

// A damaged header in the middle, and an archive cut inside a member's data: the members
// before come out, the damage is reported, and no part of a member is left.
TEST_F(PlainTar, DamageIsReportedAsTheLibraryReportsIt) {
    if (!platform::FindProgram("tar") || !platform::FindProgram("gzip")) GTEST_SKIP() << "tar or gzip is not installed";
    dir.write("src/middle/big.bin", std::string(5000, 'b'));
    ASSERT_TRUE(Shell("cd '" + dir.str() + "/src' && tar --format=gnu -cf ../whole.tar middle/a.txt middle/big.bin middle/z.txt"));
    const std::string whole = ReadHostFile(dir.path() / "whole.tar");
    const size_t big = whole.find("middle/big.bin");
    const size_t z = whole.find("middle/z.txt");
    ASSERT_NE(big, std::string::npos);
    ASSERT_NE(z, std::string::npos);

    std::string damaged = whole;
    damaged[z + 110] ^= 0x01;  // a byte of z.txt's mode: its checksum no longer holds
    dir.write("damaged.tar", damaged);
    dir.write("cut.tar", whole.substr(0, big + 512 + 3000));
    for (const std::string archive : {"damaged.tar", "cut.tar"}) {
        const Both both = ExtractBoth(archive);
        ExpectSame(archive, both);
        EXPECT_NE(both.PlainResult.Code, 0) << archive;
        EXPECT_EQ(both.Plain.at("middle/a.txt").Data, "before\n") << archive;
        EXPECT_FALSE(both.Plain.contains("middle/z.txt")) << archive;
    }
}

}  // namespace
}  // namespace zarvik::test
