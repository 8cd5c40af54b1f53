#pragma once
// The byte-pattern window of the search inside files: the pattern typed as hexadecimal bytes
// or as text (the two fields kept in step while typing), ignore case, wildcards and the
// wildcard distance. Its buttons leave the pattern in the tools' state and the options in
// `RequestResult`.
#include <cstdint>
#include <string>

#include "ui/controls.h"

namespace zarvik {

struct App;

class FormSearch : public ui::Form {
public:
    FormSearch(App& app, ui::WindowSystem& ws);

    ui::Label Label1{*this, "Label1"};
    ui::ControlArray<ui::TextBox> TextSearch{*this, "TextSearch", 2};  // 0 hexadecimal, 1 text
    ui::Label Label2{*this, "Label2"};
    ui::ControlArray<ui::CheckBox> CheckSearch{*this, "CheckSearch", 2};  // 0 ignore case, 1 wildcards
    ui::CheckBox CheckUniCode{*this, "CheckUniCode"};
    ui::TextBox TextMaxDistance{*this, "TextMaxDistance"};
    ui::Label LabelMacDistance{*this, "LabelMacDistance"};
    ui::CommandButton CommandSearchAscii{*this, "CommandSearchAscii"};
    ui::CommandButton CommandSearchHex{*this, "CommandSearchHex"};
    ui::CommandButton CommandSearchCancel{*this, "CommandSearchCancel"};

    // The hexadecimal field into the pattern: pairs of digits, blanks between bytes, at most
    // 99 bytes. A token that is not hexadecimal is left out and marks the field; false then.
    bool ParseHexPattern();
    // The text field into the pattern: one byte per character (its Windows-1252 code), with
    // "UniCode" each followed by a zero byte but the last; at most 100 bytes.
    void BuildTextPattern();
    // The pattern as hexadecimal pairs separated by blanks ("41 00 42").
    std::string PatternToHexText() const;
    // The distance box read as a number, held to 1..500, and shown again.
    void TakeMaxDistance();

private:
    void Activated();
    // The pattern in the hexadecimal field, followed by `after`, the caret at its end.
    void ShowPatternInHexField(const std::string& after = "");
    void Answer(int32_t flags);
    App& app_;
};

}  // namespace zarvik
