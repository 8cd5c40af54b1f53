/*
 * Walks once through the lines of a requester definition and turns them into model entries and
 * calls on the build hooks. After the header, a line goes to TopLevelLine, or to BlockLine while a
 * block is open. Block lines fill the slot at index count of their type, and END builds the
 * element and completes that slot. The first failing line stops the reading, and what earlier
 * lines put into the model stays there. The model must have been through ResetForLoad, because the
 * slots are indexed without a check.
 */
#include "requesters/requester_reader.h"

#include <algorithm>
#include <cmath>

#include "requesters/requester_keywords.h"
#include "requesters/requester_numbers.h"
#include "shared/paths.h"
#include "shared/strings.h"

namespace zarvik::requesters {

namespace {

constexpr size_t kNoOffset = std::string_view::npos;

// UTF-8 bytes after the first one of a character have the bit pattern 10xxxxxx.
bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Byte offset after the first n characters (UTF-8 code points); kNoOffset when the text
// has fewer.
size_t OffsetAfterChars(std::string_view text, size_t n) {
    size_t i = 0;
    for (size_t count = 0; count < n; ++count) {
        if (i >= text.size()) return kNoOffset;
        // Steps over one lead byte and then its continuation bytes, so a two-byte letter moves the
        // offset by 2 but the count by 1.
        ++i;
        while (i < text.size() && IsContinuationByte(text[i])) ++i;
    }
    return i;
}

// True when the text has at least n characters.
bool HasChars(std::string_view text, size_t n) {
    if (n == 0) return true;
    // Character n exists when a byte is left after the first n - 1. For "AB" and n = 2 the offset
    // 1 is below the size 2; for n = 3 the offset 2 is not.
    const size_t before = OffsetAfterChars(text, n - 1);
    return before != kNoOffset && before < text.size();
}

// Limits a value such as 300 to 255 and a negative one to 0, so that no component spills into its
// neighbour when RGB adds them up.
int32_t ColourComponent(int16_t value) { return std::clamp<int32_t>(value, 0, 255); }

// The comparable form of a program path: backslashes, no "." or ".." components, upper
// case, so that two spellings of one file compare equal.
std::string ComparablePath(std::string_view path) {
    std::vector<std::string> parts;
    std::string part;
    auto flush = [&] {
        part = UpperCase(part);
        if (part == "..") {
            // The first part, a drive or the empty part before a leading separator, is never
            // removed. "C:\a\..\b" becomes "C:\B".
            if (parts.size() > 1) parts.pop_back();
        } else if (part != "." && !(part.empty() && !parts.empty())) {
            // An empty part is kept only in first place, so "\a" stays different from "a", while
            // doubled and trailing separators vanish.
            parts.push_back(part);
        }
        part.clear();
    };
    for (char c : path) {
        if (c == '\\' || c == '/') {
            flush();
        } else {
            part += c;
        }
    }
    // The last part has no separator after it and would otherwise be lost.
    flush();
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += '\\';
        out += parts[i];
    }
    return out;
}

// Holds the state that lasts from line to line. It keeps references to the model, hooks and path
// services, which must outlive it, and block_ is not cleared at the start of Read, so each read
// gets a Reader of its own.
class Reader {
public:
    Reader(RequesterModel& model, RequesterBuildHooks& hooks, const RequesterPathServices& paths)
        : model_(model), hooks_(hooks), paths_(paths) {}

    RequesterReadResult Read(std::span<const std::string> lines) {
        RequesterReadResult result;
        // The header is compared before blanks are stripped, so a leading blank in the first line
        // makes the file refused.
        if (lines.empty() || !EqualsNoCase(lines[0], kRequesterHeader)) {
            result.Status = RequesterReadStatus::HeaderRefused;
            result.LineNumber = 1;
            if (!lines.empty()) result.Line = lines[0];
            return result;
        }
        for (size_t i = 1; i < lines.size(); ++i) {
            const std::string_view line = StripLeadingBlanks(lines[i]);
            status_ = RequesterReadStatus::Ok;
            if (block_) {
                BlockLine(*block_, line);
            } else {
                TopLevelLine(line);
            }
            if (status_ != RequesterReadStatus::Ok) {
                result.Status = status_;
                result.LineNumber = static_cast<int>(i + 1);
                result.Line = lines[i];
                return result;
            }
            // Tested after the line was handled as a statement and whether or not a block is open;
            // lines after it are not read.
            if (EqualsNoCase(line, kRequesterEndLine)) break;
        }
        return result;
    }

private:
    void Fail(RequesterReadStatus status) {
        // Keeps the first failure of a line, so a later one cannot hide its cause.
        if (status_ == RequesterReadStatus::Ok) status_ = status;
    }

