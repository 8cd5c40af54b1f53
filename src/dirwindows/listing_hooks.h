#pragma once
// What reading and showing a listing needs from the main window, the drawing, the
// histories and the file filter. The owners of those pieces fill
// these in; an empty hook is a step that is skipped, and the listing is still shown.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace zarvik {

struct ListingHooks {
    // Main window.
    std::function<void(std::string_view text)> SetStatusBox;         // the status box text
    std::function<void(bool busy)> SetBusyPointer;                   // hourglass / default pointer
    std::function<void(int side, std::string_view path)> SetPathBox; // `TextCurDir`(side), caret at the end
    std::function<void()> ClearRowInput;   // type-ahead text, LeftButtonDown, RightButtonDown
    // Scroll bars of a side: vertical maximum and value, horizontal maximum and value.
    std::function<void(int side, int32_t max)> SetVScrollMax;
    std::function<void(int side, int32_t value)> SetVScrollValue;
    std::function<void(int side, int32_t max)> SetHScrollMax;
    std::function<void(int side, int32_t value)> SetHScrollValue;
    // The main window's filter box `CheckFilter` is ticked.
    std::function<bool()> FilterChecked;
    // Row font: whether it is proportional, and the pixel width of a text in it.
    std::function<bool()> ProportionalFont;
    std::function<int32_t(std::string_view text)> TextWidth;

    // File filter language: true when the entry at path passes the filter.
    std::function<bool(std::string_view path, std::string_view filter, int prefix)> MatchesFilter;

    // Directory windows, built elsewhere.
    std::function<void()> HideCursorLine;                             // remove the cursor frame
    std::function<void(int side, std::string_view path)> AddToHistory; // the side's path history
    std::function<void(int mode)> RedrawSide;                         // draw the active side's rows
};

}  // namespace zarvik
