#pragma once
// The keywords of requester files, in the order in which every line of a context is tested.
#include <array>
#include <span>
#include <string_view>

#include "requesters/requester_model.h"

namespace zarvik::requesters {

// How a statement's value is taken from its line.
enum class ValueKind {
    None,      // the keyword alone
    Text,      // everything after the keyword and one more character
    List,      // numbers separated by "," after the keyword and one more character
    Number,    // the text after the first blank, 16-bit
    Number32,  // the text after the first blank, 32-bit
    Position,  // the text after the first blank, absolute or relative ("++n", "--n")
    Colour,    // a list r, g, b; inside a block a short line gives black
};

enum class TopStatement {
    Title,
    Size,
    Line,
    CenterUnderMouse,
    File,
    Rectangle,
    NoResize,
    PosMixNo,
    PosMixYes,
    StretchBGPic,
    Background,
    Foreground,
    OpenBlock,
    Picture,
};

struct TopLevelKeyword {
    std::string_view Keyword;
    TopStatement Statement;
    ValueKind Kind;
    int LeastLength;  // a shorter line is ignored; 0: no least length
    ElementType Block;  // the block a block keyword opens (OpenBlock only)
};

inline constexpr std::array<TopLevelKeyword, 19> kTopLevelKeywords = {{
    {"TITLE", TopStatement::Title, ValueKind::Text, 7, ElementType::Button},
    {"SIZE", TopStatement::Size, ValueKind::List, 6, ElementType::Button},
    {"LINE", TopStatement::Line, ValueKind::List, 6, ElementType::Button},
    {"CENTERUNDERMOUSE", TopStatement::CenterUnderMouse, ValueKind::List, 18, ElementType::Button},
    {"FILE", TopStatement::File, ValueKind::Text, 0, ElementType::Button},
    {"RECTANGLE", TopStatement::Rectangle, ValueKind::List, 11, ElementType::Button},
    {"NORESIZE", TopStatement::NoResize, ValueKind::None, 0, ElementType::Button},
    {"CONTROLTYPEPOSMIX NO", TopStatement::PosMixNo, ValueKind::None, 0, ElementType::Button},
    {"CONTROLTYPEPOSMIX YES", TopStatement::PosMixYes, ValueKind::None, 0, ElementType::Button},
    {"STRETCHBGPIC", TopStatement::StretchBGPic, ValueKind::None, 0, ElementType::Button},
    {"BACKGROUND", TopStatement::Background, ValueKind::Colour, 12, ElementType::Button},
    {"FOREGROUND", TopStatement::Foreground, ValueKind::Colour, 12, ElementType::Button},
    {"BUTTON", TopStatement::OpenBlock, ValueKind::None, 0, ElementType::Button},
    {"PICTURE", TopStatement::Picture, ValueKind::Text, 0, ElementType::Button},
    {"LABEL", TopStatement::OpenBlock, ValueKind::None, 0, ElementType::Label},
    {"TEXT", TopStatement::OpenBlock, ValueKind::None, 0, ElementType::Text},
    {"CHECK", TopStatement::OpenBlock, ValueKind::None, 0, ElementType::Check},
    {"VARIABLE", TopStatement::OpenBlock, ValueKind::None, 0, ElementType::Variable},
    {"COMBOBOX", TopStatement::OpenBlock, ValueKind::None, 0, ElementType::Combo},
}};

// What a block line fills.
enum class BlockField {
    Left,
    Top,
    Height,
    Width,
    ID,
    Type,
    Caption,
    Function,
    Default,
    Picture,
    ToolTip,
    Shortcut,
    BackColor,
    ForeColor,
    Min,
    Max,
    Assign,  // Caption, with a path placeholder expanded
    AddItem,  // one item of a combo box's list
    End,
};

struct BlockKeyword {
    std::string_view Keyword;
    BlockField Field;
    ValueKind Kind;
};

// The keywords of a block of the given type, END last; empty for Geometry.
std::span<const BlockKeyword> BlockKeywords(ElementType block);

// The first keyword of the table that begins the line, or nullptr. Only as many characters
// as the keyword has are compared, ignoring case.
const TopLevelKeyword* MatchTopLevel(std::string_view line);
const BlockKeyword* MatchBlock(ElementType block, std::string_view line);

}  // namespace zarvik::requesters