    // Takes one number off the front of the caller's list, so repeated calls walk through it. A
    // number that does not fit 16 bits fails the line.
    std::optional<int16_t> Next(std::string_view& list) {
        auto n = NextNumber(list);
        if (!n) Fail(RequesterReadStatus::NumberOutOfRange);
        return n;
    }

    // Four list numbers scaled to twips: x by ScaleX, y by ScaleY.
    bool ReadPoints(std::string_view list, double (&points)[4]) {
        for (int k = 0; k < 4; ++k) {
            const auto n = Next(list);
            if (!n) return false;
            // Even positions are x values and odd ones y values. At 15 twips per pixel,
            // "10,20,30,40" gives 150, 300, 450 and 600.
            points[k] = *n * static_cast<double>(k % 2 == 0 ? model_.ScaleX : model_.ScaleY);
        }
        return true;
    }

    // Components are limited to 0 to 255 after the 16-bit test, so 300 counts as 255 but 40000
    // fails the line. "255,128,0" gives 255 + 256 * 128 = 33023.
    std::optional<int32_t> Colour(std::string_view list) {
        int32_t c[3] = {};
        for (auto& component : c) {
            const auto n = Next(list);
            if (!n) return std::nullopt;
            component = ColourComponent(*n);
        }
        return RGB(c[0], c[1], c[2]);
    }

    void TopLevelLine(std::string_view line) {
        const TopLevelKeyword* k = MatchTopLevel(line);
        if (!k) return;
        // The length includes the separator: "SIZE 5" has the 6 characters SIZE needs, while "SIZE
        // " is ignored without an error.
        if (k->LeastLength > 0 && !HasChars(line, static_cast<size_t>(k->LeastLength))) return;
        // The one character after the keyword is skipped whatever it is, so "TITLE Abc" and
        // "TITLE=Abc" both give "Abc".
        const std::string_view value = ValueAfter(line, k->Keyword.size() + 1);
        switch (k->Statement) {
            case TopStatement::Title: hooks_.SetTitle(std::string(value)); break;
            case TopStatement::Size: {
                std::string_view list = value;
                const auto w = Next(list);
                if (!w) return;
                const auto h = Next(list);
                if (!h) return;
                // Called only once both numbers are read, so a bad height does not apply a width
                // alone.
                hooks_.ApplySize(model_, *w, *h);
                break;
            }
            case TopStatement::Line:
            case TopStatement::Rectangle: {
                double p[4];
                if (!ReadPoints(value, p)) return;
                RequesterElement e;
                e.Left = p[0];
                e.Top = p[1];
                e.Width = p[2];
                e.Height = p[3];
                e.Min = k->Statement == TopStatement::Line ? kGeometryLine : kGeometryRectangle;
                // The colour is copied at this point, so a later FOREGROUND changes only the
                // shapes that follow it.
                e.Max = model_.DrawColor;
                // Stored before it is drawn, so a shape the model refuses never appears on screen.
                if (!model_.AddGeometry(e)) {
                    Fail(RequesterReadStatus::TooManyElements);
                    return;
                }
                hooks_.DrawGeometry(e);
                break;
            }
            case TopStatement::CenterUnderMouse: {
                std::string_view list = value;
                const auto n = Next(list);
                // This only switches the flag on; with 0 or a negative number it keeps the value
                // it had.
                if (n && *n > 0) model_.CenterUnderMouse = -1;
                break;
            }
            case TopStatement::File: StateFileStatement(value); break;
            case TopStatement::NoResize: model_.NoResize = -1; break;
            // -1 makes relative positions start from the previous element of the same type; 0, set
            // by the YES form, makes them start from the last position line of whichever type.
            case TopStatement::PosMixNo: model_.NoTypePosMix = -1; break;
            case TopStatement::PosMixYes: model_.NoTypePosMix = 0; break;
            case TopStatement::StretchBGPic: model_.StretchBGPic = -1; break;
            case TopStatement::Background:
                if (const auto c = Colour(value)) {
                    // Set only when the colour could be read, so a failed line does not count as a
                    // back colour of the requester's own.
                    model_.HasBackColor = -1;
                    hooks_.SetBackColor(*c);
                }
                break;
            case TopStatement::Foreground:
                if (const auto c = Colour(value)) {
                    model_.DrawColor = *c;
                    hooks_.SetForeColor(*c);
                }
                break;
            case TopStatement::OpenBlock:
                // Lines from here on go to BlockLine until END. The slot they fill was prepared
                // when the previous element was completed or the load began.
                block_ = k->Block;
                // Each combo block starts with clearing asked for; its first AddItem line
                // withdraws that.
                if (k->Block == ElementType::Combo) model_.ClearComboLists = -1;
                break;
            case TopStatement::Picture:
                if (!value.empty()) hooks_.ShowBackgroundPicture(model_, std::string(value));
                break;
        }
    }

