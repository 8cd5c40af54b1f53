/*
 * Fills the program's text tables, first from the built-in English texts and then, line by line,
 * from the bytes of a language file. Each line's key is turned into a number, rounded, and mapped
 * to one entry of one of three tables, which are sized beforehand and never grown by a load. The
 * command and placeholder counts must therefore be set before the tables are filled. Both filling
 * and loading end by pushing the texts into the main window's controls, so that window must exist
 * by then.
 */
#include "shared/language.h"

#include <charconv>
#include <algorithm>
#include <cmath>
#include <span>

#include "app/app.h"
#include "shared/textfile.h"

namespace zarvik {

namespace {

struct BuiltInText {
    int Number;
    std::string_view Text;
};

#include "shared/language_en.inc"

// Compared with a first line whose ASCII letters were raised to capitals, so a small letter in
// here would make every file fail.
constexpr std::string_view kLanguageHeader = "ZARVIK LANGUAGE FILE";

// The main window's controls that take their tool tip or caption from the table.
struct ControlText {
    std::string_view Control;
    int Element;  // -1: a single control
    ControlTextProperty Property;
    int Entry;
};

// Menu line buttons 1, 2 and 4 appear twice, once for the tool tip and once for the caption, each
// with its own entry.
constexpr ControlText kControlTexts[] = {
    {"TextStatusbar", -1, ControlTextProperty::ToolTip, 415},
    {"CommandMenu", -1, ControlTextProperty::ToolTip, 416},
    {"CommandParentB", 0, ControlTextProperty::ToolTip, 417},
    {"CommandParentB", 1, ControlTextProperty::ToolTip, 417},
    {"LabelParent", 0, ControlTextProperty::ToolTip, 417},
    {"LabelParent", 1, ControlTextProperty::ToolTip, 417},
    {"CommandReRead", 0, ControlTextProperty::ToolTip, 418},
    {"CommandReRead", 1, ControlTextProperty::ToolTip, 418},
    {"CommandRoot", 0, ControlTextProperty::ToolTip, 419},
    {"CommandRoot", 1, ControlTextProperty::ToolTip, 419},
    {"CommandPreviousBuffer", 0, ControlTextProperty::ToolTip, 420},
    {"CommandPreviousBuffer", 1, ControlTextProperty::ToolTip, 420},
    {"CommandNextBuffer", 0, ControlTextProperty::ToolTip, 421},
    {"CommandNextBuffer", 1, ControlTextProperty::ToolTip, 421},
    {"CommandSideCopy", -1, ControlTextProperty::ToolTip, 422},
    {"CommandClearBuffer", -1, ControlTextProperty::ToolTip, 423},
    {"CommandMenuLine", 0, ControlTextProperty::ToolTip, 416},
    {"CommandMenuLine", 1, ControlTextProperty::ToolTip, 425},
    {"CommandMenuLine", 2, ControlTextProperty::ToolTip, 426},
    {"CommandMenuLine", 3, ControlTextProperty::ToolTip, 280},
    {"CommandMenuLine", 4, ControlTextProperty::ToolTip, 424},
    {"CommandMenuLine", 5, ControlTextProperty::ToolTip, 427},
    {"CommandMenuLine", 6, ControlTextProperty::ToolTip, 428},
    {"CommandMenuLine", 7, ControlTextProperty::ToolTip, 278},
    {"CommandMenuLine", 8, ControlTextProperty::ToolTip, 429},
    {"CheckAlwaysOnTop", -1, ControlTextProperty::ToolTip, 430},
    {"CheckAlwaysInBack", -1, ControlTextProperty::ToolTip, 442},
    {"CheckHoldMouse", -1, ControlTextProperty::ToolTip, 531},
    {"CheckTreeFiles", -1, ControlTextProperty::ToolTip, 534},
    {"CheckFilter", -1, ControlTextProperty::ToolTip, 535},
    {"CommandShowMiddle", -1, ControlTextProperty::ToolTip, 458},
    {"CommandReviewList", -1, ControlTextProperty::ToolTip, 463},
    {"CommandDragAdd", -1, ControlTextProperty::ToolTip, 488},
    {"CommandMenuLine", 1, ControlTextProperty::Caption, 406},
    {"CommandMenuLine", 2, ControlTextProperty::Caption, 72},
    {"CommandMenuLine", 4, ControlTextProperty::Caption, 91},
};

// Returns a reference, so the empty text has to be static to outlive the call. A reference into a
// table stays good only until that table is filled again or the entry changes.
const std::string& EntryOrEmpty(const std::vector<std::string>& table, int n) {
    static const std::string kEmpty;
    if (n < 0 || static_cast<size_t>(n) >= table.size()) return kEmpty;
    return table[static_cast<size_t>(n)];
}

// Empties the whole table first, so entries without a built-in text end up blank and nothing of an
// earlier language file survives. A text numbered `movedFrom` is stored at `movedTo` instead; with
// a CommandCount of 140, the text numbered 136 lands at 140. Numbers outside the table are
// dropped.
void Fill(std::vector<std::string>& table, size_t size, std::span<const BuiltInText> texts,
          int movedFrom = -1, int movedTo = -1) {
    table.assign(size, std::string());
    for (const auto& t : texts) {
        const int index = t.Number == movedFrom ? movedTo : t.Number;
        if (index >= 0 && static_cast<size_t>(index) < size) table[static_cast<size_t>(index)] = t.Text;
    }
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Digits of base 8 or 16 after "&O" / "&H", as far as they go.
double RadixNumber(std::string_view digits, int base) {
    double value = 0;
    for (char c : digits) {
        int d;
        if (base == 16 && IsHexDigit(c)) {
            // Setting bit 0x20 turns a capital into its small letter: 'F' (0x46) becomes 'f'
            // (0x66), which gives 15.
            d = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
        } else if (base == 8 && c >= '0' && c <= '7') {
            d = c - '0';
        } else {
            break;
        }
        value = value * base + d;
    }
    return value;
}

// Round half to even, as the conversion to a 16-bit number does.
double RoundHalfEven(double x) {
    const double floor = std::floor(x);
    const double diff = x - floor;
    if (diff > 0.5) return floor + 1;
    if (diff < 0.5) return floor;
    // Only an exact half gets here: 2.5 gives 2, 3.5 gives 4, and -2.5 has the floor -3, which is
    // odd, and gives -2.
    return std::fmod(floor, 2.0) == 0 ? floor : floor + 1;
}

}  // namespace

const std::string& LanguageTable::Text(int n) const { return EntryOrEmpty(LanguageText, n); }
const std::string& LanguageTable::Description(int n) const { return EntryOrEmpty(CommandDescription, n); }
const std::string& LanguageTable::Help(int n) const { return EntryOrEmpty(PlaceholderHelp, n); }

// Three more slots than the count make the last index count + 2: a CommandCount of 136 gives 139
// entries, 0 to 138. A negative count is taken as 0 before the conversion to size_t, where it
// would become a huge size.
void SetDefaultTexts(App& app) {
    LanguageTable& lang = app.Language;
    Fill(lang.LanguageText, kLanguageTextLast + 1, kBuiltInLanguageText);
    // The built-in set numbers the external command's description 136; it belongs at
    // CommandCount, wherever start-up put that.
    Fill(lang.CommandDescription, static_cast<size_t>(std::max<int>(lang.CommandCount, 0)) + 3,
         kBuiltInCommandDescription, 136, lang.CommandCount);
    Fill(lang.PlaceholderHelp, static_cast<size_t>(std::max<int>(lang.PlaceholderCount, 0)) + 3,
         kBuiltInPlaceholderHelp);
    ApplyLanguageToControls(app);
}

// The two counts must be set before the call at the end, which sizes the tables by them.
void StartWithBuiltInTexts(App& app) {
    app.Opt.LoadingLayout = kTrue;
    app.Opt.LanguageFile.clear();
    app.Language.LoadedLanguageFile.clear();
    app.Language.CommandCount = 136;
    app.Language.PlaceholderCount = 36;
    SetDefaultTexts(app);
}

void AppendLanguageText(std::string& entry, std::string_view lineText, int16_t append) {
    if (append != 0) {
        entry += '\r';
        entry.append(lineText);
    } else {
        entry.assign(lineText);
    }
}

// Blanks are removed everywhere, also between digits, so "1 2" reads as 12. What follows the
// number is ignored, and a key without one gives 0.
double KeyNumber(std::string_view key) {
    std::string s;
    s.reserve(key.size());
    for (char c : key) {
        if (c != ' ' && c != '\t') s += c;
    }
    // "&H1F" gives 31 and "&O17" gives 15, in either case of the letter. The "&" must come first;
    // after a sign the decimal reading below finds no digit and gives 0.
    if (s.size() >= 2 && s[0] == '&') {
        const char radix = static_cast<char>(s[1] | 0x20);
        if (radix == 'h') return RadixNumber(std::string_view(s).substr(2), 16);
        if (radix == 'o') return RadixNumber(std::string_view(s).substr(2), 8);
        return 0;
    }
    // The longest prefix of the form [sign] digits [. digits] [exponent].
    size_t i = 0;
    const size_t n = s.size();
    const auto digitsFrom = [&](size_t p) {
        while (p < n && s[p] >= '0' && s[p] <= '9') ++p;
        return p;
    };
    bool negative = false;
    if (i < n && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    const size_t mantissaStart = i;
    size_t end = digitsFrom(i);
    bool anyDigit = end > mantissaStart;
    if (end < n && s[end] == '.') {
        const size_t fractionEnd = digitsFrom(end + 1);
        // A digit on either side of the point is enough: "5." and ".5" are numbers, a lone "." is
        // not.
        anyDigit = anyDigit || fractionEnd > end + 1;
        end = fractionEnd;
    }
    if (!anyDigit) return 0;
    std::string number = s.substr(mantissaStart, end - mantissaStart);
    // A "d" exponent is rewritten with "e", the only letter from_chars knows: "1d3" becomes "1e3",
    // so 1000. An exponent without digits is left off, so "1e+" reads as 1.
    if (end < n && (s[end] == 'e' || s[end] == 'E' || s[end] == 'd' || s[end] == 'D')) {
        size_t p = end + 1;
        std::string exponent = "e";
        if (p < n && (s[p] == '+' || s[p] == '-')) exponent += s[p++];
        const size_t expEnd = digitsFrom(p);
        if (expEnd > p) number += exponent + s.substr(p, expEnd - p);
    }
    if (number.front() == '.') number.insert(number.begin(), '0');
    double value = 0;
    const auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    // On this error from_chars leaves `value` untouched, so a result has to be chosen here.
    if (ec == std::errc::result_out_of_range) {
        // Too large: any huge value selects no entry; too small: as good as zero.
        value = number.find("e-") != std::string::npos ? 0.0 : HUGE_VAL;
    }
    (void)ptr;
    return negative ? -value : value;
}

std::optional<LanguageEntryRef> LanguageEntryForKey(const LanguageTable& table, std::string_view key) {
    const double rounded = RoundHalfEven(KeyNumber(key));
    // Checked before the cast, since converting a double that does not fit an int is undefined;
    // infinity from a huge key stops here too. The test follows the rounding, so 32767.4 passes
    // and 32767.5 does not.
    if (!(rounded >= -32768 && rounded <= 32767)) return std::nullopt;
    const int number = static_cast<int>(rounded);
    const auto within = [](const std::vector<std::string>& t, int index) {
        return index >= 0 && static_cast<size_t>(index) < t.size();
    };
    LanguageEntryRef ref{};
    // The thousands choose the table: 123 is entry 123 of LanguageText, 10005 entry 5 of
    // PlaceholderHelp, 20012 entry 12 of CommandDescription. 30000 stands for the external
    // command, whose index varies with CommandCount. A negative number takes the first branch and
    // fails its bounds test.
    if (number <= 9999) {
        ref = {LanguageTableId::Text, number};
        if (!within(table.LanguageText, number)) return std::nullopt;
    } else if (number < 20000) {
        ref = {LanguageTableId::PlaceholderHelp, number - 10000};
        if (!within(table.PlaceholderHelp, ref.Index)) return std::nullopt;
    } else if (number < 30000) {
        ref = {LanguageTableId::CommandDescription, number - 20000};
        if (!within(table.CommandDescription, ref.Index)) return std::nullopt;
    } else if (number == 30000) {
        ref = {LanguageTableId::CommandDescription, table.CommandCount};
        if (!within(table.CommandDescription, ref.Index)) return std::nullopt;
    } else {
        return std::nullopt;
    }
    return ref;
}

// Loads over what the tables hold now: entries the file does not name keep their present text,
// which may come from an earlier file.
void LoadLanguageText(App& app, std::string_view bytes) {
    LanguageTable& lang = app.Language;
    const std::vector<std::string> lines = DecodeTextLines(bytes);
    std::string header = lines.empty() ? std::string() : lines.front();
    for (char& c : header) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    if (header != kLanguageHeader) {
        SetDefaultTexts(app);
        app.OperationFailed = kTrue;
        return;
    }
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        // Only the first colon separates, so "12:Name: x" gives the key "12" and the text "Name:
        // x". Lines without a colon are passed over.
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        std::string_view key = line.substr(0, colon);
        const std::string_view text = line.substr(colon + 1);
        // "+12:more" adds a further line to entry 12. The text already there counts too, so an
        // append with no plain "12:" line before it extends the current entry.
        const int16_t append = key.starts_with('+') ? kTrue : kFalse;
        if (append) key.remove_prefix(1);
        const auto ref = LanguageEntryForKey(lang, key);
        // A key that selects no entry costs only its own line; the load goes on and still counts
        // as successful.
        if (!ref) continue;
        std::vector<std::string>& table = ref->Table == LanguageTableId::Text ? lang.LanguageText
                                          : ref->Table == LanguageTableId::PlaceholderHelp
                                              ? lang.PlaceholderHelp
                                              : lang.CommandDescription;
        std::string& entry = table[static_cast<size_t>(ref->Index)];
        AppendLanguageText(entry, text, append);
    }
    app.OperationFailed = kFalse;
    ApplyLanguageToControls(app);
}

void ApplyLanguageToControls(App& app) {
    const LanguageTable& lang = app.Language;
    for (const auto& c : kControlTexts) app.Main->SetControlText(c.Control, c.Element, c.Property, lang.Text(c.Entry));
}

}  // namespace zarvik
