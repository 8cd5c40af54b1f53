/*
 * Puts a side's listing on its row labels and builds the text of its status line. DrawRows walks
 * the visible rows, pairs each label with the entry at top plus row, and sets caption, tool tip,
 * colours and frame; its file colours come from ApplyFileType. A proportional font sends the
 * caption through FitProportionalLine, which aligns by measured width, while a fixed font is cut
 * by columns. The labels must exist beforehand, which is the work of CreateDirLines.
 */
#include "mainwindow/draw_rows.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "archives/readers/registry.h"
#include "dirwindows/display_line.h"
#include "dirwindows/drive_info.h"
#include "dirwindows/listing_access.h"
#include "mainwindow/form_main.h"
#include "platform/filesystem.h"
#include "app/app.h"
#include "dirwindows/drive_table.h"
#include "shared/network.h"
#include "shared/strings.h"
#include "ui/text_util.h"

namespace zarvik {

namespace {


ui::Color SlotColor(const App& app, int slot) { return static_cast<ui::Color>(app.Opt.Colors[slot]); }


double TextWidth(const App& app, std::string_view text) { return app.Main->RowTextWidth(text); }

bool ProportionalRows(const App& app) {
    return app.Opt.AutoSenseNameLength == 1 && IsSet(app.ProportionalFont);
}

// Code points, not bytes, are the characters of a row.
std::string DropFront(std::string_view text, int32_t count) {
    // A count of zero or less drops nothing here, whereas in TakeFront it keeps nothing. Cutting
    // at a byte offset found from code points avoids splitting a multi-byte character.
    if (count <= 0) return std::string(text);
    return std::string(text.substr(ui::ByteOffsetOf(text, count)));
}
std::string TakeFront(std::string_view text, int32_t count) {
    if (count <= 0) return {};
    return std::string(text.substr(0, ui::ByteOffsetOf(text, count)));
}

// The file colours of an entry by its file type, looked up once and cached in the entry.
void ApplyFileType(App& app, int side, int32_t index, const DirEntry& e, ui::Color& fore, ui::Color& back) {
    const Options& o = app.Opt;
    auto typeColors = [&](int t) {
        const FileTypeDef& ft = o.FileTypes[static_cast<size_t>(t)];
        fore = static_cast<ui::Color>(ft.ForeColor);
        back = ft.BackColor == -1 ? SlotColor(app, kColorFileBack) : static_cast<ui::Color>(ft.BackColor);
    };
    const int32_t typeCount = std::min<int32_t>(o.FileTypeCount, static_cast<int32_t>(o.FileTypes.size()));
    // A negative type means not looked up yet, and kFileTypeNoMatch means looked up without a
    // match. In the latter case the colours passed in by the caller stay as they are.
    if (e.FileType < 0) {
        // Looked up now; still unknown while no bank can look it up.
        const int16_t t = EntryFileType(app, side, index);
        if (t >= 0 && t != kFileTypeNoMatch) typeColors(t);
    } else if (e.FileType != kFileTypeNoMatch && e.FileType < typeCount) {
        const FileTypeDef& ft = o.FileTypes[static_cast<size_t>(e.FileType)];
        fore = static_cast<ui::Color>(ft.ForeColor);
        // A background of -1 means the type has none of its own, so the caller's file background
        // remains.
        if (ft.BackColor != -1) back = static_cast<ui::Color>(ft.BackColor);
    }
}

// Shifts a background towards blue and clamps each channel to 0..255: (224, 224, 224) becomes
// (215, 215, 244).
ui::Color CompressedTint(ui::Color c) {
    return ui::RGB(std::max(ui::RedOf(c) - 9, 0), std::max(ui::GreenOf(c) - 9, 0), std::min(ui::BlueOf(c) + 20, 255));
}


}  // namespace


// Labels 0 and 100 must exist already, as the others take their places from them. The right side
// gets the left one's height and font size, and both are stacked by that height, so their rows
// keep the same spacing. With height 13 and top 24, row 2 stands at 50. Labels already loaded are
// just moved, so a further call is possible.
void CreateDirLines(FormMain& form) {
    ui::Label& first = form.LRLine[0];
    ui::Label& firstRight = form.LRLine[100];
    firstRight.SetHeight(first.Height());
    firstRight.SetFontSize(first.FontSize());
    for (int i = 1; i < kRowsPerSide; ++i) {
        if (!form.LRLine.Exists(i)) form.LRLine.Load(i);
        if (!form.LRLine.Exists(i + 100)) form.LRLine.Load(i + 100);
        form.LRLine[i].Move(first.Left(), i * first.Height() + first.Top());
        form.LRLine[i + 100].Move(firstRight.Left(), i * first.Height() + firstRight.Top());
    }
}

// The division is cumulative and the rest is cut off, not rounded: 5,000,000 bytes give 4882 with
// K in unit 1, and 4 with M in unit 2.
std::string FormatStatusBytes(const App& app, double bytes) {
    const int16_t unit = app.Opt.ByteDisplay;
    if (unit >= 1) bytes /= 1024;
    if (unit >= 2) bytes /= 1024;
    std::string text = FormatThousands(NumberText(std::floor(bytes)));
    if (unit == 2) text += "M";
    if (unit == 1) text += "K";
    return text;
}

std::string FitProportionalLine(App& app, int sideIndex, std::string_view name, std::string_view middle,
                                std::string_view tail, int32_t offset, double blankWidth) {
    const SideState& side = app.Sides[sideIndex];
    const double w = TextWidth(app, std::string(name) + std::string(middle));
    int32_t k = 0;
    // Enough blanks are put in for name and middle together to end near LineWidth, which lines up
    // the ends of the middle texts. With LineWidth 300, texts 240 wide and blanks of 4, that is 15
    // blanks. Texts that are too wide get none.
    if (blankWidth > 0) k = std::max(0, static_cast<int32_t>(std::floor((side.LineWidth - w) / blankWidth)));
    std::string text = std::string(name) + std::string(static_cast<size_t>(k), ' ') + std::string(middle) + "  " +
                       std::string(tail);
    text = DropFront(text, offset);
    double rowWidth = 0;
    if (app.MainWindow != nullptr) rowWidth = app.MainWindow->LRLine[kRowsPerSide * sideIndex].Width();
    // Two characters go at a time until the text is narrower than the row. Text of fewer than two
    // characters that still does not fit gives an empty result, which also ends the loop when
    // there is no window and the row width is 0.
    while (TextWidth(app, text) >= rowWidth) {
        const int32_t chars = ui::CodePointCount(text);
        if (chars < 2) return {};
        text = TakeFront(text, chars - 2);
    }
    return text;
}


std::string BuildStatusText(App& app, int side) {
    const SideState& s = app.Sides[side];
    const LanguageTable& lang = app.Language;
    // LastEntry is an index from 0, so the count is one more; an empty side is counted as 0
    // whatever LastEntry holds.
    const int32_t n = IsSet(s.SideEmpty) ? 0 : s.LastEntry + 1;
    std::string text = lang.Text(74) + NumberText(s.SelectedCount) + " / " + NumberText(n) +
                       "  Bytes: " + FormatThousands(NumberText(s.SelectedBytes)) + " / " +
                       FormatThousands(NumberText(s.TotalBytes));
    switch (s.DirType) {
        case kDirTypeArchive: {
            const ArchiveListing& v = app.ArchiveListings[static_cast<size_t>(side)];
            std::string type = v.ArchiveType;
            // The format is looked up by the plain type name, before the sector size is appended
            // to it.
            if (FormatOf(type).ShowsSectorSize) type += ":" + RemoveSpaces(NumberText(v.SectorSize));
            text += " " + v.ArchiveFile + "(" + NumberText(v.ArchiveLast + 1) + "/" +
                    FormatThousands(NumberText(v.ArchiveSizeTotal)) + ")[" + type + "]: " + v.ArchivePath;
            break;
        }
        case kDirTypeNetworkList:
            text += lang.Text(77) + NumberText(s.CurrentBuffer);
            break;
        default: {
            const std::string& path = s.CurrentPath;
            text += lang.Text(75);
            // A network path has no drive letter, so its server name is shown in the letter's
            // place.
            if (path.substr(0, 2) == "\\\\")
                text += "\\\\" + NetworkServer(path) + " ";
            else
                text += GetRootOfPath(path).substr(0, 1) + ": ";
            // Clamped so that an unexpected drive type cannot index past the eight names.
            const size_t typeIndex = static_cast<size_t>(std::clamp<int>(s.DriveType, 0, 7));
            text += GetDriveName(path) + " - " + s.FileSystemName + " (" + FormatStatusBytes(app, s.DriveTotalBytes) +
                    lang.Text(76) + FormatStatusBytes(app, s.FreeBytes) + " <" + app.DriveTypeNames[typeIndex] + ">" +
                    lang.Text(77) + NumberText(s.CurrentBuffer);
            break;
        }
    }
    return text;
}

int32_t DrawRows(App& app, int side, int32_t top) {
    if (app.MainWindow == nullptr) return 0;
    FormMain& form = *app.MainWindow;
    const SideState& s = app.Sides[side];
    const Options& o = app.Opt;
    const bool proportional = ProportionalRows(app);
    double blankWidth = 0;
    // A run of fifteen blanks is measured and averaged, which spreads any rounding in the
    // measurement.
    if (proportional) blankWidth = TextWidth(app, std::string(15, ' ')) / 15;

    const int32_t rows = std::min(app.VisibleRows, kRowsPerSide);
    const int32_t across = app.HScrollPos[static_cast<size_t>(side)];
    // With -1 no row matches, so the loop below takes the frame off each label it visits.
    const int32_t frameRow = IsSet(s.CursorShown) && !IsSet(s.SideEmpty) ? s.CursorRow : -1;
    int32_t widest = 0;
    for (int32_t r = 0; r < rows; ++r) {
        if (!form.LRLine.Exists(r + kRowsPerSide * side)) continue;
        ui::Label& label = form.LRLine[r + kRowsPerSide * side];
        label.SetBorderStyle(r == frameRow ? 1 : 0);
        const int32_t e = top + r;
        // Rows beyond the listing are blanked, or they would keep the text and tool tip of an
        // earlier drawing.
        if (IsSet(s.SideEmpty) || e < 0 || e > s.LastEntry || static_cast<size_t>(e) >= s.DirEntries.size()) {
            label.SetCaption("");
            label.SetToolTipText("");
            label.SetBackColor(SlotColor(app, kColorFileBack));
            continue;
        }
        const DirEntry& entry = s.DirEntries[static_cast<size_t>(e)];
        std::string size = EntrySizeText(entry);
        if (o.EnableKSeparators == 1) size = FormatNumberText(size);
        if (proportional) {
            // A tree line is passed whole as the name, with single blanks as middle and tail, so
            // it is not split into size and date.
            if (s.DirType == kDirTypeExplorerTree)
                label.SetCaption(FitProportionalLine(app, side, ui::ControlPictures(EntryLine(entry)), " ", " ",
                                                     across, blankWidth));
            else
                label.SetCaption(FitProportionalLine(app, side, ui::ControlPictures(entry.Name), size,
                                                     std::string(entry.AttribText()) + " " + DateTimeText(entry.Date),
                                                     across, blankWidth));
        } else {
            // Rows are laid out in columns, a wide character taking two: scrolled and cut by them.
            const std::string line = EntryLine(entry);
            // Measured on the whole line before scrolling and cutting, so the result does not
            // depend on the horizontal position.
            widest = std::max(widest, ui::CodePointCount(line));
            const std::string_view shown = std::string_view(line).substr(ui::ByteOffsetOfColumn(line, across));
            const size_t end = ui::ByteOffsetOfColumn(shown, s.CharsPerRow);
            label.SetCaption(ui::ControlPictures(std::string(shown.substr(0, end))));
        }
        label.SetToolTipText(o.NoTooltipsInDirWindow != 0 ? std::string() : entry.Name + "    " + size);

        const bool selected = entry.Selected == -1;
        ui::Color fore, back;
        if (entry.IsDir == -1) {
            fore = SlotColor(app, selected ? kColorSelectedDirText : kColorDirText);
            back = SlotColor(app, selected ? kColorSelectedDirBack : kColorDirBack);
        } else {
            fore = SlotColor(app, selected ? kColorSelectedFileText : kColorFileText);
            back = SlotColor(app, kColorFileBack);
            // Kept because ApplyFileType may overwrite fore. A selected file has the selection
            // background in any case, but keeps the type's text colour only when UseFiletypeColor
            // is 1.
            const ui::Color plainFore = fore;
            ApplyFileType(app, side, e, entry, fore, back);
            if (selected) {
                back = SlotColor(app, kColorSelectedFileBack);
                fore = o.UseFiletypeColor == 1 ? fore : plainFore;
            }
        }
        // Done after the other colour choices, so that the tint also shows on selected rows and on
        // backgrounds set by a file type.
        if (IsSet(app.IsNT) && entry.AttribText().find('C') != std::string_view::npos) back = CompressedTint(back);
        label.SetForeColor(fore);
        label.SetBackColor(back);
    }
    return widest;
}

}  // namespace zarvik