    // FILE: the state file lives in the state folder of the temporary directory unless
    // the name carries its own full path. A state file that is the requester file itself
    // is refused: saving the requester's state would overwrite its definition.
    void StateFileStatement(std::string_view name) {
        const std::string resolved = Resolve(name);
        const std::string folder = JoinPath(paths_.TempDir, kStateFolder);
        // The folder is requested before the name is judged, so it may be created even when the
        // state file is then refused.
        if (paths_.MakeSureDirectoryExists) paths_.MakeSureDirectoryExists(folder + "\\");
        std::string stateFile = JoinPath(folder, resolved);
        // Both paths are resolved and normalised first, since "C:/Req/./a.txt" and "c:\req\A.TXT"
        // name one file. Without a loaded path there is nothing to compare. A refusal keeps the
        // StateFile value from before.
        if (!model_.LoadedPath.empty() &&
            ComparablePath(Resolve(stateFile)) == ComparablePath(Resolve(model_.LoadedPath))) {
            return;
        }
        model_.StateFile = std::move(stateFile);
    }

    // A missing resolver leaves the path as written.
    std::string Resolve(std::string_view path) const {
        return paths_.ResolvePath ? paths_.ResolvePath(path) : std::string(path);
    }

    // Applies one line to the unfinished element of the open block. The count does not change
    // before END, so all lines of a block reach the same slot.
    void BlockLine(ElementType type, std::string_view line) {
        const int16_t index = model_.Count(type);
        auto& elements = model_.Elements(type);
        RequesterElement& e = elements[static_cast<size_t>(index)];
        e.Deleted = 0;
        // Runs for every line of a combo block, even one without a known keyword, so the hook must
        // cope with repeated calls for the same index.
        if (type == ElementType::Combo) hooks_.PrepareCombo(index, model_.ClearComboLists != 0);
        const BlockKeyword* k = MatchBlock(type, line);
        if (!k) return;
        const std::string_view text = ValueAfter(line, k->Keyword.size() + 1);
        switch (k->Field) {
            case BlockField::Left: Position(type, index, Coordinate::Left, line); break;
            case BlockField::Top: Position(type, index, Coordinate::Top, line); break;
            case BlockField::Height: Position(type, index, Coordinate::Height, line); break;
            case BlockField::Width: Position(type, index, Coordinate::Width, line); break;
            case BlockField::ID:
                if (const auto n = RoundToInt16(NumberValue(ValueAfterBlank(line)))) {
                    e.ID = *n;
                } else {
                    Fail(RequesterReadStatus::NumberOutOfRange);
                }
                break;
            case BlockField::Min:
            case BlockField::Max:
                // A number that does not fit fails the line and leaves the field as it was.
                if (const auto n = RoundToInt32(NumberValue(ValueAfterBlank(line)))) {
                    (k->Field == BlockField::Min ? e.Min : e.Max) = *n;
                } else {
                    Fail(RequesterReadStatus::NumberOutOfRange);
                }
                break;
            case BlockField::Type: e.Type = text; break;
            case BlockField::Caption:
                e.Caption = text;
                // A plain caption replaces an earlier ASSIGN in the block, whose stored text no
                // longer belongs to it.
                e.Assigned.clear();
                break;
            case BlockField::Function: e.Function = text; break;
            case BlockField::Default: e.Default = text; break;
            case BlockField::Picture: e.Picture = text; break;
            case BlockField::ToolTip: e.ToolTip = text; break;
            case BlockField::Shortcut: e.Shortcut = text; break;
            case BlockField::Assign:
                // Both forms are kept: the raw text for writing back, the resolved one for use.
                e.Assigned = text;
                e.Caption = Resolve(text);
                break;
            case BlockField::BackColor:
            case BlockField::ForeColor: {
                int32_t colour = 0;  // a short line gives black
                // Two more than the keyword means the separator and at least one character of the
                // list.
                if (HasChars(line, k->Keyword.size() + 2)) {
                    const auto c = Colour(text);
                    if (!c) return;
                    colour = *c;
                }
                if (k->Field == BlockField::ForeColor) {
                    e.ForeColor = colour;
                } else {
                    e.BackColor = colour;
                    // A label is drawn opaque only once its block names a back colour; the default
                    // grey alone does not set this.
                    if (type == ElementType::Label) e.UseBackColor = 1;
                }
                break;
            }
            case BlockField::AddItem:
                hooks_.AddComboItem(index, std::string(text));
                // Cleared after the item is added. From the next line on PrepareCombo is no longer
                // asked to clear, which would otherwise throw away the items collected so far.
                model_.ClearComboLists = 0;
                break;
            case BlockField::End:
                // The element is built while its index still equals the count. CompleteElement may
                // move the array, so `e` must not be used after it.
                hooks_.BuildElement(type, index);
                if (!model_.CompleteElement(type)) Fail(RequesterReadStatus::TooManyElements);
                block_.reset();
                break;
        }
    }

