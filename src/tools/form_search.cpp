#include "tools/form_search.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "app/app.h"
#include "shared/requester_api.h"
#include "shared/strings.h"
#include "shared/textfile.h"
#include "ui/types.h"
#include "ui/window_system.h"

namespace zarvik {

namespace {

constexpr int kKeySpace = 32;
// The hexadecimal field takes one slot fewer than the text field: its count is held at the
// last slot, which the pairs after the 99th keep overwriting.
constexpr int16_t kLastSlot = 100;
constexpr int16_t kMinDistance = 1;
constexpr int16_t kMaxDistance = 500;
constexpr int32_t kFlagText = 4;
constexpr double kInsideHeight = 2100;
// The hexadecimal field holds a token that is not a byte: light red.
constexpr ui::Color kMarkedBack = 0x00C0C0FF;

bool IsHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

}  // namespace

FormSearch::FormSearch(App& app, ui::WindowSystem& ws) : Form(ws, "FormSearch"), app_(app) {
    SetCaption("Search");
    SetBorderStyle(ui::BorderStyle::FixedSingle);
    SetControlBox(false);
    SetMinButton(false);
    SetMaxButton(false);
    SetShowInTaskbar(false);
    // 2100 twips is what the buttons need inside the frame: the frame comes on top, or their
    // lower part would be cut off.
    const ui::FrameMetrics frame = ws.FrameOf(*this);
    Move(0, 0, 5535, kInsideHeight + (frame.Top + frame.Bottom) * ws.TwipsPerPixelY());
    ui::Font big;
    big.Size = 12;
    Label1.SetCaption("HEX");
    Label1.SetFont(big);
    Label1.Move(120, 200, 780, 300);
    Label2.SetCaption("ASCII");
    Label2.SetFont(big);
    Label2.Move(120, 680, 780, 300);
    for (int i = 0; i < 2; ++i) {
        TextSearch[i].SetFont(big);
        TextSearch[i].Move(960, 120 + 480.0 * i, 4455, 420);
    }
    CheckSearch[0].Move(120, 1080, 1275, 285);
    CheckSearch[0].SetCaption("&Ignore Case");
    CheckUniCode.Move(1440, 1080, 1035, 285);
    CheckUniCode.SetCaption("UniCode");
    CheckSearch[1].Move(2520, 1080, 1035, 285);
    CheckSearch[1].SetCaption("&Wildcards");
    TextMaxDistance.Move(3600, 1080, 855, 285);
    LabelMacDistance.Move(4560, 1110, 855, 255);
    LabelMacDistance.SetCaption("Max. Dist.");
    CommandSearchAscii.Move(480, 1560, 1215, 375);
    CommandSearchAscii.SetCaption("&ASCII");
    CommandSearchHex.Move(2280, 1560, 1215, 375);
    CommandSearchHex.SetCaption("&Hex");
    CommandSearchCancel.Move(3960, 1560, 1215, 375);
    CommandSearchCancel.SetCaption("&Cancel");
    CommandSearchCancel.SetCancel(true);
    // Ticked once as the program starts; from then on every box keeps what the user left.
    CheckSearch[0].SetValue(1);

    Activate = [this] { Activated(); };
    TextSearch.KeyDown = [this](int index, int& keyCode, int /*shift*/) {
        if (index != 0 || keyCode != kKeySpace) return;
        // The pairs typed so far are written out separated, and the space follows them. It
        // is put there with them rather than typed after: the field would take the typed
        // key into the text as it was before.
        if (!ParseHexPattern()) return;
        ShowPatternInHexField(" ");
        keyCode = 0;
    };
    TextSearch.KeyUp = [this](int index, int& /*keyCode*/, int /*shift*/) {
        if (index != 1) return;
        BuildTextPattern();
        ShowPatternInHexField();
    };
    CommandSearchHex.Click = [this] { Answer(0); };
    CommandSearchAscii.Click = [this] { Answer(kFlagText); };
    CommandSearchCancel.Click = [this] {
        SetRequestText(app_, "cancel");
        Hide();
    };
}

void FormSearch::Activated() {
    const LanguageTable& text = app_.Language;
    SetCaption(text.Text(283));
    CheckSearch[0].SetCaption(text.Text(285));
    CommandSearchCancel.SetCaption(text.Text(284));
    TextSearch[0].SetToolTipText(text.Text(407));
    TextSearch[1].SetToolTipText(text.Text(408));
    CheckSearch[0].SetToolTipText(text.Text(409));
    CheckSearch[1].SetToolTipText(text.Text(410));
    TextMaxDistance.SetToolTipText(text.Text(411));
    CommandSearchAscii.SetToolTipText(text.Text(412));
    CommandSearchHex.SetToolTipText(text.Text(413));
    CommandSearchCancel.SetToolTipText(text.Text(414));
    TextMaxDistance.SetText(NumberText(app_.SearchMaxDistance));
}

void FormSearch::Answer(int32_t flags) {
    flags += CheckSearch[0].Value() == 1 ? 1 : 0;
    flags += CheckSearch[1].Value() == 1 ? 2 : 0;
    SetRequestResult(app_, flags);
    TakeMaxDistance();
    if ((flags & kFlagText) != 0) {
        BuildTextPattern();
    } else if (!ParseHexPattern()) {
        // No search for a pattern other than the one typed: the marked field stays in view.
        return;
    }
    Hide();
}

bool FormSearch::ParseHexPattern() {
    std::string text = TextSearch[0].Text() + " ";
    int16_t length = 1;
    bool allBytes = true;
    while (text.size() > 1) {
        const size_t blank = text.find(' ');
        if (blank == 0) {
            text.erase(0, 1);
            continue;
        }
        // A run of digits is read in pairs: ABCDEF gives AB, CD and EF; ABC gives AB and C.
        const std::string token = text.substr(0, std::min<size_t>(blank, 2));
        text.erase(0, token.size());
        if (!std::all_of(token.begin(), token.end(), IsHexDigit)) {
            allBytes = false;
            continue;
        }
        app_.SearchPattern[static_cast<size_t>(length)] = static_cast<int16_t>(std::stoi(token, nullptr, 16));
        length = std::min<int16_t>(static_cast<int16_t>(length + 1), kLastSlot);
    }
    app_.SearchPatternLength = length;
    TextSearch[0].SetBackColor(allBytes ? ui::kSysWindow : kMarkedBack);
    return allBytes;
}

void FormSearch::BuildTextPattern() {
    const std::string bytes = Utf8ToWindows1252(TextSearch[1].Text());
    const auto n = static_cast<int>(bytes.size());
    const bool wide = CheckUniCode.Value() == 1;
    // With "UniCode" each character is followed by a zero byte, but the last one is not.
    const int count = std::min(wide ? 2 * n - 1 : n, static_cast<int>(kLastSlot));
    for (int slot = 1; slot <= count; ++slot) {
        const bool zero = wide && slot % 2 == 0;
        const int character = wide ? (slot - 1) / 2 : slot - 1;
        app_.SearchPattern[static_cast<size_t>(slot)] =
            zero ? int16_t{0} : static_cast<int16_t>(static_cast<uint8_t>(bytes[static_cast<size_t>(character)]));
    }
    // An empty field with "UniCode" gives the length 0: no pattern either.
    app_.SearchPatternLength = static_cast<int16_t>(count + 1);
}

std::string FormSearch::PatternToHexText() const {
    std::string text;
    for (int slot = 1; slot < app_.SearchPatternLength; ++slot) {
        const auto value = static_cast<uint32_t>(app_.SearchPattern[static_cast<size_t>(slot)]);
        if (!text.empty()) text += ' ';
        text += ToHex((value >> 4) & 15) + ToHex(value & 15);
    }
    return text;
}

void FormSearch::TakeMaxDistance() {
    const double value = std::nearbyint(NumberValue(TextMaxDistance.Text()));
    app_.SearchMaxDistance = static_cast<int16_t>(std::clamp<double>(value, kMinDistance, kMaxDistance));
    TextMaxDistance.SetText(NumberText(app_.SearchMaxDistance));
}

void FormSearch::ShowPatternInHexField(const std::string& after) {
    ui::TextBox& hex = TextSearch[0];
    hex.SetText(PatternToHexText() + after);
    hex.SetSelStart(static_cast<int>(hex.Text().size()));
}

}  // namespace zarvik
