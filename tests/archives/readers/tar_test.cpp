// The TAR reader over files GNU tar writes in each of its formats and over small hand-made
// and damaged files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archives/archive_bytes.h"
#include "archives/readers/member_listing.h"
#include "archives/readers/tar.h"
#include "support/temp_dir.h"

namespace zarvik {
namespace {

using test::Names;
using test::ReadHost;
using test::Shell;

std::vector<ListedMember> ListTarBytes(const std::string& bytes) { return test::ListBytes(ListTar, bytes); }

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

// Size fields as the reader takes them: octal, a byte below "0" counts as 0, 8 and 9 at face value.
TEST(TarReader, SizeFieldIsReadAsOctalDigits) {
    struct Case {
        std::string field;
        double size;
    };
    for (const Case& c : {Case{"00000001750", 1000}, Case{"       1750", 1000}, Case{"00000000019", 9 + 8},
                          Case{"", 0}}) {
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
        const auto m = ListTarBytes(ReadHost(tar));
        std::vector<std::string> want = {"docs/readme.txt", "empty"};
        if (c.longName) want.push_back(deep);
        EXPECT_EQ(Names(m), want);
        EXPECT_EQ(m[0].Size, 1000);
        if (c.longName) {
            EXPECT_EQ(m[2].Size, 4);
        }
    }
}

}  // namespace
}  // namespace zarvik
