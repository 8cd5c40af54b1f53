/*
 * Pins down the keyword tables that drive the requester reader, one for the top level and one for
 * each block type. The tables are turned into strings and compared whole, so a changed order, kind
 * or length shows up as well as a missing word. Further tests check the rule that makes prefix
 * matching in table order unambiguous, and then the matching functions themselves. A new keyword
 * has to be added to the expected lists here and must keep to that prefix rule.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "requesters/requester_keywords.h"
#include "shared/strings.h"

namespace zarvik::requesters {
namespace {

// Turns a value kind into a word so that table rows compare, and fail, as readable text. The
// switch has no default, which lets a compiler warn about an unhandled kind; "?" is reached just
// for a value that none of the cases names.
std::string Describe(ValueKind k) {
    switch (k) {
        case ValueKind::None: return "none";
        case ValueKind::Text: return "text";
        case ValueKind::List: return "list";
        case ValueKind::Number: return "number";
        case ValueKind::Number32: return "number32";
        case ValueKind::Position: return "position";
        case ValueKind::Colour: return "colour";
    }
    return "?";
}

// Each row is the keyword, its value kind and the least line length. A length of 0 sets no
// minimum. "TITLE text 7" means five letters, one separator and at least one character of text, so
// a bare TITLE line is too short to count.
TEST(RequesterKeywords, TopLevelTableInTestOrder) {
    const std::vector<std::string> expected = {
        "TITLE text 7",       "SIZE list 6",       "LINE list 6",
        "CENTERUNDERMOUSE list 18", "FILE text 0", "RECTANGLE list 11",
        "NORESIZE none 0",    "CONTROLTYPEPOSMIX NO none 0", "CONTROLTYPEPOSMIX YES none 0",
        "STRETCHBGPIC none 0", "BACKGROUND colour 12", "FOREGROUND colour 12",
        "BUTTON none 0",      "PICTURE text 0",    "LABEL none 0",
        "TEXT none 0",        "CHECK none 0",      "VARIABLE none 0",
        "COMBOBOX none 0",
    };
    std::vector<std::string> actual;
    for (const auto& k : kTopLevelKeywords) {
        actual.push_back(std::string(k.Keyword) + " " + Describe(k.Kind) + " " + std::to_string(k.LeastLength));
    }
    EXPECT_EQ(actual, expected);

    // The block keywords open the block of their own name.
    const std::pair<const char*, ElementType> blocks[] = {
        {"BUTTON", ElementType::Button}, {"LABEL", ElementType::Label},       {"TEXT", ElementType::Text},
        {"CHECK", ElementType::Check},   {"VARIABLE", ElementType::Variable}, {"COMBOBOX", ElementType::Combo}};
    for (const auto& [word, type] : blocks) {
        const auto* k = MatchTopLevel(word);
        // An assertion, not an expectation, because the lines below dereference k.
        ASSERT_NE(k, nullptr) << word;
        EXPECT_EQ(k->Statement, TopStatement::OpenBlock) << word;
        EXPECT_EQ(k->Block, type) << word;
    }
}

// Least lengths are left out of these rows. Inside a block a short line still has an effect: a
// bare CAPTION empties the caption.
TEST(RequesterKeywords, BlockTablesInTestOrder) {
    const std::pair<ElementType, std::vector<std::string>> expected[] = {
        {ElementType::Button,
         {"LEFT position", "TOP position", "HEIGHT position", "WIDTH position", "ID number", "TYPE text",
          "CAPTION text", "FUNCTION text", "DEFAULT text", "PICTURE text", "TOOLTIP text", "SHORTCUT text",
          "BACKGROUND colour", "END none"}},
        {ElementType::Label,
         {"LEFT position", "TOP position", "HEIGHT position", "WIDTH position", "CAPTION text", "TOOLTIP text",
          "BACKGROUND colour", "FOREGROUND colour", "END none"}},
        {ElementType::Text,
         {"LEFT position", "TOP position", "HEIGHT position", "WIDTH position", "TEXT text", "ID number",
          "MIN number32", "MAX number32", "TOOLTIP text", "SHORTCUT text", "END none"}},
        {ElementType::Check,
         {"LEFT position", "TOP position", "HEIGHT position", "WIDTH position", "CAPTION text", "EXCLUDE text",
          "DEFAULT text", "ID number", "TOOLTIP text", "SHORTCUT text", "BACKGROUND colour", "FOREGROUND colour",
          "END none"}},
        {ElementType::Variable, {"ID number", "ASSIGN text", "VALUE text", "END none"}},
        {ElementType::Combo,
         {"LEFT position", "TOP position", "HEIGHT position", "WIDTH position", "ID number", "ADD text",
          "BACKGROUND colour", "FOREGROUND colour", "SHORTCUT text", "DEFAULT text", "END none"}},
    };
    for (const auto& [type, words] : expected) {
        std::vector<std::string> actual;
        for (const auto& k : BlockKeywords(type)) actual.push_back(std::string(k.Keyword) + " " + Describe(k.Kind));
        EXPECT_EQ(actual, words) << ElementTypeName(static_cast<int>(type));
    }
    // LINE and RECTANGLE are complete on one line, so geometry has no block and its table is
    // empty.
    EXPECT_TRUE(BlockKeywords(ElementType::Geometry).empty());

    // The fields the less obvious keywords fill.
    EXPECT_EQ(MatchBlock(ElementType::Check, "EXCLUDE 1,2")->Field, BlockField::Picture);
    // Several keywords share a field instead of having their own: the content of a text box and
    // the VALUE of a variable both go to Caption, and the EXCLUDE list of a check box goes to
    // Picture.
    EXPECT_EQ(MatchBlock(ElementType::Text, "TEXT hello")->Field, BlockField::Caption);
    EXPECT_EQ(MatchBlock(ElementType::Variable, "VALUE 3")->Field, BlockField::Caption);
    // ASSIGN is kept apart from VALUE because the reader expands placeholders for it, although
    // both end up in the element's Caption.
    EXPECT_EQ(MatchBlock(ElementType::Variable, "ASSIGN x")->Field, BlockField::Assign);
    EXPECT_EQ(MatchBlock(ElementType::Label, "FOREGROUND 1,2,3")->Field, BlockField::ForeColor);
}

// Testing in order is only safe because no keyword of a context begins another of the
// same context; and each least line length is the keyword, one separator and one value
// character.
TEST(RequesterKeywords, NoKeywordShadowsAnotherAndLeastLengthsLeaveOneValueCharacter) {
    // Both loops run over the whole list, so each pair is tried in both directions. A word is not
    // compared with itself, since it would match. The two CONTROLTYPEPOSMIX entries pass because
    // they include NO and YES and so differ at the end.
    auto checkContext = [](const std::vector<std::string_view>& words, const char* context) {
        for (size_t i = 0; i < words.size(); ++i) {
            for (size_t j = 0; j < words.size(); ++j) {
                if (i == j) continue;
                EXPECT_FALSE(StartsWithNoCase(words[j], words[i])) << context << ": " << words[i] << " / " << words[j];
            }
        }
    };
    std::vector<std::string_view> top;
    for (const auto& k : kTopLevelKeywords) {
        top.push_back(k.Keyword);
        // For example CENTERUNDERMOUSE has 16 letters and a least length of 18. Entries with 0
        // have no minimum to check.
        if (k.LeastLength > 0) {
            EXPECT_EQ(static_cast<size_t>(k.LeastLength), k.Keyword.size() + 2) << k.Keyword;
        }
    }
    checkContext(top, "top level");
    // Each block type is its own context: TEXT may open a block at the top level and also be a
    // keyword within a text block. Type numbers start at 1.
    for (int t = 1; t <= kElementTypeCount; ++t) {
        std::vector<std::string_view> words;
        for (const auto& k : BlockKeywords(static_cast<ElementType>(t))) words.push_back(k.Keyword);
        // The temporary string lives until the call returns, so the pointer stays valid throughout
        // checkContext.
        checkContext(words, std::string(ElementTypeName(t)).c_str());
    }
}

// The line only has to begin with the keyword, so "Buttons" opens a button block and "Texture" a
// text block.
TEST(RequesterKeywords, MatchingComparesOnlyTheKeywordIgnoringCase) {
    EXPECT_EQ(MatchTopLevel("Buttons")->Block, ElementType::Button);
    EXPECT_EQ(MatchTopLevel("Texture")->Block, ElementType::Text);
    EXPECT_EQ(MatchTopLevel("controltypeposmix yes")->Statement, TopStatement::PosMixYes);
    // The blank inside this keyword is part of it, so a second blank breaks the match. A leading
    // tab does too, as matching begins at the first character.
    EXPECT_EQ(MatchTopLevel("CONTROLTYPEPOSMIX  NO"), nullptr);
    EXPECT_EQ(MatchTopLevel("\tTITLE x"), nullptr);
    EXPECT_EQ(MatchTopLevel("TITL"), nullptr);
    EXPECT_EQ(MatchTopLevel("END"), nullptr);
    EXPECT_EQ(MatchBlock(ElementType::Button, "IDENT 4")->Field, BlockField::ID);
    EXPECT_EQ(MatchBlock(ElementType::Button, "endless")->Field, BlockField::End);
    // BUTTON is unknown within a button block, which is why the reader passes over such a line
    // instead of nesting blocks.
    EXPECT_EQ(MatchBlock(ElementType::Button, "BUTTON"), nullptr);
}

}  // namespace
}  // namespace zarvik::requesters
