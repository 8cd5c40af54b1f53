// The TAR reader over files GNU tar writes in each of its formats and over small hand-made
// and damaged files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "archives/archive_bytes.h"
#include "archives/readers/member_listing.h"
#include "archives/readers/tar.h"
#include "shared/companion/archive_listing.h"
#include "platform/process.h"
#include "support/temp_dir.h"

namespace zarvik {
namespace {

using test::Names;
using test::ReadHostFile;
using test::Shell;

std::vector<ListedMember> ListTarBytes(const std::string& bytes) { return test::ListBytes(ListTar, bytes); }

// A host file read in place: the archives with members of gigabytes are sparse files.
class HostSource final : public ByteSource {
public:
    explicit HostSource(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY)) {}
    ~HostSource() override {
        if (fd_ >= 0) ::close(fd_);
    }
    int64_t Size() const override { return fd_ < 0 ? 0 : ::lseek(fd_, 0, SEEK_END); }
    size_t ReadAt(int64_t position, void* buffer, size_t bytes) override {
        const ssize_t n = fd_ < 0 ? -1 : ::pread(fd_, buffer, bytes, position);
        return n < 0 ? 0 : static_cast<size_t>(n);
    }

private:
    int fd_;
};

using NamesAndSizes = std::vector<std::pair<std::string, double>>;

NamesAndSizes OurListing(const std::string& tar) {
    HostSource source(tar);
    NamesAndSizes out;
    ListTar(source, [&](ListedMember&& m) {
        out.emplace_back(m.Name, m.Size);
        return true;
    });
    return out;
}

// What `tar -tvf` (or another lister of that form) lists: the size column and the name of
// each line, the name without the "./" in front and the line of "./" itself left out.
NamesAndSizes ToolListing(const std::string& tar, const char* program = "tar") {
    NamesAndSizes out;
    std::istringstream lines(platform::RunAndCapture({program, "-tvf", tar}).value_or(""));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string mode, links, owner, group, month, day, date, time, name;
        double size = 0;
        // GNU tar: "mode owner/group size date time"; bsdtar: "mode links owner group size month day year".
        if (std::string_view(program) == "bsdtar")
            fields >> mode >> links >> owner >> group >> size >> month >> day >> time;
        else
            fields >> mode >> owner >> size >> date >> time;
        std::getline(fields >> std::ws, name);
        while (name.starts_with("./")) name.erase(0, 2);
        if (!name.empty()) out.emplace_back(name, size);
    }
    return out;
}

// A header with its checksum, as tar checks it; a size of 8 GiB or more in base-256.
std::string ChecksummedHeader(const std::string& name, uint64_t size, char type = '0',
                              const char* magic = "ustar  ") {
    std::string h = test::TarHeader(name, size < (uint64_t{1} << 33) ? test::OctalField(size) : "", type);
    if (size >= (uint64_t{1} << 33)) {
        h[124] = static_cast<char>(0x80);
        for (int i = 135; i > 124; --i, size >>= 8) h[static_cast<size_t>(i)] = static_cast<char>(size & 0xFF);
    }
    // Each field keeps its width: the text and the NUL after it.
    const auto put = [&h](size_t at, std::string_view text) { h.replace(at, text.size(), text); };
    put(100, std::string_view("0000644", 8));
    put(108, std::string_view("0000000", 8));
    put(116, std::string_view("0000000", 8));
    put(136, std::string_view("00000000000", 12));
    put(257, std::string_view(magic, 8));
    put(148, "        ");
    unsigned sum = 0;
    for (char c : h) sum += static_cast<unsigned char>(c);
    char field[8];
    std::snprintf(field, sizeof field, "%06o", sum);
    put(148, std::string(field, 6) + '\0' + ' ');
    return h;
}

// A pax extended header of the records given ("key=value" each).
std::string PaxHeader(const std::vector<std::string>& records) {
    std::string data;
    for (const std::string& r : records) {
        size_t length = r.size() + 3;
        while (std::to_string(length).size() + r.size() + 2 != length) ++length;
        data += std::to_string(length) + " " + r + "\n";
    }
    return ChecksummedHeader("PaxHeaders/x", data.size(), 'x', "ustar\0" "00") + data +
           std::string((512 - data.size() % 512) % 512, '\0');
}

