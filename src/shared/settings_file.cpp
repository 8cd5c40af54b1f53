/*
 * Turns the text of the settings file into values in `App` and those values back into text. Both
 * directions walk the table `kFields` from top to bottom, so one row gives the place of a line,
 * its type, its limits and its side effects. When reading, a cursor hands out line after line and
 * each row stores its value at once; a line that is refused throws `ReadStop`, which ends the walk
 * and leaves the values of earlier rows in place. `FieldReading` carries what one row has to tell
 * a later one, and effects are gathered as flags in the result for the caller. Names of user paths
 * still sit inside the path after a read, until `SplitUserPathNames` parts them.
 */
#include "shared/settings_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <type_traits>
#include <utility>
#include <variant>

#include "app/app.h"
#include "shared/paths.h"
#include "shared/settings_fields.h"
#include "shared/strings.h"
#include "shared/textfile.h"

namespace zarvik {

// ---- number lines --------------------------------------------------------------------

namespace {

template <typename T>
std::optional<T> RoundInto(double value) {
    // NaN compares false with both bounds below and would slip through to the cast.
    if (!std::isfinite(value)) return std::nullopt;
    const double whole = std::nearbyint(value);  // the default rounding: half to even
    if (whole < static_cast<double>(std::numeric_limits<T>::min()) ||
        whole > static_cast<double>(std::numeric_limits<T>::max()))
        return std::nullopt;
    return static_cast<T>(whole);
}

}  // namespace

// An empty result means the number does not fit the type; `SettingsLineReader::Checked` turns that
// into a stop.
std::optional<int16_t> ReadInt16Line(std::string_view line) { return RoundInto<int16_t>(NumberValue(line)); }
std::optional<int32_t> ReadInt32Line(std::string_view line) { return RoundInto<int32_t>(NumberValue(line)); }

// Serves both integer widths and the numbers inside blocks; `int64_t` holds them all without loss.
std::string IntegerLine(int64_t value) { return NumberText(value) + " "; }
std::string DoubleLine(double value) { return NumberText(value) + " "; }

// The first character is the place of the sign, a space when the value is positive, and a zero
// before the point is dropped: 0.5 gives " .5 ", -0.25 gives "-.25 " and 12 gives " 12 ". Infinity
// and NaN have no form in the file and are written like zero.
std::string SingleLine(float value) {
    if (value == 0 || !std::isfinite(value)) return " 0 ";
    // Fixed notation can get long: the largest float takes 39 digits and the smallest about 47
    // characters, so 64 is enough. The sign is left out here and put in front at the end.
    char buf[64];
    // The shortest fixed form reads back as the same float; "." whatever the locale.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed);
    std::string text = ec == std::errc() ? std::string(buf, end) : std::string("0");
    if (text.size() > 1 && text[0] == '0' && text[1] == '.') text.erase(0, 1);
    return (value < 0 ? "-" : " ") + text + " ";
}

// ---- the lines -----------------------------------------------------------------------

namespace {

// Stops the reading; the message says what went wrong where.
struct ReadStop {
    // Becomes `SettingsReadResult::Error` when `ReadSettings` catches the stop.
    std::string Reason;
};

}  // namespace

// A cursor over the decoded lines. Each typed read uses up exactly one line, also when the
// conversion then fails, and that keeps the rows of the table in step with the file. The lines are
// held by reference, so the vector must outlive the reader.
class SettingsLineReader {
public:
    explicit SettingsLineReader(const std::vector<std::string>& lines) : lines_(lines) {}

    // The reference points into the caller's vector and stays valid while the cursor moves on.
    // `Peek` runs first, so at the end of the file it throws before the cursor changes.
    const std::string& Text() {
        const std::string& line = Peek();
        ++next_;
        return line;
    }
    // The next line, left for the next read: a block stops before the marker that ends it.
    const std::string& Peek() const {
        if (next_ >= lines_.size()) throw ReadStop{"the file ends early at line " + std::to_string(next_ + 1)};
        return lines_[next_];
    }
    // Passes over a line without comparing its text, but still stops when there is no line left.
    void Skip() { Text(); }
    int16_t Int16() { return Checked(ReadInt16Line(Text()), "16-bit"); }
    int32_t Int32() { return Checked(ReadInt32Line(Text()), "32-bit"); }
    // Has no range check of its own; what is acceptable is left to the row's limits in `Bounded`.
    double Double() { return NumberValue(Text()); }
    float Single() {
        const double v = NumberValue(Text());
        // Checked before the cast, since a double beyond the range of float has no defined
        // conversion.
        if (!std::isfinite(v) || std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max())) Fail("a single-precision number");
        return static_cast<float>(v);
    }
    // Speaks of the line read last, so at least one line must have been consumed. The cursor has
    // already moved past it: when the third line is refused, `next_` is 3, which is its number as
    // a person counts, and its text is at index 2. A caller that has only peeked would name the
    // line before.
    [[noreturn]] void Fail(std::string_view what) const {
        throw ReadStop{"line " + std::to_string(next_) + " (\"" + lines_[next_ - 1] + "\") is not " + std::string(what)};
    }

private:
    // The argument is worked out before the call, so the cursor already stands behind the line and
    // `Fail` names the right one.
    template <typename T>
    T Checked(std::optional<T> v, std::string_view what) {
        if (!v) Fail(std::string("a number of ") + std::string(what));
        return *v;
    }

    const std::vector<std::string>& lines_;
    // Index of the next unread line, which is also the number of lines consumed so far.
    size_t next_ = 0;
};

// Collects the whole file in one string. The number methods all end in `Text`, so the line ending
// and the replacement of breaks apply to them as well.
class LineWriter {
public:
    // A text never holds a line break: one would shift every later line of the file.
    void Text(std::string_view s) {
        // A break of two characters becomes two spaces, so the text keeps its length.
        for (char c : s) out_ += (c == '\r' || c == '\n') ? ' ' : c;
        out_ += "\r\n";
    }
    void Int(int64_t v) { Text(IntegerLine(v)); }
    void Double(double v) { Text(DoubleLine(v)); }
    void Single(float v) { Text(SingleLine(v)); }
    // Moves the text out, so it is the last call on a writer.
    std::string Take() { return std::move(out_); }

private:
    std::string out_;
};

// What the rows of one reading share. The references belong to `ReadSettings` and last as long as
// its walk; the two members below them carry a number from one row to a later one and have no
// place in the settings themselves.
struct FieldReading {
    SettingsLineReader& In;
    App& Target;
    const SettingsReadContext& Ctx;
    SettingsReadResult& Result;
    // The bank's count line: the grid may raise `ButtonCount` later, the pictures follow the file.
    int16_t ButtonsInFile = 0;
    // The grid's rows line, taken only together with the columns line.
    std::optional<int16_t> GridRows = std::nullopt;
};

