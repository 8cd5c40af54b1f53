#include "dirwindows/display_line.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "app/app.h"
#include "shared/fileinfo.h"
#include "shared/strings.h"
#include "ui/text_util.h"

namespace zarvik {
namespace {


// Appends the text cut to `width` columns, then blanks up to exactly `width`. Columns, not
// characters: a wide character takes two, a combining mark none, so the next field stays in
// line whatever the name holds.
void AppendField(std::string& out, std::string_view text, int32_t width) {
    int32_t columns = 0;
    size_t end = 0;
    while (end < text.size()) {
        size_t next = end;
        const int w = ui::ColumnsOf(ui::DecodeUtf8(text, next));
        if (columns + w > width) break;
        columns += w;
        end = next;
    }
    out.append(text.substr(0, end));
    if (columns < width) out.append(static_cast<size_t>(width - columns), ' ');
}

void PadTo(std::string& out, int32_t& column, int32_t target) {
    if (column < target) {
        out.append(static_cast<size_t>(target - column), ' ');
        column = target;
    }
}

void Put2(char* p, int v) {
    p[0] = static_cast<char>('0' + v / 10);
    p[1] = static_cast<char>('0' + v % 10);
}

// Writes the date text into buf and returns its length (0 for an out-of-range date), so
// that building a line does not allocate for it.
size_t FormatDateTime(double oleDate, char (&buf)[19]) {
    std::optional<DateParts> p = SplitDate(oleDate);
    if (!p || p->Year < 0 || p->Year > 9999) return 0;
    const int y = p->Year;
    buf[0] = static_cast<char>('0' + y / 1000);
    buf[1] = static_cast<char>('0' + y / 100 % 10);
    Put2(buf + 2, y % 100);
    buf[4] = '-';
    Put2(buf + 5, p->Month);
    buf[7] = '-';
    Put2(buf + 8, p->Day);
    if (p->Hour == 0 && p->Minute == 0 && p->Second == 0) return 10;
    buf[10] = ' ';
    Put2(buf + 11, p->Hour);
    buf[13] = ':';
    Put2(buf + 14, p->Minute);
    buf[16] = ':';
    Put2(buf + 17, p->Second);
    return 19;
}

// Columns of one layout, 1-based as the rows count them.
struct Columns {
    int32_t nameWidth;    // columns 1..nameWidth hold the name
    int32_t sizeEnd;      // the size text ends in this column
    int32_t attribStart;  // first column of the attribute letters
    int32_t attribChars;  // how many of the five letters are shown
    int32_t dateStart;    // first column of the date text
    int32_t length;       // length of the whole line
};

Columns ColumnsOf(const LineLayout& layout) {
    const int32_t w = layout.Columns;
    if (layout.Form == LineForm::Widened) {
        // The compressed mark is not shown here, and the date may be cut at the line's end.
        return {w, w + 10, w + 13, 4, w + 18, std::max<int32_t>(layout.RowChars, w) + 34};
    }
    return {w, w + 6, w + 8, 5, w + 14, std::max<int32_t>(layout.RowChars, w) + 50};
}

void Compose(const DirEntry& e, const LineLayout& layout, std::string& line) {
    const Columns lay = ColumnsOf(layout);
    const std::string_view name = layout.ShortNames ? e.ShortName() : e.Name.view();
    std::string sizeText = EntrySizeText(e);
    if (layout.GroupDigits) sizeText = FormatNumberText(sizeText);
    const std::string_view size = sizeText;
    const int32_t sizeLen = static_cast<int32_t>(size.size());  // digits, separators, "<DIR>"
    const int32_t sizeStart = lay.sizeEnd - sizeLen + 1;
    line.clear();
    // A size text longer than the room before it reaches back over the name; one that
    // would have to begin before the first column begins there, and the rest of the line
    // moves right by the overrun so that no digit is lost.
    const int32_t nameCols = std::clamp(sizeStart - 1, 0, lay.nameWidth);
    AppendField(line, name, nameCols);
    int32_t column = nameCols;
    PadTo(line, column, sizeStart - 1);
    line.append(size);
    column += sizeLen;
    const int32_t shift = std::max(0, column - lay.sizeEnd);
    PadTo(line, column, lay.attribStart - 1 + shift);
    line.append(e.Attrib.data(), static_cast<size_t>(lay.attribChars));
    column += lay.attribChars;
    PadTo(line, column, lay.dateStart - 1 + shift);
    const int32_t end = lay.length + shift;
    char date[19];
    const int32_t dateLen = static_cast<int32_t>(FormatDateTime(e.Date, date));
    const int32_t dateChars = std::min(std::max(0, end - column), dateLen);
    line.append(date, static_cast<size_t>(dateChars));
    column += dateChars;
    PadTo(line, column, end);
}

// Composes the line of a record that keeps none, in its layout.
void ComposeEntryLine(const DirEntry& e, std::string& line) {
    if (e.Layout.Form == LineForm::Tree) {
        ComposeTreeLine(e, line);
    } else {
        Compose(e, e.Layout, line);
    }
}

int32_t WidestRow(const App& app) {
    const int side = app.ActiveSide;
    return std::max<int32_t>(app.Sides[1 - side].CharsPerRow, app.Sides[side].CharsPerRow);
}

int16_t LayoutChars(int32_t chars) { return static_cast<int16_t>(std::clamp<int32_t>(chars, 0, INT16_MAX)); }

}  // namespace

int32_t CharCount(std::string_view text) { return ui::DisplayColumns(text); }

std::string DateTimeText(double oleDate) {
    char buf[19];
    return std::string(buf, FormatDateTime(oleDate, buf));
}

LineLayout NormalLineLayout(const App& app, int32_t width) {
    return {LayoutChars(width), LayoutChars(WidestRow(app)), LineForm::Normal, app.Opt.EnableKSeparators == 1,
            app.Opt.UseDOS83Names == 1};
}

LineLayout WidenedLineLayout(const App& app, int32_t longest) {
    return {LayoutChars(longest), LayoutChars(WidestRow(app)), LineForm::Widened, false,
            app.Opt.UseDOS83Names == 1};
}

void BuildDisplayLine(const App& app, const DirEntry& entry, int32_t width, std::string& line) {
    Compose(entry, NormalLineLayout(app, width), line);
}

void BuildWidenedLine(const App& app, const DirEntry& entry, int32_t longest, std::string& line) {
    Compose(entry, WidenedLineLayout(app, longest), line);
}

void ComposeTreeLine(const DirEntry& entry, std::string& line) {
    const std::string_view path = entry.Name;
    const size_t slash = path.rfind('\\');
    const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const auto levels = static_cast<int32_t>(std::count(path.begin(), path.end(), '\\'));
    const int32_t head = 2 * levels + 4;
    const int32_t blanks = std::max(0, entry.Layout.Columns - head - CharCount(last));
    line.clear();
    line.reserve(static_cast<size_t>(head + blanks) + last.size());
    line.append("  ");
    for (int32_t level = 1; level <= levels; ++level) {
        const bool open = level <= kTreeMarkLevels && ((entry.TreeMarks() >> (level - 1)) & 1U) != 0;
        line.push_back(open ? '|' : ' ');
        line.push_back(' ');
    }
    line.push_back(entry.Layout.EmptyNode ? '\\' : '+');
    line.push_back('-');
    line.append(last);
    line.append(static_cast<size_t>(blanks), ' ');
}

std::string EntrySizeText(const DirEntry& entry) {
    const LineForm form = entry.Layout.Form;
    if (!entry.SizeText().empty() || (form != LineForm::Normal && form != LineForm::Widened)) return *entry.SizeText();
    if (entry.IsDir != 0) return "<DIR>";
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, static_cast<uint64_t>(std::max(entry.Size, 0.0))).ptr;
    return std::string(digits, end);
}

