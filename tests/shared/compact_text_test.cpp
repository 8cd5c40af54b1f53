#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "shared/compact_text.h"

namespace zarvik {
namespace {

// Lengths on both sides of the bytes a text holds in itself.
TEST(CompactText, EveryLengthReadsBackWhole) {
    for (size_t length : {size_t{0}, size_t{1}, size_t{22}, size_t{23}, size_t{24}, size_t{200}}) {
        std::string text;
        for (size_t i = 0; i < length; ++i) text.push_back(static_cast<char>('a' + i % 26));
        const CompactText t(text);
        EXPECT_EQ(t.view(), text) << length;
        EXPECT_EQ(t.size(), length);
        EXPECT_EQ(std::string(t.c_str()), text) << "ends in a NUL at " << length;

        CompactText copy = t;
        CompactText moved = std::move(copy);
        EXPECT_EQ(moved, t) << length;
        EXPECT_TRUE(copy.empty());  // NOLINT(bugprone-use-after-move): a moved-from text is empty
        copy = moved;
        moved = "x";
        EXPECT_EQ(copy, text) << "a copy owns its text at " << length;
        EXPECT_EQ(moved, "x");
    }
}

// A text given a part of itself, held in place or in its block, reads that part.
TEST(CompactText, TakesAPartOfItself) {
    for (const std::string text : {"short.txt", "a name longer than twenty-three bytes.txt"}) {
        CompactText t(text);
        t = t.view().substr(2);
        EXPECT_EQ(t, text.substr(2));
        t = t;
        EXPECT_EQ(t, text.substr(2));
    }
}

// Compared and joined as the std::string it stands for.
TEST(CompactText, ComparesAndJoinsAsItsText) {
    const CompactText a("Report 2023 final version.pdf");
    const CompactText b("Report");
    EXPECT_LT(b, a);
    EXPECT_GT(a, std::string("Report"));
    EXPECT_EQ(b + "/" + a, "Report/Report 2023 final version.pdf");
    EXPECT_EQ('<' + b, "<Report");
    EXPECT_EQ(a.substr(a.rfind('.') + 1), "pdf");
}

}  // namespace
}  // namespace zarvik
