#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "shared/button_def.h"

namespace zarvik {
namespace {

std::vector<std::string> All(const ButtonLines& lines) { return {lines.begin(), lines.end()}; }

std::vector<std::string> EmptyExcept(size_t index, const std::string& text) {
    std::vector<std::string> v(kButtonLines);
    v[index] = text;
    return v;
}

// Lines read as 51 strings whether or not any was written, and a written line leaves the
// others empty.
TEST(ButtonLines, ReadsAsFiftyOneLines) {
    const ButtonLines none;
    EXPECT_EQ(none.size(), static_cast<size_t>(kButtonLines));
    EXPECT_EQ(All(none), std::vector<std::string>(kButtonLines));
    for (const size_t index : {size_t{0}, size_t{17}, size_t{kButtonLines - 1}}) {
        ButtonLines one;
        one[index] = "echo {f}";
        EXPECT_EQ(All(one), EmptyExcept(index, "echo {f}")) << index;
        EXPECT_EQ(std::as_const(one)[index], "echo {f}") << index;
    }
}

// Equality looks at the text only: lines never written equal lines written empty or cleared.
TEST(ButtonLines, EqualityByText) {
    ButtonLines writtenEmpty;
    writtenEmpty[3] = "";
    ButtonLines cleared;
    cleared[3] = "gone";
    cleared.clear();
    ButtonLines text;
    text[3] = "x";
    ButtonLines other;
    other[4] = "x";
    struct Case {
        const char* name;
        const ButtonLines& a;
        const ButtonLines& b;
        bool equal;
    };
    const ButtonLines none;
    const std::vector<Case> cases = {
        {"never written / written empty", none, writtenEmpty, true},
        {"written empty / never written", writtenEmpty, none, true},
        {"never written / cleared", none, cleared, true},
        {"never written / text", none, text, false},
        {"text / never written", text, none, false},
        {"text / same text elsewhere", text, other, false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.a == c.b, c.equal) << c.name;
}

// A copy carries the lines and owns them: writing one side leaves the other as it was.
TEST(ButtonLines, CopiesAreIndependent) {
    ButtonLines source;
    source[0] = "first";
    source[50] = "last";
    ButtonLines copy = source;
    EXPECT_EQ(All(copy), All(source));
    copy[0] = "changed";
    EXPECT_EQ(std::as_const(source)[0], "first");

    ButtonLines assigned;
    assigned[9] = "overwritten";
    assigned = source;
    EXPECT_EQ(All(assigned), All(source));
    assigned = ButtonLines{};
    EXPECT_EQ(All(assigned), std::vector<std::string>(kButtonLines));
    EXPECT_EQ(std::as_const(source)[50], "last");

    ButtonLines none;
    ButtonLines fromNone = none;
    fromNone[1] = "own";
    EXPECT_EQ(All(none), std::vector<std::string>(kButtonLines));
}

}  // namespace
}  // namespace zarvik
