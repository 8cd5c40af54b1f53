#include "tools/form_dezhex.h"

#include <cctype>
#include <cmath>

#include "app/app.h"
#include "shared/companion/companion.h"
#include "shared/form_placement.h"
#include "shared/strings.h"

namespace zarvik {

namespace {

constexpr double kPast64Bits = 18446744073709551616.0;

std::string WithSign(bool negative, uint64_t magnitude, const std::string& digits) {
    return (negative && magnitude != 0 ? "-" : "") + digits;
}

}  // namespace

std::string DecimalToHex(std::string_view decimal) {
    std::string s;
    for (char c : decimal)
        if (c != ' ' && c != '\t') s += c;
    size_t i = 0;
    const bool negative = i < s.size() && s[i] == '-';
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    // Whole digits are read exactly; only a number with an exponent or in "&H" form goes
    // through a floating value.
    uint64_t value = 0;
    bool beyond = false;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        const auto digit = static_cast<uint64_t>(s[i] - '0');
        beyond = beyond || value > (UINT64_MAX - digit) / 10;
        value = value * 10 + digit;
    }
    if (i < s.size() && s[i] == '.')
        for (++i; i < s.size() && s[i] >= '0' && s[i] <= '9';) ++i;
    const bool exponent = i + 1 < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd') &&
                          (std::isdigit(static_cast<unsigned char>(s[i + 1])) ||
                           (i + 2 < s.size() && (s[i + 1] == '-' || s[i + 1] == '+') &&
                            std::isdigit(static_cast<unsigned char>(s[i + 2]))));
    if (exponent || (!s.empty() && s[0] == '&')) {
        const double v = NumberValue(decimal);
        const double magnitude = std::trunc(std::fabs(v));
        if (!(magnitude < kPast64Bits)) return {};
        value = static_cast<uint64_t>(magnitude);
        return WithSign(v < 0, value, ToHex(value));
    }
    if (beyond) return {};
    return WithSign(negative, value, ToHex(value));
}

std::string HexToDecimal(std::string_view hex) {
    std::string s;
    for (char c : hex)
        if (c != ' ' && c != '\t') s += c;
    const bool negative = !s.empty() && s[0] == '-';
    const auto value = companion::CConvertToDez(std::string_view(s).substr(negative ? 1 : 0));
    if (!value) return {};
    return WithSign(negative, *value, std::to_string(*value));
}

FormDezHex::FormDezHex(App& app, ui::WindowSystem& ws) : Form(ws, "FormDezHex"), app_(app) {
    SetCaption("Dez/Hex");
    SetBorderStyle(ui::BorderStyle::FixedSingle);
    SetMinButton(false);
    SetMaxButton(false);
    // The layout's 4305 x 1800 inside the borders and the caption bar.
    Move(0, 0, 4395, 2175);
    LabelDez.Move(120, 120, 855, 375);
    LabelDez.SetCaption("Dez");
    LabelDez.SetFont({.Name = "MS Sans Serif", .Size = 13.5});
    TextDez.Move(1200, 120, 3015, 375);
    TextDez.SetFontSize(12);
    LabelHex.Move(120, 720, 855, 495);
    LabelHex.SetCaption("Hex");
    LabelHex.SetFontSize(18);
    TextHex.Move(1200, 720, 3015, 405);
    TextHex.SetFontSize(12);
    CommandDHExit.Move(1440, 1320, 1575, 375);
    CommandDHExit.SetCaption("OK");
    CommandDHExit.SetCancel(true);

    Activate = [this] {
        const LanguageTable& l = app_.Language;
        TextDez.SetToolTipText(l.Text(364));
        TextHex.SetToolTipText(l.Text(365));
        CommandDHExit.SetToolTipText(l.Text(366));
        zarvik::SetTopMost(app_, *this, kTrue);
    };
    // Each field is written only from the other, so the one being typed in never changes
    // under the caret.
    TextDez.KeyUp = [this](int& /*key*/, int /*shift*/) { TextHex.SetText(DecimalToHex(TextDez.Text())); };
    TextHex.KeyUp = [this](int& /*key*/, int /*shift*/) { TextDez.SetText(HexToDecimal(TextHex.Text())); };
    CommandDHExit.Click = [this] { Hide(); };
    // Closed through its close box the window goes, and with it what the fields held.
    Unload = [this] {
        TextDez.SetText("");
        TextHex.SetText("");
    };
}

}  // namespace zarvik
