// How a name that holds control characters is shown in every box, list and row: no shown
// name reads as another one, nor holds a separator or a line break the name does not.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "ui/text_util.h"

namespace zarvik::ui {
namespace {

TEST(ControlPictures, EveryNameShowsAsItselfAlone) {
    const struct {
        std::string Name;
        std::string Shown;
    } cases[] = {
        {"plain.txt", "plain.txt"},
        {"a\x03" "b.txt", "a\u2403b.txt"},
        {"t\tab\nnl\r\x7f", "t\u2409ab\u240Anl\u240D\u2421"},
        {std::string("\x00", 1), "\u2400"},
        // The name holds the pictures themselves, and the mark: each follows the mark.
        {"a\u2403b.txt", "a\u2426\u2403b.txt"},
        {"\u2426", "\u2426\u2426"},
        {"\u2426\x03", "\u2426\u2426\u2403"},
        // A character just beyond the block, and one of another block in the same lead bytes.
        {"\u2440 \u2380", "\u2440 \u2380"},
        {"gr\xc3\xbc\xc3\x9f", "gr\xc3\xbc\xc3\x9f"},
        // "\x03" written out is a name of its own, shown as it is.
        {"a\\x03b", "a\\x03b"},
    };
    std::set<std::string> shown;
    for (const auto& c : cases) {
        const std::string s = ControlPictures(c.Name);
        EXPECT_EQ(s, c.Shown) << c.Name;
        // No byte of the shown name is a control character, and it holds a "\" only where the
        // name does.
        for (const char b : s) EXPECT_FALSE(static_cast<unsigned char>(b) < 0x20 || b == 0x7F) << c.Name;
        EXPECT_EQ(s.find('\\') != std::string::npos, c.Name.find('\\') != std::string::npos) << c.Name;
        EXPECT_TRUE(shown.insert(s).second) << "shown like another name: " << c.Name;
    }
    // Names that a shorter form would show alike.
    for (const auto& [one, other] : {std::pair<std::string, std::string>{"a\x03", "a\u2403"}, {"\t", "\u2409"},
                                     {"\u2426\u2403", "\u2403"}, {"\u2426\x03", "\u2426\u2403"}})
        EXPECT_NE(ControlPictures(one), ControlPictures(other)) << one;
}

}  // namespace
}  // namespace zarvik::ui