std::string EntryLine(const DirEntry& entry) {
    if (entry.Layout.Form == LineForm::Kept) return *entry.Line();
    std::string line;
    ComposeEntryLine(entry, line);
    return line;
}

void OverwriteColumns(std::string& line, int32_t at, std::string_view text) {
    at = std::max(at, 0);
    std::string out;
    size_t pos = 0;
    int32_t col = 0;
    while (pos < line.size()) {
        const size_t start = pos;
        const int32_t width = ui::ColumnsOf(ui::DecodeUtf8(line, pos));
        if (col + width > at) {
            pos = start;
            break;
        }
        out.append(line, start, pos - start);
        col += width;
    }
    int32_t covered = col;
    out.append(static_cast<size_t>(at - col), ' ');
    const int32_t end = at + ui::DisplayColumns(text);
    while (pos < line.size() && covered < end) covered += ui::ColumnsOf(ui::DecodeUtf8(line, pos));
    out.append(text);
    out.append(static_cast<size_t>(std::max(0, covered - end)), ' ');
    out.append(line, pos, std::string::npos);
    line = std::move(out);
}

std::string_view LeadingColumns(std::string_view text, int32_t columns) {
    size_t pos = 0;
    int32_t col = 0;
    while (pos < text.size()) {
        size_t next = pos;
        col += ui::ColumnsOf(ui::DecodeUtf8(text, next));
        if (col > columns) break;
        pos = next;
    }
    return text.substr(0, pos);
}

void KeepLine(DirEntry& entry) {
    if (entry.Layout.Form == LineForm::Kept) return;
    ComposeEntryLine(entry, entry.Line().Edit());
    entry.SizeText() = EntrySizeText(entry);
    entry.Layout = LineLayout{};
}

}  // namespace zarvik