    // A position line: absolute ("LEFT 20", a minus sign ignored) or, after the first
    // blank at once, relative to a base ("LEFT ++5", "TOP --3").
    void Position(ElementType type, int16_t index, Coordinate c, std::string_view line) {
        // Turns the number into twips, stores it in the current element and remembers it in Last
        // as a base for later lines.
        const std::string_view value = ValueAfterBlank(line);
        const bool relative = value.starts_with("++") || value.starts_with("--");
        // Dropping one character leaves a normal sign: "++5" is read as +5 and "--3" as -3.
        const auto n = RoundToInt32(NumberValue(relative ? value.substr(1) : value));
        if (!n) {
            Fail(RequesterReadStatus::NumberOutOfRange);
            return;
        }
        const bool horizontal = c == Coordinate::Left || c == Coordinate::Width;
        const double scale = horizontal ? model_.ScaleX : model_.ScaleY;
        double twips;
        // The first element of a type has no predecessor, so even a relative value counts as
        // absolute there: at 15 twips per pixel "LEFT --3" gives 45.
        if (!relative || index == 0) {
            twips = std::fabs(static_cast<double>(*n)) * scale;
        } else {
            double base;
            if (model_.NoTypePosMix != 0) {
                // With a previous Left of 300 and 15 twips per pixel, "++5" gives 375 and "--3"
                // gives 255.
                base = Field(model_.Elements(type)[static_cast<size_t>(index) - 1], c);
            } else {
                // This is the last value any position line gave this coordinate, whatever its
                // type; geometry inherited through NewElement does not enter it.
                base = static_cast<double>(Last(c));
            }
            twips = base + *n * scale;
        }
        // Updated in both modes, so a switch by CONTROLTYPEPOSMIX between blocks finds a current
        // base.
        Last(c) = static_cast<float>(twips);
        Field(model_.Elements(type)[static_cast<size_t>(index)], c) = twips;
    }

    // Returns a reference, so Position can use it both to read the base and to store the result.
    static double& Field(RequesterElement& e, Coordinate c) {
        switch (c) {
            case Coordinate::Left: return e.Left;
            case Coordinate::Width: return e.Width;
            case Coordinate::Top: return e.Top;
            case Coordinate::Height: break;
        }
        return e.Height;
    }
    float& Last(Coordinate c) {
        switch (c) {
            case Coordinate::Left: return model_.LastLeft;
            case Coordinate::Width: return model_.LastWidth;
            case Coordinate::Top: return model_.LastTop;
            case Coordinate::Height: break;
        }
        return model_.LastHeight;
    }

    RequesterModel& model_;
    RequesterBuildHooks& hooks_;
    const RequesterPathServices& paths_;
    // The type of the open block; empty while lines are read at top level.
    std::optional<ElementType> block_;
    // Belongs to the current line only: Read sets it to Ok before each line and looks at it
    // afterwards.
    RequesterReadStatus status_ = RequesterReadStatus::Ok;
};

}  // namespace

// Only spaces are stripped; a tab stays and keeps a keyword from matching.
std::string_view StripLeadingBlanks(std::string_view line) {
    const size_t first = line.find_first_not_of(' ');
    return first == std::string_view::npos ? std::string_view{} : line.substr(first);
}

// Counts characters, not bytes, and gives an empty value when nothing follows them.
std::string_view ValueAfter(std::string_view line, size_t n) {
    const size_t offset = OffsetAfterChars(line, n);
    if (offset == kNoOffset || offset >= line.size()) return {};
    return line.substr(offset);
}

// "LEFT 20" gives "20". A line without a blank comes back whole, and one that ends at its first
// blank gives an empty value.
std::string_view ValueAfterBlank(std::string_view line) {
    const size_t blank = line.find(' ');
    return blank == std::string_view::npos ? line : line.substr(blank + 1);
}

std::optional<int16_t> NextNumber(std::string_view& list) {
    const size_t comma = list.find(',');
    const auto n = RoundToInt16(NumberValue(list.substr(0, comma)));
    // The list moves on even when the number did not fit. From "10,20" the first call leaves "20"
    // and the second leaves nothing.
    list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
    return n;
}

// Builds a fresh Reader for each call, so no open block carries over from an earlier file.
RequesterReadResult ReadRequesterLines(RequesterModel& model, std::span<const std::string> lines,
                                       RequesterBuildHooks& hooks, const RequesterPathServices& paths) {
    return Reader(model, hooks, paths).Read(lines);
}

std::string HeaderErrorMessage(std::string_view path, int errorNumber, std::string_view firstLine) {
    // The carriage return puts the path on a line of its own above the error text.
    return std::string(path) + "\rError (" + std::to_string(errorNumber) + ") reading requester : " +
           std::string(firstLine);
}

}  // namespace zarvik::requesters
