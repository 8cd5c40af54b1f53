/*
 * Draws the visible part of the button table into a grid of labels and turns clicks, shortcuts,
 * slider moves and splitter drags into commands or option changes. `FirstVisibleButton` ties the
 * grid to the table, and drawing and clicks both go through `ButtonOfLabel` to apply it. A press
 * stores the mouse button and shows the layer, the release runs the command, and `CloseClick` then
 * resets the shared flags. `ExecBank` must name the layer before `ExecuteCommand` is called,
 * because the argument lookup reads it.
 */
#include "commands/button_bank.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "app/app.h"
#include "commands/command_table.h"
#include "commands/dispatch_steps.h"
#include "commands/dispatcher.h"
#include "commands/file_types.h"
#include "dirwindows/listing_access.h"
#include "shared/debuglog.h"
#include "shared/option_changes.h"
#include "shared/paths.h"
#include "shared/requester_api.h"
#include "shared/run_flags.h"
#include "shared/strings.h"
#include "shared/window_options.h"
#include "shared/window_services.h"
#include "ui/window_system.h"

namespace zarvik {

namespace {

constexpr std::string_view kRequesterMarker = "*??*";
constexpr ui::Color kWhite = ui::RGB(255, 255, 255);
constexpr ui::Color kBlack = ui::RGB(0, 0, 0);
// The picture tag that no file name equals: the next time pictures are allowed, every
// cell loads its picture again.
constexpr std::string_view kPicturesCleared = "*";

// Only the left and right mouse buttons have a layer; any other names layer 0, so that
// every reader of `Buttons`(index, `ExecBank`) stays inside the table.
int16_t LayerOf(int button) { return button == ui::kRightButton ? 1 : 0; }

// Needed beside `LayerOf`, which sends a middle button to layer 0 too: with this test a middle
// click runs nothing.
bool HasLayer(int button) { return button == ui::kLeftButton || button == ui::kRightButton; }

// Shortcuts and key names compare with their blanks removed, in capitals.
std::string ShortcutKey(std::string_view text) { return UpperCase(RemoveSpaces(text)); }

bool AsksForRequester(const std::string& line0) {
    return line0.starts_with(kRequesterMarker) && line0.size() > kRequesterMarker.size() + 1;
}

int GridCells(const App& app) { return app.Opt.ButtonColumns * app.Opt.ButtonRows; }

const CommandRow kRows[] = {
    CommandRow{.Code = kFileTypeActionCode, .Name = "Filetype", .ExtractsMembers = true,
               .Provider = CommandProvider::ButtonBank, .Handler = RunFileTypeProgram},
};

}  // namespace

bool RegisterButtonBankCommands(CommandRegistry& rows) { return rows.Register(kRows); }

int16_t SelectCursorEntryIfNone(App& app) {
    if (FirstSelected(app, kFalse) >= 0) return -1;
    SideState& s = app.Sides[static_cast<size_t>(app.ActiveSide)];
    // The cursor row counts from the first visible line: `TopLine` 40 and `CursorRow` 3 name entry
    // 43.
    const int32_t index = s.TopLine + s.CursorRow;
    if (IsSet(s.SideEmpty) || index < 0 || index > s.LastEntry || static_cast<size_t>(index) >= s.DirEntries.size())
        return -1;
    SetEntrySelected(app, app.ActiveSide, index, kTrue);
    MarkSelectionChanged(app);
    return static_cast<int16_t>(index);
}

void ClearHoveredButton(App& app, ui::ControlArray<ui::Label>& labels) {
    if (labels.Exists(app.HoveredButton)) labels[app.HoveredButton].SetBorderStyle(0);
    // Reset even when no label was found, so that the next move over the same label gets past the
    // comparison in `LabelCommandMouseMove`.
    app.HoveredButton = -1;
}

void ForgetHoveredButton(App& app) { app.HoveredButton = -1; }

std::string ButtonInformationText(const App& app, const ButtonDef& button) {
    std::string text = button.Caption + "\r";
    text += "Shortcut: " + (button.Shortcut.empty() ? std::string(" NONE!") : button.Shortcut) + "\r";
    // Codes above 254 read "External Command" without a look into the language table; the lines of
    // the button follow just for `kExternalCommandCode` itself.
    text += "(" + (button.Command > 254 ? std::string("External Command") : app.Language.Description(button.Command)) +
            ")\r\r";
    if (button.Command == kExternalCommandCode) {
        for (const std::string& line : button.Lines)
            if (!line.empty()) text += line + "\r";
    }
    return text;
}

// The handlers capture `this`, so the provider has to stay at its address and must outlive the
// last event of these controls.
ButtonBankProvider::ButtonBankProvider(App& app, BankControls controls) : ButtonBankPort(app), c_(controls) {
    c_.LabelCommand.MouseDown = [this](int k, int b, int s, double x, double y) { LabelCommandMouseDown(k, b, s, x, y); };
    c_.LabelCommand.MouseUp = [this](int k, int b, int s, double x, double y) { LabelCommandMouseUp(k, b, s, x, y); };
    c_.LabelCommand.MouseMove = [this](int k, int b, int s, double x, double y) { LabelCommandMouseMove(k, b, s, x, y); };
    c_.VSlider.Change = [this](int s) { VSliderChange(s); };
    c_.VSlider.Scroll = [this](int s) { VSliderScroll(s); };
    c_.CommandDragAdd.MouseMove = [this](int b, int s, double x, double y) { CommandDragAddMouseMove(b, s, x, y); };
    c_.CommandDragAdd.MouseUp = [this](int b, int s, double x, double y) { CommandDragAddMouseUp(b, s, x, y); };
}

int ButtonBankProvider::ButtonOfLabel(int label) const {
    // With `FirstVisibleButton` 20, label 3 shows button 24. The added 1 means that a value of 0
    // starts the grid at button 1, not at entry 0.
    const int b = app_.FirstVisibleButton + label + 1;
    return b >= 0 && static_cast<size_t>(b) < app_.Opt.Buttons.size() ? b : -1;
}

void ButtonBankProvider::ShowLayer(int label, const ButtonDef& def) {
    if (!c_.LabelCommand.Exists(label)) return;
    ui::Label& l = c_.LabelCommand[label];
    // A stored size below 4 or an empty name would give no readable text; the bank draws
    // those as 8 points of Arial, and so does every look a click gives the label.
    ui::Font font = l.GetFont();
    font.Name = def.FontName.empty() ? "Arial" : def.FontName;
    font.Size = def.FontSize < 4 ? 8 : def.FontSize;
    font.Italic = def.Italic != 0;
    font.Bold = def.Bold != 0;
    // The font was taken as a copy, so it takes effect when it is set back; attributes not changed
    // above keep the label's values.
    l.SetFont(font);
    l.SetCaption(def.Caption);
    l.SetForeColor(static_cast<ui::Color>(def.ForeColor));
    l.SetBackColor(static_cast<ui::Color>(def.BackColor));
}

void ButtonBankProvider::SetButtons() {
    // The frames are drawn afresh on every redraw, so the window's drawing never piles up.
    c_.Window.Draw.Cls();
    const int cells = GridCells(app_);
    const bool pictures = app_.Opt.AllowPictures == 1;
    for (int k = 0; k < cells; ++k) {
        const int b = ButtonOfLabel(k);
        if (b < 0 || !c_.LabelCommand.Exists(k)) continue;
        // A redraw shows layer 0; the right layer appears through a right press in
        // `LabelCommandMouseDown`.
        const ButtonDef& def = app_.Opt.Buttons[static_cast<size_t>(b)][0];
        ui::Label& label = c_.LabelCommand[k];
        label.SetAlignment(ui::Alignment::Center);
        label.SetWordWrap(true);
        ShowLayer(k, def);
        DrawButtonBorder(k);
        ShowPicture(k, def);
        if (app_.EmbeddedRequesterCount < kMaxEmbeddedRequesters) EmbedRequester(k, b, def);
    }
    // A smaller grid can leave requesters in cells it no longer uses. With 5 columns and 4 rows
    // the grid is cells 0 to 19, so this pass starts at 20.
    if (!IsSet(app_.BankScrolling)) {
        for (int k = cells; k < kButtonCellCount; ++k)
            if (IsSet(app_.CellHasRequester[static_cast<size_t>(k)])) RemoveRequester(k);
    }
    // Cleared after the loop, because `ShowPicture` reads it for each cell to learn whether there
    // is still a picture to take away.
    if (!pictures) app_.ButtonPicturesShown = 0;
    // Ends the exchange between the sliders: the next change must again carry its value to the
    // twin before the bank is drawn.
    app_.SlidersSynced = kFalse;
}

void ButtonBankProvider::ShowPicture(int k, const ButtonDef& def) {
    if (!c_.ImageLabel.Exists(k)) return;
    ui::Image& image = c_.ImageLabel[k];
    ui::Label& label = c_.LabelCommand[k];
    if (app_.Opt.AllowPictures == 1) {
        // The tag holds the stored name of the picture last tried, so a redraw with the same name
        // loads nothing. That holds for an unreadable picture as well, which is logged once and
        // not tried again on each redraw.
        if (image.Tag() != def.Picture) {
            std::string path = def.Picture.empty() ? std::string() : ResolvePath(app_, def.Picture);
            if (!path.empty() && (app_.Windows == nullptr || !app_.Windows->PictureReadable(path))) {
                DebugLog(app_, "Button picture not loaded: " + path, 0);
                path.clear();
            }
            image.SetStretch(true);
            image.SetPicture(path);
            image.SetTag(def.Picture);
        }
        // A picture that could not be read leaves the cell as if it had none.
        const bool shown = !image.Picture().empty();
        label.SetTransparent(shown);
        image.SetVisible(shown);
        if (shown) label.ZOrder(0);  // the caption stands over the picture
        app_.ButtonPicturesShown = 1;
    } else if (app_.ButtonPicturesShown == 1) {
        // Reached on the first redraw after pictures were switched off; `SetButtons` then clears
        // `ButtonPicturesShown`, and later redraws skip this.
        label.SetTransparent(false);
        image.SetVisible(false);
        image.SetPicture("");
        image.SetTag(kPicturesCleared);
    }
}

void ButtonBankProvider::EmbedRequester(int k, int b, const ButtonDef& def) {
    const ButtonCell& cell = app_.ButtonCells[static_cast<size_t>(k)];
    Flag& hasRequester = app_.CellHasRequester[static_cast<size_t>(k)];
    if (IsSet(app_.BankScrolling)) return;
    const std::string& line0 = def.Lines[0];
    if (AsksForRequester(line0)) {
        // Creating, counting and placing are done once for a cell. Later redraws go straight to
        // the initialising below, since another button may now stand behind the same cell.
        if (!IsSet(hasRequester)) {
            app_.RequesterDialogs->CreateEmbeddedRequester(k);
            ++app_.EmbeddedRequesterCount;
            hasRequester = kTrue;
            app_.RequesterDialogs->PlaceEmbeddedRequester(k, cell.Left, cell.Top, cell.Width, cell.Height);
        }
        app_.RequesterDialogs->InitializeEmbeddedRequester(
            k, static_cast<int16_t>(b), ResolvePath(app_, std::string_view(line0).substr(kRequesterMarker.size())));
    } else if (IsSet(hasRequester)) {
        RemoveRequester(k);
    }
}

// Callers check `CellHasRequester` first: the count is lowered unconditionally, and a second call
// for the same cell would put it out of step with the flags.
void ButtonBankProvider::RemoveRequester(int k) {
    app_.RequesterDialogs->RemoveEmbeddedRequester(k);
    app_.CellHasRequester[static_cast<size_t>(k)] = kFalse;
    --app_.EmbeddedRequesterCount;
}

void ButtonBankProvider::DrawButtonBorder(int k) {
    if (app_.Opt.DrawBorder != 1 || !c_.LabelCommand.Exists(k)) return;
    const ui::Label& label = c_.LabelCommand[k];
    // The frame lies just outside the label, which would otherwise cover it. A label at Left 10
    // with Width 80 gets its lines at 9 and 90; white above and left, black below and right make
    // it look raised.
    const double T = label.Top() - 1;
    const double R = label.Left() + label.Width();
    const double B = label.Top() + label.Height();
    const double L = label.Left() - 1;
    ui::Canvas& draw = c_.Window.Draw;
    draw.Line(L, T, R, T, kWhite);
    draw.Line(L, T, L, B, kWhite);
    draw.Line(L, B, R, B, kBlack);
    draw.Line(R, T, R, B, kBlack);
    if (app_.Opt.AllowPictures == 1) return;
    const int b = ButtonOfLabel(k);
    // A black stroke of 5 units at the right end of the top edge marks a button whose right layer
    // has a command. It has to follow the white top line, which would paint over it.
    if (b >= 0 && app_.Opt.Buttons[static_cast<size_t>(b)][1].Command != 0) draw.Line(R - 5, T, R, T, kBlack);
}

void ButtonBankProvider::VSliderChange(int s) {
    // The twin is found as 1 - s, which works for sliders 0 and 1 alone. The busy test also
    // swallows the change raised by the throwaway value below.
    if (IsSet(app_.CommandBusy) || s < 0 || s > 1) return;
    const int value = c_.VSlider[s].Value();
    if (IsSet(app_.SlidersSynced)) {
        // Sliders count rows: value 3 with 10 columns gives 30, and label 0 then shows button 31.
        app_.FirstVisibleButton = static_cast<int16_t>(value * app_.Opt.ButtonColumns);
        app_.BankScrollRedraw = kTrue;
        SetButtons();
        app_.BankScrollRedraw = kFalse;
        return;
    }
    // The twin first takes a value surely different from this one, so that taking this
    // one raises its change and the bank is drawn once, with both sliders agreeing.
    app_.SlidersSynced = kTrue;
    ui::VScrollBar& twin = c_.VSlider[1 - s];
    SetCommandBusy(app_, kTrue);
    // Value 6 sends the twin to 1 and then to 6, value 7 sends it to 0 and then to 7. The second
    // step enters this handler for the twin and takes the drawing branch above.
    twin.SetValue(value % 2 == 0 ? 1 : 0);
    SetCommandBusy(app_, kFalse);
    twin.SetValue(value);
}

void ButtonBankProvider::VSliderScroll(int s) {
    // While this is set, `SetButtons` neither embeds nor removes requesters, so dragging a slider
    // just redraws the cells.
    app_.BankScrolling = kTrue;
    VSliderChange(s);
    app_.BankScrolling = kFalse;
}

void ButtonBankProvider::CommandDragAddMouseMove(int button, int /*shift*/, double /*x*/, double y) {
    if (button != ui::kLeftButton || IsSet(app_.CommandBusy) || IsSet(app_.TetrisRunning)) return;
    ui::CommandButton& splitter = c_.CommandDragAdd;
    // `y` is measured in twips from the splitter's own top edge. At 15 twips per pixel, a `y` of
    // 45 moves a splitter at 400 to 403.
    const double top = splitter.Top() + y / app_.TwipsPerPixelY;
    splitter.Move(splitter.Left(), std::round(top));
}

void ButtonBankProvider::CommandDragAddMouseUp(int button, int /*shift*/, double /*x*/, double /*y*/) {
    if (IsSet(app_.CommandBusy)) return;
    double extra = app_.Opt.BankExtraHeight;
    if (button == ui::kRightButton) {
        // A right click takes the extra height back to none.
        extra = 0;
    } else {
        // The distance dragged is added to the height already stored. With the menu line at 500
        // and the splitter dropped at 458, the bank grows by 500 - 2 - 458 = 40.
        extra += c_.MenuLineFirst.Top() - 2 - c_.CommandDragAdd.Top();
        if (extra < -95) extra = -95;
        // The directory windows keep more than 200 pixels.
        const double inner = c_.Window.ScaleHeight();
        // An inner height of 600 with an extra of 300 would leave 168, so the extra is cut to 268.
        // This limit comes last and therefore wins over the -95 above.
        if (inner - extra - 132 <= 200) extra = inner - 132 - 200;
    }
    // Stored before it is announced, so that whoever answers the announcement finds the new
    // height.
    SetBankExtraHeight(app_.Opt, extra);
    AnnounceOption(app_, AppliedOption::Layout);
}

void ButtonBankProvider::LabelCommandMouseDown(int k, int button, int /*shift*/, double /*x*/, double /*y*/) {
    if (IsSet(app_.CommandBusy)) return;
    // `LabelCommandMouseUp` compares the released button with this one and runs nothing when they
    // differ.
    app_.ButtonPressed = static_cast<int16_t>(button);
    app_.ExecBank = LayerOf(button);
    const int b = ButtonOfLabel(k);
    if (button == ui::kRightButton && b >= 0) {
        const ButtonDef& right = app_.Opt.Buttons[static_cast<size_t>(b)][1];
        // A button without a right command keeps its left look under a right press.
        if (right.Command != 0) ShowLayer(k, right);
    }
}

void ButtonBankProvider::LabelCommandMouseUp(int k, int button, int shift, double x, double y) {
    // The click that closed the drive pop-up must not also press a button.
    const auto now = static_cast<int32_t>(app_.Clock->TimeOfDay());
    if (std::abs(now - app_.DriveDialogClosedTime) < 1 || IsSet(app_.CommandBusy)) return;
    const int b = ButtonOfLabel(k);
    if (b < 0 || !c_.LabelCommand.Exists(k)) return;
    StartClickedCommand(app_);
    const double px = x / app_.TwipsPerPixelX;
    const double py = y / app_.TwipsPerPixelY;
    // Set again from the released button, before the definition is read and the command started,
    // since both depend on it.
    app_.ExecBank = LayerOf(button);
    ui::Label& label = c_.LabelCommand[k];
    // The event is in twips and the label in pixels, hence the division: at 15 twips per pixel and
    // a width of 80, an x of 1200 is still inside. Dragging off the label before letting go
    // cancels the click.
    const bool inside = px >= 0 && py >= 0 && px <= label.Width() && py <= label.Height();
    if (inside && button == app_.ButtonPressed && HasLayer(button)) {
        // Black on white marks the button while its command runs; the `ShowLayer` at the end
        // brings its own colours back.
        label.SetBackColor(kWhite);
        label.SetForeColor(kBlack);
        // A copy: the command may reload the settings and with them `Buttons`.
        const ButtonDef def = app_.Opt.Buttons[static_cast<size_t>(b)][static_cast<size_t>(app_.ExecBank)];
        // With Shift, Ctrl or Alt held the click describes the button instead of running it, and a
        // button without a command shows nothing.
        if ((shift & (ui::kShiftMask | ui::kCtrlMask | ui::kAltMask)) != 0) {
            if (def.Command > 0) MessageBox(app_, ButtonInformationText(app_, def), ui::mb::OKOnly, "Button Information");
        } else {
            app_.ArchiveMembersExtracted = kFalse;
            app_.CmdDirectCalls = 0;
            ExecuteCommand(app_, def.Command, static_cast<int16_t>(b));
        }
    }
    // Also runs after a cancelled click, because `StartClickedCommand` was already called.
    CloseClick(b);
    // The button is looked up afresh, as the command may have scrolled the bank or reloaded a
    // shorter table.
    if (ButtonOfLabel(k) >= 0) ShowLayer(k, app_.Opt.Buttons[static_cast<size_t>(ButtonOfLabel(k))][0]);
}

// A command that left `CommandBusy` set or the nesting depth above 0 ended abnormally: it is
// reported, and the flags are cleared so that the window takes input again.
void ButtonBankProvider::CloseClick(int b) {
    // Read before anything is reset, since `CommandBusy` is cleared at the end. A running Tetris
    // does not count as an abnormal end.
    const bool stuck = IsSet(app_.CommandBusy) && !IsSet(app_.TetrisRunning);
    // Both sides are counted anew, the inactive one first, and so shown as they are now.
    if (stuck) {
        // Kept in a variable because the loop switches sides. With side 1 active it visits 0 and
        // then 1, which leaves the former side active.
        const int16_t active = app_.ActiveSide;
        for (int side : {1 - active, static_cast<int>(active)}) {
            SetActiveSide(app_, side);
            MarkSelectionChanged(app_);
        }
    }
    if (app_.CommandDepth > 0) {
        const std::string& last = app_.Language.Description(app_.LastCommandCode);
        if (!last.empty()) {
            const std::string text = "Forced Logging: Some command must have ended with error. Command was " + last +
                                     " Try setting MasterMode ! Level is" + NumberText(app_.CommandDepth);
            MessageBox(app_, text, ui::mb::OKOnly);
            DebugLog(app_, text, 0);
        }
        // Lowered even when the last command has no description and no message was shown.
        app_.CommandDepth = 0;
    }
    if (stuck) {
        // The table may have become shorter during the command; code 0 then stands in for the
        // button's own.
        const int16_t code = static_cast<size_t>(b) < app_.Opt.Buttons.size()
                                 ? app_.Opt.Buttons[static_cast<size_t>(b)][static_cast<size_t>(app_.ExecBank)].Command
                                 : int16_t{0};
        DebugLog(app_,
                 "Forced Logging: There was certainly an ERROR during execution of last command ... Index is" +
                     NumberText(b) + " Command: " + app_.Language.Description(code),
                 0);
    }
    // Done after every click, whether or not something went wrong.
    SetBusyPointer(app_, false);
    SetCommandBusy(app_, kFalse);
}

void ButtonBankProvider::LabelCommandMouseMove(int k, int /*button*/, int /*shift*/, double /*x*/, double /*y*/) {
    // The hover frame stands in for the three-dimensional frame.
    if (app_.Opt.DrawBorder == 1 || k == app_.HoveredButton) return;
    // Must come before the new number is stored, because it resets `HoveredButton` to -1.
    ClearHoveredButton();
    if (c_.LabelCommand.Exists(k)) c_.LabelCommand[k].SetBorderStyle(1);
    app_.HoveredButton = static_cast<int16_t>(k);
}

bool ButtonBankProvider::FileTypeMatches(int type, std::string_view name, std::string_view directory,
                                         int16_t noContentCheck) {
    return zarvik::FileTypeMatches(app_, type, name, directory, noContentCheck);
}

void ButtonBankProvider::OpenByFileType() { zarvik::OpenByFileType(app_); }

void ButtonBankProvider::ClearHoveredButton() { zarvik::ClearHoveredButton(app_, c_.LabelCommand); }

void ButtonBankProvider::ExecuteHotkey(int shift, int keyCode) {
    const std::string key = ShortcutKey(KeyName(static_cast<int16_t>(keyCode), static_cast<int16_t>(shift)));
    const auto& buttons = app_.Opt.Buttons;
    // `ButtonCount` serves as the last index, capped by the table: a count of 120 with 100 entries
    // ends at 99. An empty table gives -1, and the loop does not run.
    const int last = std::min<int>(app_.Opt.ButtonCount, static_cast<int>(buttons.size()) - 1);
    // The first match wins: left layers in button order, then the embedded requesters, then the
    // right layers. A shortcut used twice therefore runs the left layer's command.
    for (int layer = 0; layer < 2; ++layer) {
        for (int n = 0; n <= last; ++n) {
            if (ShortcutKey(buttons[static_cast<size_t>(n)][static_cast<size_t>(layer)].Shortcut) == key) {
                RunHotkey(layer, n);
                return;
            }
        }
        for (int k = 0; k < kButtonCellCount; ++k) {
            if (IsSet(app_.CellHasRequester[static_cast<size_t>(k)]) &&
                app_.RequesterDialogs->EmbeddedRequesterShortcut(k, key))
                return;
        }
    }
}

void ButtonBankProvider::RunHotkey(int layer, int n) {
    const int16_t code = app_.Opt.Buttons[static_cast<size_t>(n)][static_cast<size_t>(layer)].Command;
    app_.ExecBank = static_cast<int16_t>(layer);
    const bool needsSelection = CommandNeedsSelection(app_, code);
    // Stays -1 when entries were already selected, so that the user's own selection is not undone
    // below.
    const int16_t selected = needsSelection ? SelectCursorEntryIfNone(app_) : int16_t{-1};
    ExecuteCommand(app_, code, static_cast<int16_t>(n));
    SideState& s = app_.Sides[static_cast<size_t>(app_.ActiveSide)];
    // The size is checked after the command, which may have changed the listing.
    if (needsSelection && selected >= 0 && static_cast<size_t>(selected) < s.DirEntries.size()) {
        SetEntrySelected(app_, app_.ActiveSide, selected, kFalse);
        MarkSelectionChanged(app_);
    }
}

}  // namespace zarvik
