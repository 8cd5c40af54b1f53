/*
 * Maps each line of a requester file to the element field it fills and the kind of value it
 * carries. Every block type with keywords has its own table, which `BlockKeywords` selects and
 * `MatchBlock` searches; `MatchTopLevel` does the same for lines outside the blocks. Both compare
 * only the start of the line, ignore case and return the first hit, or null when no keyword fits.
 */
#include "requesters/requester_keywords.h"

#include "shared/strings.h"

namespace zarvik::requesters {

namespace {

using F = BlockField;
using K = ValueKind;

// Because a keyword matches as a prefix, one that begins with another must stand before it: an
// "IDX" placed after "ID" would never be reached. No keyword here begins with another, so the
// present order is free.
constexpr BlockKeyword kButtonKeywords[] = {
    {"LEFT", F::Left, K::Position},      {"TOP", F::Top, K::Position},
    {"HEIGHT", F::Height, K::Position},  {"WIDTH", F::Width, K::Position},
    {"ID", F::ID, K::Number},            {"TYPE", F::Type, K::Text},
    {"CAPTION", F::Caption, K::Text},    {"FUNCTION", F::Function, K::Text},
    {"DEFAULT", F::Default, K::Text},    {"PICTURE", F::Picture, K::Text},
    {"TOOLTIP", F::ToolTip, K::Text},    {"SHORTCUT", F::Shortcut, K::Text},
    {"BACKGROUND", F::BackColor, K::Colour}, {"END", F::End, K::None},
};

// Labels have neither ID nor SHORTCUT, so a FUNCTION can't name them and no key reaches them.
constexpr BlockKeyword kLabelKeywords[] = {
    {"LEFT", F::Left, K::Position},          {"TOP", F::Top, K::Position},
    {"HEIGHT", F::Height, K::Position},      {"WIDTH", F::Width, K::Position},
    {"CAPTION", F::Caption, K::Text},        {"TOOLTIP", F::ToolTip, K::Text},
    {"BACKGROUND", F::BackColor, K::Colour}, {"FOREGROUND", F::ForeColor, K::Colour},
    {"END", F::End, K::None},
};

// TEXT, the initial content, goes into `Caption`. The limits are read as `Number32`, unlike the
// ID.
constexpr BlockKeyword kTextKeywords[] = {
    {"LEFT", F::Left, K::Position},     {"TOP", F::Top, K::Position},
    {"HEIGHT", F::Height, K::Position}, {"WIDTH", F::Width, K::Position},
    {"TEXT", F::Caption, K::Text},      {"ID", F::ID, K::Number},
    {"MIN", F::Min, K::Number32},       {"MAX", F::Max, K::Number32},
    {"TOOLTIP", F::ToolTip, K::Text},   {"SHORTCUT", F::Shortcut, K::Text},
    {"END", F::End, K::None},
};

// EXCLUDE is kept in `Picture`, which a check box doesn't otherwise use; `CheckClick` reads the
// list of IDs from there.
constexpr BlockKeyword kCheckKeywords[] = {
    {"LEFT", F::Left, K::Position},          {"TOP", F::Top, K::Position},
    {"HEIGHT", F::Height, K::Position},      {"WIDTH", F::Width, K::Position},
    {"CAPTION", F::Caption, K::Text},        {"EXCLUDE", F::Picture, K::Text},
    {"DEFAULT", F::Default, K::Text},        {"ID", F::ID, K::Number},
    {"TOOLTIP", F::ToolTip, K::Text},        {"SHORTCUT", F::Shortcut, K::Text},
    {"BACKGROUND", F::BackColor, K::Colour}, {"FOREGROUND", F::ForeColor, K::Colour},
    {"END", F::End, K::None},
};

// A variable isn't drawn, so it has no position keywords.
constexpr BlockKeyword kVariableKeywords[] = {
    {"ID", F::ID, K::Number},
    {"ASSIGN", F::Assign, K::Text},
    {"VALUE", F::Caption, K::Text},
    {"END", F::End, K::None},
};

// Lists take their entries from ADD lines and know no CAPTION or TOOLTIP; such a line matches
// nothing in this block.
constexpr BlockKeyword kComboKeywords[] = {
    {"LEFT", F::Left, K::Position},          {"TOP", F::Top, K::Position},
    {"HEIGHT", F::Height, K::Position},      {"WIDTH", F::Width, K::Position},
    {"ID", F::ID, K::Number},                {"ADD", F::AddItem, K::Text},
    {"BACKGROUND", F::BackColor, K::Colour}, {"FOREGROUND", F::ForeColor, K::Colour},
    {"SHORTCUT", F::Shortcut, K::Text},      {"DEFAULT", F::Default, K::Text},
    {"END", F::End, K::None},
};

}  // namespace

// Geometry has no table and yields an empty span, so `MatchBlock` finds nothing for it.
std::span<const BlockKeyword> BlockKeywords(ElementType block) {
    switch (block) {
        case ElementType::Button: return kButtonKeywords;
        case ElementType::Label: return kLabelKeywords;
        case ElementType::Text: return kTextKeywords;
        case ElementType::Check: return kCheckKeywords;
        case ElementType::Variable: return kVariableKeywords;
        case ElementType::Combo: return kComboKeywords;
        case ElementType::Geometry: break;
    }
    return {};
}

const TopLevelKeyword* MatchTopLevel(std::string_view line) {
    // Taken by reference because the address is returned; a copy's address would be dangling.
    for (const auto& k : kTopLevelKeywords) {
        if (StartsWithNoCase(line, k.Keyword)) return &k;
    }
    return nullptr;
}

// In a button block "tooltip Save" gives the TOOLTIP entry, with its field and value kind; the
// rest of the line is left to the caller.
const BlockKeyword* MatchBlock(ElementType block, std::string_view line) {
    for (const auto& k : BlockKeywords(block)) {
        if (StartsWithNoCase(line, k.Keyword)) return &k;
    }
    return nullptr;
}

}  // namespace zarvik::requesters