namespace {

// Blanks around the header are ignored, but the rest has to match exactly. 0 stands for an unknown
// header, and `ReadSettings` then gives up before it walks the table.
int VersionOfHeader(std::string_view line) {
    const std::string_view t = TrimBlanks(line);
    if (t == kSettingsHeaderV1) return 1;
    if (t == "Zarvik Configuration file V2") return 2;
    if (t == "Zarvik Configuration file V3") return 3;
    if (t == kSettingsHeaderV4) return 4;
    return 0;
}
// A save uses this version whatever version was loaded. It has to agree with the header that
// `WriteSettings` puts first, because the reader derives the number of lines of several rows from
// that header.
constexpr int kWrittenVersion = 4;

// Used when reading only: the writer puts out the whole `Lines` of a button.
int CommandLinesOf(int version) { return version == 1 ? 11 : kButtonLines; }
// Elements past the number for the file's version have no line in it and keep the value they had
// before the load: a version 2 file sets paths 0 to 9 and leaves 10 and 11 alone.
int CommandPathsOf(int version) { return version <= 2 ? 10 : version == 3 ? 11 : 12; }
// Covers only the first run of archiver options. Elements 6 to 9 have rows of their own further
// down the table, in files of any version, so a version 2 file fills 0 to 3 and 6 to 9.
int ArchiverOptionLinesOf(int version) { return version <= 2 ? 4 : version == 3 ? 5 : 6; }

// A file type's option flags above 1 count as 1.
int16_t AtMostOne(int16_t v) { return v > 1 ? int16_t{1} : v; }

// For window places, where a number that cannot be used becomes 0 instead of stopping the load.
int32_t RoundTwips(double v) {
    const double r = std::nearbyint(v);
    // Written as a negated "inside" test so that NaN, which fails every comparison, also ends up
    // as 0.
    if (!(r >= std::numeric_limits<int32_t>::min() && r <= std::numeric_limits<int32_t>::max())) return 0;
    return static_cast<int32_t>(r);
}
int32_t RoundTwips(float v) { return RoundTwips(static_cast<double>(v)); }


// Lets the writers put out a full record for each button the count line promises, even when the
// bank holds fewer. Leaving a record out would shift all the lines after it. The layer is not
// checked; the callers pass 0 or 1.
const ButtonDef& ButtonOrEmpty(const Options& o, int b, int layer) {
    // Static because a reference to it is returned.
    static const ButtonDef kEmpty;
    if (b < 0 || static_cast<size_t>(b) >= o.Buttons.size()) return kEmpty;
    return o.Buttons[static_cast<size_t>(b)][static_cast<size_t>(layer)];
}

// The same for file types: a missing one is written as an empty record, so the number of lines
// still follows the count.
const FileTypeDef& TypeOrEmpty(const Options& o, int t) {
    static const FileTypeDef kEmpty;
    if (t < 0 || static_cast<size_t>(t) >= o.FileTypes.size()) return kEmpty;
    return o.FileTypes[static_cast<size_t>(t)];
}

// The three file type blocks all take their number from here. They must agree, because the later
// two have neither a count nor an end marker and are read back by the count that the first one
// yields. A negative count writes no types.
int TypesToWrite(const Options& o) { return std::max(o.FileTypeCount, 0); }

// ---- blocks: each reader beside its writer --------------------------------------------

// Five lines a type, up to the line "End Filetypes".
void ReadFileTypes(FieldReading& r) {
    Options& o = r.Target.Opt;
    // Only the count starts over. The rows of an earlier load stay in the vector and are
    // overwritten one after the other.
    o.FileTypeCount = 0;
    for (;;) {
        // There must be room for one row beyond the count, since the end marker is stored there
        // too before it is recognised.
        if (o.FileTypes.size() <= static_cast<size_t>(o.FileTypeCount))
            o.FileTypes.resize(static_cast<size_t>(o.FileTypeCount) + 1);
        FileTypeDef& t = o.FileTypes[static_cast<size_t>(o.FileTypeCount)];
        t.Pattern = r.In.Peek();  // the end marker too: it stays beyond the count
        // The marker is left unread for the marker row that follows this block in the table.
        // Consuming it here would make that row swallow the next line.
        if (t.Pattern.starts_with("End Filetypes")) return;
        r.In.Skip();
        t.Caption = r.In.Text();
        // Kind 0 only; the other click kinds come much later in the file, in `ReadTypeActions`.
        t.Actions[0] = r.In.Text();
        t.BackColor = r.In.Int32();
        t.ForeColor = r.In.Int32();
        ++o.FileTypeCount;
        // Keeps the vector one row longer than the capacity. With a capacity of 20, the 21st type
        // raises it to 30 and the vector to 31 rows. The resize may move the rows, so `t` must not
        // be used after it; the next pass fetches it anew.
        if (o.FileTypeCount > o.FileTypeCapacity) {
            o.FileTypeCapacity += 10;
            o.FileTypes.resize(static_cast<size_t>(o.FileTypeCapacity) + 1);
        }
    }
}
// The order of the five lines has to match `ReadFileTypes`. The end marker is not written here but
// by its own row in the table.
void WriteFileTypes(LineWriter& out, const App& app) {
    for (int t = 0; t < TypesToWrite(app.Opt); ++t) {
        const FileTypeDef& d = TypeOrEmpty(app.Opt, t);
        out.Text(d.Pattern);
        out.Text(d.Caption);
        out.Text(d.Actions[0]);
        out.Int(d.BackColor);
        out.Int(d.ForeColor);
    }
}

// The user-defined paths go after the drive rows, up to the line "End userdefined paths";
// a name is kept after ">" until `SplitUserPathNames`.
void ReadUserPaths(FieldReading& r) {
    Options& o = r.Target.Opt;
    for (;;) {
        // Still valid after the `Skip` below, because it refers to the line list and not to the
        // cursor.
        const std::string& line = r.In.Peek();
        if (line.starts_with("End userdefined paths")) return;
        r.In.Skip();
        // When the table is full, further lines are consumed but dropped, so the rest of the file
        // stays in step.
        if (o.DriveListCount >= 0 && o.DriveListCount < kDriveListMax) {
            // The whole line goes into the root, a name behind ">" included.
            o.DriveList[static_cast<size_t>(o.DriveListCount)] = DriveEntry{line, ""};
            ++o.DriveListCount;
        }
    }
}
void WriteUserPaths(LineWriter& out, const App& app) {
    const Options& o = app.Opt;
    for (int r = 0; r < std::min<int>(o.DriveListCount, kDriveListRows); ++r) {
        const DriveEntry& e = o.DriveList[static_cast<size_t>(r)];
        // Rows taken for drives are left out, so the block holds just the user's own paths.
        if (IsDriveRowRoot(e.Root)) continue;
        // Puts the name back behind ">", the form that `SplitUserPathNames` takes apart.
        std::string line = e.Name.empty() ? e.Root : e.Root + ">" + e.Name;
        // Takes off one pair of parentheses around the whole line, so "(D:\Data)" is written as
        // "D:\Data". The test runs after the name was joined: "(D:\Data)>Jobs" does not end in ")"
        // and stays as it is. The length test comes first because `front` and `back` need a text
        // that is not empty.
        if (line.size() >= 2 && line.front() == '(' && line.back() == ')') line = line.substr(1, line.size() - 2);
        out.Text(line);
    }
}

// Font line of a button: name, ":", italic digit, ":", bold digit.
void ReadFontLine(const std::string& line, ButtonDef& b) {
    // A line that is "0" or empty reads back as the standard bank font. An empty name before
    // the digits is what a button without a font of its own writes, and stays so: the bank
    // keeps drawing it in its usual face.
    if (line.empty() || line == "0") {
        // Italic and bold are not touched on this way out and keep their earlier values.
        b.FontName = "Courier";
        return;
    }
    // Without a colon the whole line is the name, and italic and bold stay as they were.
    std::string name = line;
    const size_t colon = line.find(':');
    if (colon != std::string::npos) {
        name = line.substr(0, colon);
        // The digits are found by their distance from the first colon. In "Arial:1:0" the colon is
        // at 5, so italic is the character at 6 and bold the one at 8. The length tests give an
        // empty text when the line is too short, where `substr` past the end would throw.
        const std::string italic = colon + 1 < line.size() ? line.substr(colon + 1, 1) : "";
        const std::string bold = colon + 3 < line.size() ? line.substr(colon + 3, 1) : "";
        // A 1 in the file is kept as -1 in memory, and `WriteButtons` turns whatever is not 0 back
        // into "1".
        b.Italic = NumberValue(italic) == 1 ? int16_t{-1} : int16_t{0};
        b.Bold = NumberValue(bold) == 1 ? int16_t{-1} : int16_t{0};
    }
    b.FontName = std::move(name);
}

// Buttons 0 to the count line's value, layer 0 first; the spare buttons past them are cleared.
void ReadButtons(FieldReading& r) {
    Options& o = r.Target.Opt;
    // The count is the highest index, so count + 1 buttons follow per layer. It may be -1, and
    // then no button is read. `SizeBankToCount` has already sized the bank for this number, which
    // is why the indexing below needs no check.
    const int count = r.ButtonsInFile;
    for (int layer = 0; layer < 2; ++layer) {
        for (int b = 0; b <= count; ++b) {
            ButtonDef& d = o.Buttons[static_cast<size_t>(b)][static_cast<size_t>(layer)];
            d.Caption = r.In.Text();
            d.Command = r.In.Int16();
            d.Shortcut = r.In.Text();
            d.ForeColor = r.In.Int32();
            d.BackColor = r.In.Int32();
            d.FontSize = r.In.Int16();
            // A size outside 4 to 500 becomes 8 instead of the nearest bound: both 3 and 600 give
            // 8.
            if (d.FontSize < 4 || d.FontSize > 500) d.FontSize = 8;
            ReadFontLine(r.In.Text(), d);
            d.Flags = r.In.Int32();
            // The number of lines depends on the version of the file being read. One line too many
            // or too few here would shift every button after this one.
            for (size_t l = 0; l < static_cast<size_t>(CommandLinesOf(r.Result.Version)); ++l) {
                // An empty line over an empty one leaves a button without lines taking no room.
                const std::string& line = r.In.Text();
                // An empty line still replaces a text that was there before the load.
                // `std::as_const` makes the look use the const `operator[]`, so only a real
                // assignment goes through the other one.
                if (!line.empty() || !std::as_const(d.Lines)[l].empty()) d.Lines[l] = line;
            }
        }
    }
    // Covers exactly the places that `SizeBankToCount` added behind the counted buttons, in both
    // layers. With a count of -1 it starts at button 0.
    for (int b = count + 1; b <= count + kSpareButtons; ++b) {
        for (ButtonDef& d : o.Buttons[static_cast<size_t>(b)]) {
            d.Caption.clear();
            d.Command = 0;
        }
    }
}
// Runs to `ButtonCount`, the number the count row has written just before, and puts out the fields
// in the order in which `ReadButtons` takes them.
void WriteButtons(LineWriter& out, const App& app) {
    for (int layer = 0; layer < 2; ++layer) {
        for (int b = 0; b <= app.Opt.ButtonCount; ++b) {
            const ButtonDef& d = ButtonOrEmpty(app.Opt, b, layer);
            out.Text(d.Caption);
            out.Int(d.Command);
            out.Text(d.Shortcut);
            out.Int(d.ForeColor);
            out.Int(d.BackColor);
            out.Int(d.FontSize);
            // The form that `ReadFontLine` reads. Both colons are written even when the name is
            // empty, so the line is neither empty nor "0" and does not turn into the standard
            // font.
            out.Text(d.FontName + ":" + (d.Italic ? "1" : "0") + ":" + (d.Bold ? "1" : "0"));
            out.Int(d.Flags);
            for (const std::string& line : d.Lines) out.Text(line);
        }
    }
}

// Click kinds 1 to 4 of every type (kind 0 stands in the type's own lines).
void ReadTypeActions(FieldReading& r) {
    // The block has no count and no end marker. It relies on `FileTypeCount` as the `FileTypes`
    // block left it earlier in the same walk.
    Options& o = r.Target.Opt;
    for (int t = 0; t < o.FileTypeCount; ++t)
        for (int a = 1; a < kClickKinds; ++a) o.FileTypes[static_cast<size_t>(t)].Actions[static_cast<size_t>(a)] = r.In.Text();
}
// Type by type, with the click kinds inside each type, the nesting that `ReadTypeActions` expects.
void WriteTypeActions(LineWriter& out, const App& app) {
    for (int t = 0; t < TypesToWrite(app.Opt); ++t)
        for (int a = 1; a < kClickKinds; ++a) out.Text(TypeOrEmpty(app.Opt, t).Actions[static_cast<size_t>(a)]);
}

// Unlike the actions, the flags include kind 0, so a type takes `kClickKinds` lines. A 2 is stored
// as 1, while a negative number passes unchanged.
void ReadTypeOptions(FieldReading& r) {
    Options& o = r.Target.Opt;
    for (int t = 0; t < o.FileTypeCount; ++t)
        for (int f = 0; f < kClickKinds; ++f)
            o.FileTypes[static_cast<size_t>(t)].UseOptions[static_cast<size_t>(f)] = AtMostOne(r.In.Int16());
}
void WriteTypeOptions(LineWriter& out, const App& app) {
    for (int t = 0; t < TypesToWrite(app.Opt); ++t)
        for (int f = 0; f < kClickKinds; ++f) out.Int(TypeOrEmpty(app.Opt, t).UseOptions[static_cast<size_t>(f)]);
}

// Counts by the file's own number. Say the count line holds 19 and the grid has 5 rows of 6:
// `FitBankToGrid` raises `ButtonCount` to 30 before this block, yet the file holds pictures for
// buttons 0 to 19 only, and reading up to 30 would eat the lines that follow.
void ReadButtonPictures(FieldReading& r) {
    Options& o = r.Target.Opt;
    for (int layer = 0; layer < 2; ++layer)
        for (int b = 0; b <= r.ButtonsInFile; ++b) o.Buttons[static_cast<size_t>(b)][static_cast<size_t>(layer)].Picture = r.In.Text();
}
// A save can use `ButtonCount` here, since the same number went into the count line.
void WriteButtonPictures(LineWriter& out, const App& app) {
    for (int layer = 0; layer < 2; ++layer)
        for (int b = 0; b <= app.Opt.ButtonCount; ++b) out.Text(ButtonOrEmpty(app.Opt, b, layer).Picture);
}

// `PopupCount` entries of four lines; without entries the table stays as it was.
void ReadPopupEntries(FieldReading& r) {
    Options& o = r.Target.Opt;
    // This way out also leaves the popup effect unset.
    if (o.PopupCount <= 0) return;
    // Starts from fresh entries with spare ones behind them. The vector is one longer than the
    // capacity below, so the capacity is also its last index: 10 entries give a capacity of 15 and
    // 16 places.
    o.PopupEntries.assign(static_cast<size_t>(o.PopupCount) + 6, PopupEntry{});
    // The sum is capped because the count may be close to the 16-bit limit: 32765 + 5 would be
    // 32770 and is stored as 32767.
    o.PopupCapacity = static_cast<int16_t>(std::min<int32_t>(o.PopupCount + 5, std::numeric_limits<int16_t>::max()));
    for (int i = 0; i < o.PopupCount; ++i) {
        PopupEntry& e = o.PopupEntries[static_cast<size_t>(i)];
        e.Caption = r.In.Text();
        e.Number = r.In.Int16();
        // Compares the text and not a number: exactly "1" is on, and anything else, also a 1 with
        // blanks around it, is off. `WritePopupEntries` therefore writes these two as bare text
        // and not through `Int`.
        e.IsButton = r.In.Text() == "1" ? int16_t{-1} : int16_t{0};
        e.SecondFunction = r.In.Text() == "1" ? int16_t{-1} : int16_t{0};
    }
    // Set once all entries have been read, so a stop in the middle does not announce a new menu.
    r.Result.Effects |= kEffectPopupMenu;
}
// Writes as many entries as the count row has promised, with empty ones where the table is
// shorter.
void WritePopupEntries(LineWriter& out, const App& app) {
    const Options& o = app.Opt;
    for (int i = 0; i < o.PopupCount; ++i) {
        static const PopupEntry kEmpty;
        const PopupEntry& e = static_cast<size_t>(i) < o.PopupEntries.size() ? o.PopupEntries[static_cast<size_t>(i)] : kEmpty;
        out.Text(e.Caption);
        out.Int(e.Number);
        out.Text(e.IsButton ? "1" : "0");
        out.Text(e.SecondFunction ? "1" : "0");
    }
}

// The count line, then items 0 to the count.
void ReadFilterHistory(FieldReading& r) {
    HistoryList& h = r.Target.Opt.FilterHistory;
    const int16_t n = r.In.Int16();
    // Tested before the number serves as an index. Items run from 0 to the count inclusive, so a
    // count equal to `kHistoryItems` would already reach one past the end. A negative count passes
    // and reads no items, while 0 reads one.
    if (n >= kHistoryItems) r.In.Fail("a filter history count");
    h.Count = n;
    for (int i = 0; i <= n; ++i) h.Items[static_cast<size_t>(i)] = r.In.Text();
}
// Caps the count at the largest that `ReadFilterHistory` accepts, and writes the capped number so
// that it agrees with the items after it.
void WriteFilterHistory(LineWriter& out, const App& app) {
    const HistoryList& h = app.Opt.FilterHistory;
    const int n = std::min<int>(h.Count, kHistoryItems - 1);
    out.Int(n);
    for (int i = 0; i <= n; ++i) out.Text(h.Items[static_cast<size_t>(i)]);
}

// Rows 1 and up between two markers, "-" between rows; row 0 is the place of the plain
// lines, for the current screen.
void ReadWindowBlock(SettingsLineReader& in, std::vector<WindowSizeRow>& rows, std::string_view begin, std::string_view end) {
    // A file without the block loses just this one line, and no rows are added.
    if (in.Text() != begin) return;  // the line in its place counts as consumed
    // A window never resized on another screen is written as its two markers alone.
    if (in.Peek() == end) {
        in.Skip();
        return;
    }
    for (;;) {
        WindowSizeRow row;
        row.ScreenWidth = in.Int32();
        row.ScreenHeight = in.Int32();
        row.Left = in.Int32();
        row.Top = in.Int32();
        row.Width = in.Int32();
        row.Height = in.Int32();
        // Added after all six numbers were read, so a refused line leaves no half-filled row
        // behind.
        rows.push_back(row);
        // Any line other than the end marker counts as the separator and leads on to another row.
        if (in.Text() == end) return;
    }
}
// Starts at row 1, so three rows give the begin marker, row 1, "-", row 2 and the end marker. An
// empty list, or one with row 0 alone, gives just the two markers.
void WriteWindowBlock(LineWriter& out, const std::vector<WindowSizeRow>& rows, std::string_view begin,
                      std::string_view end) {
    out.Text(begin);
    for (size_t i = 1; i < rows.size(); ++i) {
        const WindowSizeRow& r = rows[i];
        for (int32_t v : {r.ScreenWidth, r.ScreenHeight, r.Left, r.Top, r.Width, r.Height}) out.Int(v);
        // No separator follows the last row: the reader would take it as the promise of another
        // one and try to read the end marker as a number.
        if (i + 1 < rows.size()) out.Text("-");
    }
    out.Text(end);
}

// One marker is the beginning of the other three. That does no harm because whole lines are
// compared here, unlike the end markers of the file type and path blocks, which are matched by
// their beginning.
constexpr std::string_view kMainSizes = "Screen to Window Sizes";
constexpr std::string_view kMainSizesEnd = "Screen to Window Sizes End";
constexpr std::string_view kDriveSizes = "Screen to Window Sizes FD";
constexpr std::string_view kDriveSizesEnd = "Screen to Window Sizes FD End";

// Builds row 0 from lines read much earlier: the position comes from the `Saved` members, where
// the rows for left and top put it, and the size from the texts kept in the result. The block
// therefore has to stand after those rows. Row 0 exists by now because `ReadSettings` makes sure
// of it.
void ReadMainWindowSizes(FieldReading& r) {
    Options& o = r.Target.Opt;
    o.MainWindowSizes[0] = WindowSizeRow{r.Ctx.ScreenWidth,
                                         r.Ctx.ScreenHeight,
                                         RoundTwips(o.SavedWindowLeft),
                                         RoundTwips(o.SavedWindowTop),
                                         RoundTwips(NumberValue(r.Result.WidthText)),
                                         RoundTwips(NumberValue(r.Result.HeightText))};
    ReadWindowBlock(r.In, o.MainWindowSizes, kMainSizes, kMainSizesEnd);
}
void WriteMainWindowSizes(LineWriter& out, const App& app) {
    WriteWindowBlock(out, app.Opt.MainWindowSizes, kMainSizes, kMainSizesEnd);
}

// Works like the main window's block, except that its four values were stored in the options
// directly, by the `DriveWindow` rows above it.
void ReadDriveWindowSizes(FieldReading& r) {
    Options& o = r.Target.Opt;
    o.DriveWindowSizes[0] = WindowSizeRow{r.Ctx.ScreenWidth,
                                          r.Ctx.ScreenHeight,
                                          RoundTwips(o.DriveWindowLeft),
                                          RoundTwips(o.DriveWindowTop),
                                          RoundTwips(o.DriveWindowWidth),
                                          RoundTwips(o.DriveWindowHeight)};
    ReadWindowBlock(r.In, o.DriveWindowSizes, kDriveSizes, kDriveSizesEnd);
}
void WriteDriveWindowSizes(LineWriter& out, const App& app) {
    WriteWindowBlock(out, app.Opt.DriveWindowSizes, kDriveSizes, kDriveSizesEnd);
}

// ---- what taking a value also does ------------------------------------------------------

// The main window's size lines wait as text for the apply step, which places the window.
void KeepHeightText(SettingsReadResult& result, std::string_view line) { result.HeightText = line; }
void KeepWidthText(SettingsReadResult& result, std::string_view line) { result.WidthText = line; }

// The two keywords count in any case, so "home" works like "HOME". Only the side's current path is
// set; the option keeps the word as typed, and a save writes it back unchanged. A directory that
// is empty or cannot be reached leaves the current path as it was, and so does a context without a
// `PathReachable` function.
void ResolveStartDirectory(FieldReading& r, size_t side) {
    const std::string& dir = r.Target.Opt.StartupDir[side];
    std::string& current = r.Target.Sides[side].CurrentPath;
    const std::string upper = UpperCase(dir);
    if (upper == "CURRENT")
        current = r.Ctx.CurrentDirectory;
    else if (upper == "HOME")
        current = r.Ctx.ProgramDirectory;
    else if (!dir.empty() && r.Ctx.PathReachable && r.Ctx.PathReachable(dir))
        current = dir;
}

// Runs right after the count is stored and before the buttons are read. The row has refused
// anything below -1, so the size cannot become negative: -1 leaves just the spare buttons.
void SizeBankToCount(FieldReading& r, size_t) {
    Options& o = r.Target.Opt;
    // Noted here because `FitBankToGrid` may change `ButtonCount` before the pictures are read.
    r.ButtonsInFile = o.ButtonCount;
    o.Buttons.resize(static_cast<size_t>(o.ButtonCount) + kSpareButtons + 1);
}

constexpr std::string_view kGridRefusal = "a bank grid the bank can hold";

// A grid too large for the bank must leave the old one whole: rows of one file with the
// columns of another could make any number of cells.
bool HoldGridRows(FieldReading& r, size_t, double rows) {
    // The grid has at least one column, so more rows than the bank has cells cannot fit whatever
    // the columns line says.
    if (rows > kMaxBankCells) r.In.Fail(kGridRefusal);
    r.GridRows = static_cast<int16_t>(rows);
    // Not stored yet; `TakeGrid` does that. The false also keeps `ReadField` from running the
    // row's `Then` and from setting its effect.
    return false;
}
bool TakeGrid(FieldReading& r, size_t, double columns) {
    Options& o = r.Target.Opt;
    // Without a held rows line, the rows in force are combined with the new columns.
    const int16_t rows = r.GridRows.value_or(o.ButtonRows);
    // Multiplied as doubles, so two large 16-bit numbers cannot overflow before the comparison.
    if (static_cast<double>(rows) * columns > kMaxBankCells) r.In.Fail(kGridRefusal);
    // Past the last point where the grid can be refused. `TakeValue` stores the columns as soon as
    // this returns true, so both change together.
    o.ButtonRows = rows;
    return true;
}

// Every cell of the grid holds a button, so the bank grows to the grid.
void FitBankToGrid(FieldReading& r, size_t) {
    Options& o = r.Target.Opt;
    // Widened to 32 bits before multiplying, because the product may exceed what the two 16-bit
    // members can hold.
    const int32_t cells = int32_t{o.ButtonColumns} * o.ButtonRows;
    // Grows but does not shrink: 4 columns by 6 rows raise a count of 19 to 24 and leave a count
    // of 40 alone.
    if (o.ButtonCount < cells) o.ButtonCount = static_cast<int16_t>(cells);
    if (o.Buttons.size() < static_cast<size_t>(o.ButtonCount) + kSpareButtons + 1)
        o.Buttons.resize(static_cast<size_t>(o.ButtonCount) + kSpareButtons + 1);
}

// A context without a `PathReachable` function counts as "not reachable", so the directory of the
// environment is taken then as well.
void TakeTempOfEnvironmentIfUnreachable(FieldReading& r, size_t) {
    Options& o = r.Target.Opt;
    if (!(r.Ctx.PathReachable && r.Ctx.PathReachable(o.TempDir))) o.TempDir = r.Ctx.TempFromEnvironment;
}

// The divider is the last value of the layout: from here on a layout pass may run.
void UnlockLayout(FieldReading& r, size_t) { r.Target.Opt.LoadingLayout = 0; }

// A hook and not a plain `Reaches`, because that would set the effect for any value, 0 included.
void NoteStoredNetworkInfo(FieldReading& r, size_t) {
    if (r.Target.Opt.UseStoredNetworkInfo == 1) r.Result.Effects |= kEffectNetworkInfo;
}

// ---- the table ----------------------------------------------------------------------

// Builds a row: each step returns the row with one more property.
struct Row : SettingsField {
    // Changes a copy, so a chain such as `Int16(...).AtLeast(1).Reaches(...)` is one constant
    // expression. When two steps set the same property, the later one wins. `Row` adds no data to
    // `SettingsField`, so nothing is lost when it is stored in the table as its base.
    template <typename Change>
    constexpr Row With(Change change) const {
        Row r = *this;
        change(r);
        return r;
    }
    // At(0, 10) covers elements 0 to 9 and At(8) element 8 alone.
    constexpr Row At(size_t first, int count = 1) const {
        return With([&](Row& r) { r.First = first, r.Count = count; });
    }
    // For runs whose length the file's version decides; `LinesIn` then ignores `Count`.
    constexpr Row At(size_t first, int (*countOf)(int version)) const {
        return With([&](Row& r) { r.First = first, r.CountOf = countOf; });
    }
    // Ends the whole load when the value is outside, while `Within` below corrects the value and
    // goes on.
    constexpr Row Refuse(double lo, double hi, std::string_view what) const {
        return With([&](Row& r) { r.Limits.AcceptMin = lo, r.Limits.AcceptMax = hi, r.Limits.Refusal = what; });
    }
    // The given value is final: it is neither scaled nor bounded, so it must be in the unit of the
    // member and not of the file.
    constexpr Row ZeroMeans(double value) const { return With([&](Row& r) { r.Limits.Zero = value; }); }
    constexpr Row Scaled(double scale) const { return With([&](Row& r) { r.Limits.Scale = scale; }); }
    constexpr Row Within(double lo, double hi) const {
        return With([&](Row& r) { r.Limits.Min = lo, r.Limits.Max = hi; });
    }
    constexpr Row AtLeast(double lo) const { return Within(lo, FieldLimits::kNoBound); }
    constexpr Row AtMost(double hi) const { return Within(-FieldLimits::kNoBound, hi); }
    // Has an effect only along with `Within` or one of its two short forms.
    constexpr Row Else(double outside) const { return With([&](Row& r) { r.Limits.Outside = outside; }); }
    // The row keeps a view and not a copy, so the choices must live as long as the table.
    constexpr Row OneOf(std::span<const std::string_view> choices) const {
        return With([&](Row& r) { r.Choices = choices; });
    }
    // Holds one effect; a second call would replace the first and not add to it.
    constexpr Row Reaches(SettingsEffect effect) const { return With([&](Row& r) { r.Effect = effect; }); }
    constexpr Row AlsoDoes(void (*then)(FieldReading&, size_t)) const { return With([&](Row& r) { r.Then = then; }); }
    constexpr Row FirstSees(bool (*before)(FieldReading&, size_t, double)) const {
        return With([&](Row& r) { r.Before = before; });
    }
    constexpr Row KeptAsText(void (*keep)(SettingsReadResult&, std::string_view)) const {
        return With([&](Row& r) { r.Keep = keep; });
    }
    // What a save writes, when that is not the value a load puts in `Ref`.
    template <typename T>
    constexpr Row WrittenFrom(const T& (*view)(const App&, size_t)) const {
        // `std::get` demands that the row holds this type. In a constant expression a mismatch
        // cannot be evaluated, so a wrong pairing fails to compile.
        return With([&](Row& r) { std::get<FieldAccess<T>>(r.Value).View = view; });
    }
    // Moves the target of a load and leaves the source of a save alone: the line of
    // `MainWindowTop` is read into `SavedWindowTop` but written from `MainWindowTop`.
    template <typename F>
    constexpr Row ReadInto(F member) const {
        using T = std::remove_cvref_t<decltype(member(std::declval<App&>(), size_t{0}))>;
        return With([&](Row& r) { std::get<FieldAccess<T>>(r.Value).ReadInto = member; });  // the row's own type
    }
};

// The one lambda is converted twice, to a function on `App&` for `Ref` and to one on `const App&`
// for `View`, so reading and writing reach the same member.
template <typename T, FieldKind K, typename F>
constexpr Row ValueRow(std::string_view key, F member) {
    Row r;
    r.Kind = K;
    r.Key = key;
    // Copied from a whole variant: clang cannot emplace an alternative in a constant expression.
    r.Value = FieldValue(FieldAccess<T>{member, member});
    return r;
}
template <typename F>
constexpr Row Int16(std::string_view key, F member) { return ValueRow<int16_t, FieldKind::Int16>(key, member); }
template <typename F>
constexpr Row Int32(std::string_view key, F member) { return ValueRow<int32_t, FieldKind::Int32>(key, member); }
template <typename F>
constexpr Row Single(std::string_view key, F member) { return ValueRow<float, FieldKind::Single>(key, member); }
template <typename F>
constexpr Row Double(std::string_view key, F member) { return ValueRow<double, FieldKind::Double>(key, member); }
template <typename F>
constexpr Row Text(std::string_view key, F member) { return ValueRow<std::string, FieldKind::Text>(key, member); }
template <typename F>
constexpr Row OnOff(std::string_view key, F member) { return ValueRow<int16_t, FieldKind::OnOff>(key, member); }
// The limits come with the kind, so a 3 in such a line stops the reading.
template <typename F>
constexpr Row CheckBox(std::string_view key, F member) {
    return ValueRow<int16_t, FieldKind::CheckBox>(key, member).Refuse(0, 2, "a check box value");
}
constexpr Row FixedLine(FieldKind kind, std::string_view text) {
    Row r;
    r.Kind = kind;
    r.Key = text;
    return r;
}
constexpr Row Marker(std::string_view text) { return FixedLine(FieldKind::Marker, text); }
constexpr Row Trailer(std::string_view text) { return FixedLine(FieldKind::Trailer, text); }
// The name is for those who walk the table; it is neither written to the file nor compared with
// it.
constexpr Row Block(std::string_view name, void (*read)(FieldReading&), void (*write)(LineWriter&, const App&)) {
    Row r = FixedLine(FieldKind::Block, name);
    r.ReadBlock = read;
    r.WriteBlock = write;
    return r;
}

// The key is the member's name; one lambda serves reading and writing. The return type is
// decltype(auto) of a parenthesised member: clang turns such a generic lambda into both
// function pointers, and refuses to with "-> auto&".
// Change notification as the user set it, also while the configuration menu holds it off.
const int16_t& ChangeNotificationAsSet(const App& app, size_t) {
    // For the save alone; a load puts the line into `AutoRefresh`.
    const Options& o = app.Opt;
    return IsSet(o.ChangeNotificationHeld) ? o.AutoNotification : o.AutoRefresh;
}

// Expands to two arguments, the key and the lambda, to fit the row functions. `ZK_MEMBER` gives
// the lambda alone, for a step on a row that already has its key.
#define ZK_OPTION(member) #member, [](auto& app, size_t) -> decltype(auto) { return (app.Opt.member); }
#define ZK_OPTIONS(member) #member, [](auto& app, size_t i) -> decltype(auto) { return (app.Opt.member[i]); }
#define ZK_SIDES(member) #member, [](auto& app, size_t i) -> decltype(auto) { return (app.Sides[i].member); }
#define ZK_MEMBER(member) [](auto& app, size_t) -> decltype(auto) { return (app.Opt.member); }

// The order of the rows is the file format: moving, adding or removing one shifts all lines after
// it. Some rows also need earlier ones: the buttons and their pictures need the button count, the
// columns need the rows, the actions and flags of file types need the type list, the popup entries
// need their count, and the window blocks need the plain position and size lines. An array may be
// spread over several places, as `Colors` and `ArchiverOptions` are, where later rows carry on
// with higher elements.
constexpr SettingsField kFields[] = {
    // ---- head
    Marker("Directoryentry colors"),
    Int32(ZK_OPTIONS(Colors)).At(0, 10),
    Int16(ZK_OPTION(KeyLineToClick)),
    Int16(ZK_OPTION(FollowKeypress)),
    Int16(ZK_OPTION(UseDOS83Names)),
    Int16(ZK_OPTION(DisableDirectoryBuffering)),
    Int16(ZK_OPTION(UseShiftForMultiSelect)),
    Single(ZK_OPTION(MainWindowHeight)).KeptAsText(KeepHeightText),
    Text(ZK_OPTIONS(StartupDir)).At(0, 2).AlsoDoes(ResolveStartDirectory),
    Marker("Paths to commands"),
    Text(ZK_OPTIONS(CommandPaths)).At(0, CommandPathsOf),
    Marker("Filetypes"),
    Block("FileTypes", ReadFileTypes, WriteFileTypes),
    Marker("End Filetypes"),
    Marker("Userdefined paths"),
    Block("DriveList", ReadUserPaths, WriteUserPaths),
    Marker("End userdefined paths"),
    Marker("Commands"),
    Int16(ZK_OPTION(ButtonCount)).Refuse(-1, kMaxButtonCount, "a button count the bank can hold").AlsoDoes(SizeBankToCount),
    Block("Buttons", ReadButtons, WriteButtons),
    Marker("End Commands"),

    // ---- body
    Double(ZK_OPTION(BankExtraHeight)),
    Int16(ZK_OPTION(RenameToMove)),
    Int16(ZK_OPTION(ReReadAlways)),
    Int16(ZK_OPTION(ShortcutCapture)),
    Int16(ZK_SIDES(SortOrder)).At(0, 2),
    Int16(ZK_SIDES(SortKey)).At(0, 2),
    Int16(ZK_OPTION(UseFiletypeColor)),
    Single(ZK_OPTION(MainWindowWidth)).KeptAsText(KeepWidthText),
    Int32(ZK_OPTION(MainBackColor)),
    Int16(ZK_OPTION(BufferCount)).ZeroMeans(10).Within(1, 100).Reaches(kEffectBufferRing),
    CheckBox(ZK_OPTION(ArchiveWait)).Reaches(kEffectArchiveWait),
    CheckBox(ZK_OPTION(ArchiveKeypress)).Reaches(kEffectArchiveKeypress),
    Int16(ZK_SIDES(DisplayWidth)).At(0).AtLeast(11),
    Int16(ZK_OPTION(AlwaysIgnoreReadOnly)),
    Int16(ZK_OPTION(UseParentInArchives)),
    Int16(ZK_OPTION(ReReadIfSame)),
    Int16(ZK_OPTION(ParentFromRootShowsDrives)),
    Int16(ZK_OPTION(StayInArchiveRequester)),
    Int16(ZK_OPTION(ButtonRows)).AtLeast(1).FirstSees(HoldGridRows),
    Int16(ZK_OPTION(ButtonColumns)).AtLeast(1).FirstSees(TakeGrid).AlsoDoes(FitBankToGrid).Reaches(kEffectBankLabels),
    Int16(ZK_OPTION(ButtonVGap)),
    Int16(ZK_OPTION(ButtonHGap)),
    Int16(ZK_OPTION(BankReserved)).AtLeast(4),
    Int16(ZK_OPTION(SaveWindowPosition)),
    Single(ZK_OPTION(MainWindowTop)).ReadInto(ZK_MEMBER(SavedWindowTop)),
    Single(ZK_OPTION(MainWindowLeft)).ReadInto(ZK_MEMBER(SavedWindowLeft)),
    Int16(ZK_OPTION(KeepExtracted)),
    Text(ZK_OPTION(TempDir)).AlsoDoes(TakeTempOfEnvironmentIfUnreachable),
    Text(ZK_OPTION(ArchiveOptionText)).Reaches(kEffectArchiveText),
    Int16(ZK_OPTION(StickAtPosOnReread)),
    Int16(ZK_OPTION(ExitAtOnce)),
    Int16(ZK_OPTION(DeleteNotEmptyDirs)),
    Int16(ZK_OPTION(AlwaysOnTop)).Refuse(0, FieldLimits::kNoBound, "a check box value").AtMost(1).Reaches(kEffectAlwaysOnTop),
    Block("FileTypes.Actions", ReadTypeActions, WriteTypeActions),
    Int16(ZK_OPTION(AllowPictures)),
    Text(ZK_OPTION(LanguageFile)),
    Int16(ZK_OPTION(DividerPercent)).Within(-35, 35).Else(0).AlsoDoes(UnlockLayout).Reaches(kEffectLayoutUnlocked),
    Int16(ZK_OPTION(ReplaceAll)),
    Int16(ZK_OPTION(ArchiveAutoCheck)),
    Int16(ZK_OPTION(TimerDisabled)),
    Int32(ZK_OPTION(Chunk)).ZeroMeans(32768).Within(2048, 262144),
    Text(ZK_OPTION(DeEncodeKey)),
    Int16(ZK_OPTION(DirectDragDrop)),
    Int16(ZK_OPTION(AutoRefresh)).WrittenFrom(ChangeNotificationAsSet),
    Int16(ZK_OPTION(ReReadDriveNames)),
    Block("FileTypes.UseOptions", ReadTypeOptions, WriteTypeOptions),
    Int16(ZK_OPTION(ByteDisplay)),
    Int32(ZK_OPTIONS(Colors)).At(kColorStatusText),
    Int16(ZK_OPTION(LineHeight)).ZeroMeans(15).AtLeast(4),
    Int16(ZK_OPTION(DirFontSize)).ZeroMeans(10).AtLeast(4),
    Text(ZK_OPTION(DirFontName)),
    Int16(ZK_OPTION(AutoSenseNameLength)),
    Int16(ZK_OPTION(DirectExtract)),
    Int16(ZK_OPTION(TestMode)),
    Text(ZK_OPTIONS(ArchiverOptions)).At(0, ArchiverOptionLinesOf),
    Block("Buttons.Picture", ReadButtonPictures, WriteButtonPictures),
    Int16(ZK_OPTION(PopupCount)),
    Single(ZK_OPTION(PopupWindowHeight)).AtLeast(100),
    Single(ZK_OPTION(PopupWindowWidth)).AtLeast(100).Reaches(kEffectPopupSize),
    Block("PopupEntries", ReadPopupEntries, WritePopupEntries),
    Int16(ZK_OPTION(NoTooltipsInDirWindow)),
    Text(ZK_OPTION(ArchiverChoice)).OneOf(kArchiverNames).Reaches(kEffectArchiver),
    Int16(ZK_OPTION(ShowBytesPerSec)),
    Int16(ZK_OPTION(MainWindowState)).Refuse(0, 2, "a window state").Reaches(kEffectWindowState),
    Int16(ZK_OPTION(SetAFlag)),
    Int16(ZK_OPTION(DisableContentCheck)),
    Text(ZK_OPTIONS(ArchiverOptions)).At(6),
    Int32(ZK_OPTIONS(Colors)).At(kColorPathBarText, 2),  // and kColorActivePathBarText
    Int16(ZK_OPTION(ThirdButtonAction)),
    Int16(ZK_OPTION(RightButtonPopup)),
    Block("FilterHistory", ReadFilterHistory, WriteFilterHistory),
    Int16(ZK_OPTION(EnableKSeparators)),
    Text(ZK_OPTIONS(ArchiverOptions)).At(7),
    Int16(ZK_OPTION(DisablePathLogging)),
    Int16(ZK_OPTION(EnterInvalidArchives)),
    Int16(ZK_SIDES(DisplayWidth)).At(1).AtLeast(11),
    Int16(ZK_OPTION(AutoAdjustDisplayWidth)),
    Int16(ZK_OPTION(DrawBorder)),
    Double(ZK_OPTION(DoubleClickTime)).ZeroMeans(0.5).Scaled(1000),  // the file holds milliseconds
    Int16(ZK_OPTION(WINDelay)).ZeroMeans(700),
    Int16(ZK_OPTION(DOSDelay)).ZeroMeans(2500),
    Int16(ZK_OPTION(UseStoredNetworkInfo)).AlsoDoes(NoteStoredNetworkInfo),
    Int16(ZK_OPTION(TimerInterval)).ZeroMeans(kUsualTimerInterval).Reaches(kEffectTimer),
    Text(ZK_OPTION(WatchButton)),
    Int16(ZK_OPTION(NoPKZip)),
    Int16(ZK_OPTION(UseTrayWhenMinimized)),
    Int16(ZK_OPTION(AllowWriteAccessOnCD)),
    Int16(ZK_OPTION(ButtonsAtTop)),
    Int16(ZK_OPTION(UseSliders)),
    Single(ZK_OPTION(DriveWindowLeft)),
    Single(ZK_OPTION(DriveWindowTop)),
    Single(ZK_OPTION(DriveWindowWidth)),
    Single(ZK_OPTION(DriveWindowHeight)).Reaches(kEffectDriveWindow),
    Int16(ZK_OPTION(DriveWindowVisible)),
    Int16(ZK_OPTION(AutoNotifyIgnoreSelected)),
    Int16(ZK_OPTION(UseWinRarForZip)),
    OnOff(ZK_OPTION(DirFontBold)),
    OnOff(ZK_OPTION(DirFontItalic)),
    Int16(ZK_OPTION(DoNotSetNewSizeOnCopyToISO)),
    Int16(ZK_OPTION(HideSystemFiles)),
    Int16(ZK_OPTION(AutoISOOffsetCalculation)),
    Int16(ZK_OPTION(ShowDynamicRate)),
    Text(ZK_OPTIONS(ArchiverOptions)).At(8),
    Int16(ZK_OPTION(AllowCompareOfDifferentSizes)),
    Int16(ZK_OPTION(DoNotUseDllToAccessFiles)),
    Int32(ZK_OPTION(UseWindowMessages)),
    Text(ZK_OPTIONS(ArchiverOptions)).At(9),
    Int32(ZK_OPTION(SortLimit)),
    Int32(ZK_OPTION(SpeedLimit)),

    // ---- window places per screen resolution; the reading ends with them
    Block("MainWindowSizes", ReadMainWindowSizes, WriteMainWindowSizes),
    Block("DriveWindowSizes", ReadDriveWindowSizes, WriteDriveWindowSizes),
    Trailer("End Zarvik Configuration File"),
};

#undef ZK_OPTION
#undef ZK_OPTIONS
#undef ZK_SIDES
#undef ZK_MEMBER

// ---- walking the table ----------------------------------------------------------------

double ReadNumber(SettingsLineReader& in, FieldKind kind) {
    // All kinds come back as a double so that one set of limits serves them. Each case uses up one
    // line, and the integer and single kinds have already refused what does not fit their type.
    switch (kind) {
        case FieldKind::Int16:
        case FieldKind::CheckBox: return in.Int16();
        case FieldKind::Int32: return in.Int32();
        case FieldKind::Single: return static_cast<double>(in.Single());
        // Any number but 0 becomes -1, so a 5 is on and is saved as "1".
        case FieldKind::OnOff: return NumberValue(in.Text()) != 0 ? -1 : 0;
        default: return in.Double();
    }
}

// Some rows traced: for `Chunk`, 0 gives 32768 and 1000 is raised to 2048. For `DoubleClickTime`,
// 500 is divided by 1000 and gives 0.5. For `DividerPercent`, 40 lies above 35 and gives 0, as its
// `Else` says, and not 35.
double Bounded(const SettingsLineReader& in, const FieldLimits& l, double v) {
    // Compares the number as it stands in the file, before the scale is applied.
    if (v < l.AcceptMin || v > l.AcceptMax) in.Fail(l.Refusal);
    // Returns at once, so the replacement skips the scale and the bounds.
    if (l.Zero && v == 0) return *l.Zero;
    v /= l.Scale;
    if (v < l.Min || v > l.Max) return l.Outside ? *l.Outside : std::clamp(v, l.Min, l.Max);
    return v;
}

// False when the value was not stored: a text outside the row's choices, or a number held back.
template <typename T>
bool TakeValue(FieldReading& r, const SettingsField& f, const FieldAccess<T>& access, size_t i) {
    // A row with a place of its own for loading uses that, the others the member that a save
    // writes from.
    T& target = (access.ReadInto ? access.ReadInto : access.Ref)(r.Target, i);
    if constexpr (std::is_same_v<T, std::string>) {
        const std::string& line = r.In.Text();
        // The line is used up even when it is not among the choices, so the next row still finds
        // its own line.
        if (!f.Choices.empty() && std::ranges::find(f.Choices, line) == f.Choices.end()) return false;
        target = line;
    } else {
        // Every value of T is exact as a double, so bounds taken there change nothing else.
        const double v = Bounded(r.In, f.Limits, ReadNumber(r.In, f.Kind));
        // Asked before anything is stored, so a hook that refuses or holds back leaves the target
        // untouched.
        if (f.Before && !f.Before(r, i, v)) return false;
        target = static_cast<T>(v);
    }
    return true;
}

void ReadField(FieldReading& r, const SettingsField& f) {
    switch (f.Kind) {
        // The text is not compared with the key; a marker with other wording is passed over as
        // well.
        case FieldKind::Marker: r.In.Skip(); return;
        // Nothing is read here, so a file that ends without this last line still counts as
        // complete.
        case FieldKind::Trailer: return;
        case FieldKind::Block: f.ReadBlock(r); return;
        default: break;
    }
    // Uses the version of the file being read, while `WriteField` uses the version it writes.
    for (int k = 0; k < f.LinesIn(r.Result.Version); ++k) {
        const size_t i = f.First + static_cast<size_t>(k);
        if (f.Keep) {
            // Skips the rest of the loop, so a kept line passes no limits and sets no effect.
            f.Keep(r.Result, r.In.Text());
            continue;
        }
        const bool taken = std::visit(
            [&](const auto& access) {
                // The variant needs a case for the empty state; value rows made by `ValueRow` do
                // not have it.
                if constexpr (std::is_same_v<std::decay_t<decltype(access)>, std::monostate>)
                    return false;
                else
                    return TakeValue(r, f, access, i);
            },
            f.Value);
        // A value that was not stored must have no consequences either, so both steps below are
        // passed over.
        if (!taken) continue;
        // Comes after the store, because the hooks read the new value from the options.
        if (f.Then) f.Then(r, i);
        r.Result.Effects |= f.Effect;
    }
}

// The limits are not applied on the way out; apart from the scale, values are written as they are
// in memory.
void WriteField(LineWriter& out, const App& app, const SettingsField& f) {
    switch (f.Kind) {
        case FieldKind::Marker:
        case FieldKind::Trailer: out.Text(f.Key); return;
        case FieldKind::Block: f.WriteBlock(out, app); return;
        default: break;
    }
    for (int k = 0; k < f.LinesIn(kWrittenVersion); ++k) {
        const size_t i = f.First + static_cast<size_t>(k);
        // The type held by the row picks the form of the line. A double is multiplied back by its
        // scale, so 0.5 returns to the file as 500. On and off share their type with plain 16-bit
        // numbers, so only the kind tells them apart, and they are written without the blank that
        // `Int` adds.
        std::visit(
            [&](const auto& access) {
                using Access = std::decay_t<decltype(access)>;
                if constexpr (std::is_same_v<Access, FieldAccess<std::string>>)
                    out.Text(access.View(app, i));
                else if constexpr (std::is_same_v<Access, FieldAccess<float>>)
                    out.Single(access.View(app, i));
                else if constexpr (std::is_same_v<Access, FieldAccess<double>>)
                    out.Double(access.View(app, i) * f.Limits.Scale);
                else if constexpr (!std::is_same_v<Access, std::monostate>)
                    f.Kind == FieldKind::OnOff ? out.Text(access.View(app, i) ? "1" : "0") : out.Int(access.View(app, i));
            },
            f.Value);
    }
}

}  // namespace

