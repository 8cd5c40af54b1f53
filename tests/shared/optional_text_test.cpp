#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "shared/optional_text.h"

namespace zarvik {
namespace {

// Listings are copied whole (the buffer ring keeps them): each copy owns its texts.
TEST(OptionalText, CopiesOwnTheirTextAndAnEmptyOneReadsEmpty) {
    OptionalText a;
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(*a, "");
    a = std::string("LONGNA~1.TXT");
    OptionalText b = a;
    b.Edit()[0] = 'X';
    EXPECT_EQ(*a, "LONGNA~1.TXT");
    EXPECT_EQ(*b, "XONGNA~1.TXT");
    a = b;
    b.clear();
    EXPECT_EQ(*a, "XONGNA~1.TXT");
    EXPECT_TRUE(b.empty());

    OptionalText moved = std::move(a);
    EXPECT_EQ(static_cast<const std::string&>(moved), "XONGNA~1.TXT");
    moved = std::string();
    EXPECT_TRUE(moved.empty());
    EXPECT_EQ(moved->size(), 0u);
}

}  // namespace
}  // namespace zarvik
