#pragma once
// `FormDezHex` ("Dez/Hex"): a small window on top of the others that turns a decimal number
// into a hexadecimal one and back while the user types; the main window keeps working.
#include <string>
#include <string_view>

#include "ui/controls.h"

namespace zarvik {

struct App;

// The hexadecimal form of the decimal field's leading number: upper-case digits, "-" in front
// of a negative one, fractions cut off; "0" when the field holds no number, nothing for a
// number beyond 64 bits.
std::string DecimalToHex(std::string_view decimal);
// The decimal form of the hexadecimal field's leading number, the other way round.
std::string HexToDecimal(std::string_view hex);

class FormDezHex : public ui::Form {
public:
    FormDezHex(App& app, ui::WindowSystem& ws);

    ui::Label LabelDez{*this, "LabelDez"};
    ui::TextBox TextDez{*this, "TextDez"};
    ui::Label LabelHex{*this, "LabelHex"};
    ui::TextBox TextHex{*this, "TextHex"};
    ui::CommandButton CommandDHExit{*this, "CommandDHExit"};

private:
    App& app_;
};

}  // namespace zarvik