std::span<const SettingsField> SettingsFields() { return kFields; }

// ---- reading -------------------------------------------------------------------------

SettingsReadResult ReadSettings(std::string_view bytes, App& app, const SettingsReadContext& ctx) {
    SettingsReadResult result;
    // The window blocks assign to row 0 without a check, so it has to exist before the walk.
    if (app.Opt.MainWindowSizes.empty()) app.Opt.MainWindowSizes.resize(1);
    if (app.Opt.DriveWindowSizes.empty()) app.Opt.DriveWindowSizes.resize(1);
    const std::vector<std::string> lines = DecodeTextLines(bytes);
    if (lines.empty()) {
        result.Error = "the file is empty";
        return result;
    }
    result.Version = VersionOfHeader(lines[0]);
    // Up to here no option value has changed, so a file of another kind leaves the settings as
    // they were.
    if (result.Version == 0) {
        result.Error = "the first line names no known version: \"" + lines[0] + "\"";
        return result;
    }
    SettingsLineReader in(lines);
    FieldReading reading{in, app, ctx, result};
    try {
        in.Skip();  // the header
        // Values go into `app` as they are read and are not taken back when a later line stops the
        // walk.
        for (const SettingsField& f : kFields) ReadField(reading, f);
        // Reached only when no row has thrown, so the caller can tell a full load from a partial
        // one.
        result.Complete = true;
    } catch (const ReadStop& stop) {
        result.Error = stop.Reason;
    }
    return result;
}