// Members of 0, 512 and 513 bytes are followed by the next header after 0, 1 and 2 data
// blocks; each member's info is its header offset and its packed field its data offset.
TEST(TarReader, DataBlocksRoundUpAndEachMemberKnowsWhereItsDataIs) {
    const std::string bytes = test::TarMember("empty", 0) + test::TarMember("one", 512) +
                              test::TarMember("two", 513) + test::TarMember("last", 100) + test::TarEnd();
    const auto m = ListTarBytes(bytes);
    ASSERT_EQ(Names(m), (std::vector<std::string>{"empty", "one", "two", "last"}));
    const double headers[] = {0, 512, 1536, 3072};
    const double sizes[] = {0, 512, 513, 100};
    for (size_t i = 0; i < m.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(m[i].Size, sizes[i]);
        EXPECT_EQ(m[i].Packed, headers[i] + 512);
        EXPECT_EQ(m[i].EntryPos, headers[i]);
    }
    EXPECT_EQ(m[3].Info, " 3072");
}

// Size fields as the reader takes them: octal after leading blanks, up to the first byte
// that is no digit (so a field that begins with NULs is 0), 8 and 9 at face value.
TEST(TarReader, SizeFieldIsReadAsOctalDigits) {
    struct Case {
        std::string field;
        double size;
    };
    for (const Case& c : {Case{"00000001750", 1000}, Case{"       1750", 1000}, Case{"00000000019", 9 + 8},
                          Case{"", 0}, Case{std::string("\0\0\0\0\0\0\0" "1750", 11), 0},
                          Case{std::string("1750\0\0\0\0\0\0\0", 11), 1000}}) {
        SCOPED_TRACE(c.field);
        const auto m = ListTarBytes(test::TarHeader("f", c.field) + test::TarEnd());
        ASSERT_EQ(m.size(), 1u);
        EXPECT_EQ(m[0].Size, c.size);
    }
}