// Splits at the first ">": "D:\Work>Jobs" becomes the root "D:\Work" and the name "Jobs". Rows
// without ">" are left alone, so a second run changes nothing.
void SplitUserPathNames(Options& o) {
    for (int i = 0; i < o.DriveListCount && i < kDriveListRows; ++i) {
        DriveEntry& row = o.DriveList[static_cast<size_t>(i)];
        const size_t gt = row.Root.find('>');
        if (gt == std::string::npos) continue;
        // The name has to be copied out before the root is cut off in front of it.
        row.Name = row.Root.substr(gt + 1);
        row.Root.resize(gt);
    }
}

// ---- writing -------------------------------------------------------------------------

std::string WriteSettings(const App& app) {
    LineWriter out;
    // Names the version whose line counts `WriteField` uses; the two have to change together.
    out.Text(kSettingsHeaderV4);
    for (const SettingsField& f : kFields) WriteField(out, app, f);
    return out.Take();
}

// Row 0 is the place of the plain lines and is not searched, which leaves index 0 free to mean
// "not found". A known screen size has its row overwritten and a new one is added at the end: with
// two rows present, a new screen gets index 2.
void StoreWindowSize(std::vector<WindowSizeRow>& rows, int32_t screenWidth, int32_t screenHeight,
                     const WindowPlace& place) {
    if (rows.empty()) rows.resize(1);
    size_t found = 0;
    for (size_t i = 1; i < rows.size(); ++i)
        if (rows[i].ScreenWidth == screenWidth && rows[i].ScreenHeight == screenHeight) found = i;
    if (found == 0) {
        rows.emplace_back();
        found = rows.size() - 1;
    }
    // Places that cannot be expressed in 32 bits are stored as 0 by `RoundTwips`.
    rows[found] = WindowSizeRow{screenWidth,          screenHeight,         RoundTwips(place.Left),
                                RoundTwips(place.Top), RoundTwips(place.Width), RoundTwips(place.Height)};
}

std::vector<PopupLabel> PopupMenuLabels(const Options& o) {
    // At least one label results, even with a count of 0 or less.
    const int last = std::max(o.PopupCount - 1, 0);
    std::vector<PopupLabel> labels;
    for (int i = 0; i <= last; ++i) {
        static const PopupEntry kEmpty;
        const PopupEntry& e = static_cast<size_t>(i) < o.PopupEntries.size() ? o.PopupEntries[static_cast<size_t>(i)] : kEmpty;
        // The tag packs three fields into one text: a "+" for a button, the number, and ".5" for
        // the second function. Button 12 with its second function gives "+12.5", and a plain entry
        // 7 gives "7".
        std::string tag = e.IsButton ? "+" : "";
        tag += std::to_string(e.Number);
        if (e.SecondFunction) tag += ".5";
        labels.push_back(PopupLabel{e.Caption, std::move(tag)});
    }
    return labels;
}

}  // namespace zarvik