// The second member after one of 100 bytes shows " 1024"; a blank name is skipped, an empty
// one ends the listing, a file that ends inside a header lists that header last.
TEST(TarReader, BlankNamesAreSkippedAndTheListingEndsAtAnEmptyNameOrTheFileEnd) {
    const std::string two = test::TarMember("first", 100) + test::TarMember("second", 0);
    EXPECT_EQ(ListTarBytes(two + test::TarEnd())[1].Info, " 1024");
    EXPECT_EQ(Names(ListTarBytes(test::TarMember("   ", 0) + two)), (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(Names(ListTarBytes(two + test::TarEnd() + test::TarMember("after", 0))),
              (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(Names(ListTarBytes(two.substr(0, two.size() - 300))), (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(Names(ListTarBytes(test::TarMember("cut", 5000).substr(0, 700))), (std::vector<std::string>{"cut"}));
}

// A size that points far past the end stops the walk there; a huge long-name header does
// not make the reader allocate its size.
TEST(TarReader, HostileSizesStopAtTheFileEnd) {
    const auto m = ListTarBytes(test::TarHeader("big", "77777777777") + test::TarMember("hidden", 0));
    EXPECT_EQ(Names(m), (std::vector<std::string>{"big"}));
    const auto l = ListTarBytes(test::TarHeader("././@LongLink", "77777777777", 'L') + "name" +
                                std::string(508, '\0') + test::TarMember("short", 0));
    EXPECT_TRUE(l.empty());
}

// Headers that are no member of their own or have no data blocks, as old and other tars write
// them: v7 folders with a size, a folder header with a size, a hard
// link with a size (none when no pax header gives it one), a Solaris ACL header before its
// file and a GNU volume label. The members after them are all found; the archive library's
// `bsdtar` agrees (it shows a folder's size field, which is no size of data: 0 here).
TEST(TarReader, HeadersWithoutDataOrNoMemberOfTheirOwn) {
    const char* v7 = "\0\0\0\0\0\0\0";
    const auto withData = [](const std::string& header, size_t size) {
        return header + std::string(size, 'd') + std::string((512 - size % 512) % 512, '\0');
    };
    const std::string after = withData(ChecksummedHeader("after", 3), 3) + test::TarEnd();
    struct Case {
        const char* what;
        std::string bytes;
        NamesAndSizes expected;
        bool libraryAgrees = true;
    };
    const Case cases[] = {
        {"v7 folder typed as a file, with a size", ChecksummedHeader("d/", 600, '0', v7) + after,
         {{"d/", 0}, {"after", 3}}},
        {"v7 folder with a size", ChecksummedHeader("d/", 600, '\0', v7) + after, {{"d/", 0}, {"after", 3}}},
        {"folder header with a size", ChecksummedHeader("d/", 600, '5') + after, {{"d/", 0}, {"after", 3}}},
        {"hard link with a size", withData(ChecksummedHeader("a", 10), 10) + ChecksummedHeader("link", 10, '1') + after,
         {{"a", 10}, {"link", 0}, {"after", 3}}},
        {"hard link sized by pax",
         PaxHeader({"size=10"}) + withData(ChecksummedHeader("link", 10, '1', "ustar\0" "00"), 10) + after,
         {{"link", 10}, {"after", 3}}},
        // The ACL text is not read here; the library reads it and finds this one malformed.
        {"ACL header and volume label",
         withData(ChecksummedHeader("f", 30, 'A'), 30) + withData(ChecksummedHeader("f", 3), 3) +
             ChecksummedHeader("Volume 1", 0, 'V') + after,
         {{"f", 3}, {"after", 3}}, false},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string tar = dir.str() + "/t.tar";
        dir.write("t.tar", c.bytes);
        EXPECT_EQ(OurListing(tar), c.expected);
        if (c.libraryAgrees && platform::FindProgram("bsdtar")) {
            NamesAndSizes library = ToolListing(tar, "bsdtar");
            for (auto& [name, size] : library)
                if (name.ends_with('/')) size = 0;
            EXPECT_EQ(library, c.expected);
        }
    }
}

// Archives written by GNU tar in its formats: folders, a name of 150 characters (GNU
// long-name header, ustar prefix) and the members' own sizes.
TEST(TarReader, ListsWhatGnuTarWrites) {
    test::TempDir dir;
    const std::string deep = std::string(60, 'a') + "/" + std::string(89, 'b');
    dir.write("src/docs/readme.txt", std::string(1000, 'r'));
    dir.write("src/" + deep, "long");
    dir.write("src/empty", "");
    struct Case {
        const char* format;
        bool longName;
    };
    for (const Case& c : {Case{"gnu", true}, Case{"ustar", true}, Case{"pax", true}, Case{"v7", false}}) {
        SCOPED_TRACE(c.format);
        const std::string tar = (dir.path() / (std::string(c.format) + ".tar")).string();
        const std::string files = c.longName ? "docs/readme.txt empty " + deep : "docs/readme.txt empty";
        ASSERT_TRUE(Shell("cd '" + dir.str() + "/src' && tar --format=" + c.format + " -cf '" + tar + "' " + files));
        const auto m = ListTarBytes(ReadHostFile(tar));
        std::vector<std::string> want = {"docs/readme.txt", "empty"};
        if (c.longName) want.push_back(deep);
        EXPECT_EQ(Names(m), want);
        EXPECT_EQ(m[0].Size, 1000);
        if (c.longName) {
            EXPECT_EQ(m[2].Size, 4);
        }
    }
}

// Sparse members of every kind GNU tar writes (the old GNU header with extension blocks for
// more than 4 segments, pax 0.0, 0.1 and 1.0), one of 8 GiB among them, and the members
// after them: names and sizes as `tar -tvf` lists them.
TEST(TarReader, SparseMembersListAsTarListsThem) {
    test::TempDir dir;
    {
        std::ofstream many(dir.path() / "many-holes", std::ios::binary);
        for (int i = 0; i < 30; ++i) {
            many.seekp(i * 65536);
            many << std::string(4096, static_cast<char>('a' + i % 26));
        }
        many.seekp(200000);
        many << "end";
        std::ofstream huge(dir.path() / "huge", std::ios::binary);
        huge.seekp((int64_t{8} << 30) + 100);
        huge << "tail";
    }
    dir.write("after.txt", "after");
    for (const char* format : {"--format=gnu", "--format=pax --sparse-version=0.0", "--format=pax --sparse-version=0.1",
                               "--format=pax --sparse-version=1.0"}) {
        SCOPED_TRACE(format);
        const std::string tar = dir.str() + "/sparse.tar";
        ASSERT_TRUE(Shell("cd '" + dir.str() + "' && tar " + format + " --sparse -cf '" + tar +
                          "' many-holes huge after.txt"));
        const NamesAndSizes want = ToolListing(tar);
        ASSERT_EQ(want.size(), 3u);
        EXPECT_EQ(want[1], (std::pair<std::string, double>("huge", (int64_t{8} << 30) + 104)));
        EXPECT_EQ(OurListing(tar), want);
    }
}

// A member of 8 GiB or more (a base-256 size in the GNU header, a "size" record in pax) is
// stepped over whole, so the one after it is found; `tar -tvf` agrees.
TEST(TarReader, HugeMembersAreSteppedOverWhole) {
    test::TempDir dir;
    const uint64_t huge = (uint64_t{8} << 30) + 5;
    const std::string after = ChecksummedHeader("after", 5) + "after" + std::string(507, '\0') + test::TarEnd();
    struct Case {
        const char* name;
        std::string head;
    };
    const Case cases[] = {
        {"gnu", ChecksummedHeader("big.img", huge)},
        {"pax", PaxHeader({"size=" + std::to_string(huge), "path=a/big name.img"}) +
                    ChecksummedHeader("big.img", 0, '0', "ustar\0" "00")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string tar = dir.str() + "/" + c.name + ".tar";
        {
            std::ofstream out(tar, std::ios::binary);
            out << c.head;
            out.seekp(static_cast<std::streamoff>(c.head.size() + (huge + 511) / 512 * 512));
            out << after;
        }
        const NamesAndSizes want = ToolListing(tar);
        ASSERT_EQ(want.size(), 2u);
        EXPECT_EQ(want[1].first, "after");
        EXPECT_EQ(OurListing(tar), want);
    }
}

// `tar -cf x.tar .` puts "./" before every name and lists "./" itself: neither is a folder.
TEST(TarReader, LeadingDotSlashIsNoFolder) {
    test::TempDir dir;
    dir.write("src/top.txt", "top");
    dir.write("src/sub/inner.txt", "inner");
    for (const char* format : {"gnu", "pax", "ustar", "v7"}) {
        SCOPED_TRACE(format);
        const std::string tar = dir.str() + "/" + format + ".tar";
        ASSERT_TRUE(Shell("cd '" + dir.str() + "/src' && tar --format=" + std::string(format) + " -cf '" + tar + "' ."));
        const NamesAndSizes ours = OurListing(tar);
        EXPECT_EQ(ours, ToolListing(tar));
        for (const auto& [name, size] : ours) EXPECT_FALSE(name.starts_with(".")) << name;
        EXPECT_EQ(ours.size(), 3u);
    }
}

// A name is listed once as the extraction finds it: "." steps and empty ones between its
// folders name no folder, wherever they stand; a name that is no UTF-8 is read as
// Windows-1252. What makes a name unsafe (a ".." step, a "/" in front) is left for the
// listing to flag.
TEST(TarReader, DotAndEmptyStepsNameNoFolder) {
    const std::pair<std::string, std::string> names[] = {
        {"plain/name.txt", "plain/name.txt"},
        {"folder/", "folder/"},
        {"./a", "a"},
        {".//a/./b", "a/b"},
        {"pk/./docs/blob.bin", "pk/docs/blob.bin"},
        {"pk//docs/", "pk/docs/"},
        {"pk/docs/.", "pk/docs/"},
        {"pk/./", "pk/"},
        {".", ""},
        {"./", ""},
        {"/abs/./x", "/abs/x"},
        {"a/../b", "a/../b"},
        {"caf\xe9/d\xe9j\xe0.txt", "caf\xc3\xa9/d\xc3\xa9j\xc3\xa0.txt"},
    };
    for (const auto& [stored, shown] : names) EXPECT_EQ(companion::MemberNameText(stored), shown) << stored;

    // As `tar --transform 's,^,pk/,' -C src .` names the members: no "." below pk.
    std::string bytes;
    for (const char* name : {"pk/./", "pk/./docs/", "pk/./docs/blob.bin"}) bytes += test::UstarHeader(name, 0, name[std::strlen(name) - 1] == '/' ? '5' : '0');
    EXPECT_EQ(Names(ListTarBytes(bytes + test::TarEnd())), (std::vector<std::string>{"pk/", "pk/docs/", "pk/docs/blob.bin"}));
}

}  // namespace
}  // namespace zarvik
