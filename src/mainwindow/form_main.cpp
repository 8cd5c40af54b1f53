/*
 * Builds the splash window and the main window, and ties the main window to the shared App state.
 * The constructor registers the window in App, subscribes to applied options, places the controls
 * at their design positions and then attaches the event handlers. User actions flow from the
 * handlers into App and its listings; changed options come back through ApplyOption. The
 * destructor undoes the registrations, and clears App's pointer to the window last because its
 * earlier steps compare against it.
 */
#include "mainwindow/form_main.h"

#include <algorithm>

#include "dirwindows/listing_access.h"
#include "mainwindow/drag_drop.h"
#include "mainwindow/active_side.h"
#include "mainwindow/keyboard.h"
#include "mainwindow/listing_view.h"
#include "mainwindow/main_controls.h"
#include "mainwindow/menu_line.h"
#include "mainwindow/main_layout.h"
#include "mainwindow/path_boxes.h"
#include "mainwindow/row_mouse.h"
#include "mainwindow/startup.h"
#include "app/app.h"
#include "ui/window_system.h"

namespace zarvik {

namespace {

constexpr ui::Color kRowBack = ui::RGB(224, 224, 224);

}  // namespace

// Sets up a borderless-looking, fixed window without buttons or taskbar entry, centred on the
// screen. Its sizes are twips, like the screen measures it is centred by.
FormStartup::FormStartup(ui::WindowSystem& ws) : Form(ws, "FormStartup") {
    SetBorderStyle(ui::BorderStyle::FixedSingle);
    SetControlBox(false);
    SetMinButton(false);
    SetMaxButton(false);
    SetMoveable(false);
    SetShowInTaskbar(false);
    SetBackColor(ui::RGB(255, 255, 255));
    const double w = 4485, h = 885;
    Move((ws.ScreenWidth() - w) / 2, (ws.ScreenHeight() - h) / 2, w, h);
    for (ui::Label* l : {&Label2, &Label1}) {
        l->SetBackColor(ui::RGB(255, 255, 255));
        l->SetForeColor(ui::RGB(0, 0, 0));
        l->SetTransparent(true);
    }
    Label2.Move(2400, 60, 1920, 255);
    Label2.SetAlignment(ui::Alignment::Right);
    Label1.Move(120, 420, 4200, 255);
    Label1.SetCaption("The criterion of true beauty is that it increases on examination !");
    // The fonts standing in for the classic dialog font run wider: the sentence gets the
    // window's whole width and, where that is not enough, a smaller size, so that it shows
    // whole.
    Label1.Move(60, 420, w - 120, 255);
    // TextWidthPx measures in pixels, so the room is converted from twips: at 15 twips per pixel,
    // (4485 - 120) / 15 = 291. The size then shrinks by half points and stops at 6, even if the
    // sentence is still too wide.
    const double room = (w - 120) / ws.TwipsPerPixelX();
    ui::Font font = Label1.GetFont();
    while (font.Size > 6 && ws.TextWidthPx(font, Label1.Caption()) > room) font.Size -= 0.5;
    Label1.SetFont(font);
}

FormMain::FormMain(ui::WindowSystem& ws, App& app) : Form(ws, "FormMain"), app_(&app) {
    // Registered before anything else, since the functions called further down are handed the App
    // and may look for the window there.
    app.MainWindow = this;
    app.MainForm = this;
    if (app.Windows == nullptr) app.Windows = &ws;
    WatchListings(app, *this);
    optionsSubscription_ = app.OptionsApplied.Subscribe([this](AppliedOption what) { ApplyOption(what); });
    // Runs before the handlers below are assigned, so the ranges and values it sets cannot reach
    // them while the window is half built.
    PlaceDesign();

    Load = [this] {
        // A window that has already ended must not run the start-up.
        if (!Ended) StartUp(*app_, *this);
    };
    QueryUnload = [this](int& cancel, ui::UnloadMode mode) { QueryUnloadMain(*app_, *this, cancel, mode); };
    Activate = [this] { ActivateMain(*app_); };
    Paint = [this] { PaintMain(*app_); };
    Resize = [this] { LayoutMainWindow(*app_); };

    // Every scroll of a listing, by the user or by code that sets the value, ends here.
    // The window's own drawing brings the bars in step with the listings; that is no scroll.
    VerticalScroll.Change = [this](int s) {
        App& a = *app_;
        // Drawing is set while the window itself moves the bars; without this test a redraw would
        // count as a scroll and start another one. A running command blocks it too, which is why
        // ScrollWhileFree lifts the busy state around its own scroll.
        if (IsSet(a.CommandBusy) || a.ListingView.Drawing) return;
        SetActiveSide(a, s);
        ScrollListingTo(a, s, VerticalScroll[s].Value());
        // -1 stands for neither side, so no path box counts as the one that had the focus last.
        a.LastFocusSide = -1;
        // Redrawn from the side's stored top line rather than the bar's value. While ScrollSyncing
        // is set, the position is stored but not drawn here.
        if (!IsSet(a.ScrollSyncing)) RedrawSide(a, a.Sides[s].TopLine);
    };
    HorizontalScroll.Change = [this](int s) {
        App& a = *app_;
        if (IsSet(a.CommandBusy) || a.ListingView.Drawing) return;
        a.LastFocusSide = -1;
        SetActiveSide(a, s);
        // DrawRows reads this as the number of columns, or of characters in a proportional font,
        // to leave out at the front of each row.
        a.HScrollPos[static_cast<size_t>(s)] = HorizontalScroll[s].Value();
        if (!IsSet(a.ScrollSyncing)) RedrawSide(a, a.Sides[s].TopLine);
    };
    TextCurDir.GotFocus = [this](int s) { PathBoxGotFocus(*app_, *this, s); };
    // The switches are the program's state; the boxes show them and change them.
    CheckFilter.Click = [this] { SetSwitch(*app_, MainSwitch::Filter, CheckFilter.Value() == 1); };
    CheckTreeFiles.Click = [this] { SetSwitch(*app_, MainSwitch::TreeFiles, CheckTreeFiles.Value() == 1); };
    CheckModal.Click = [this] { SetSwitch(*app_, MainSwitch::Modal, CheckModal.Value() == 1); };
    ConnectMainWindow(app, *this);
    ConnectKeyboard(app, *this);
    ConnectRowMouse(app, *this);
    ConnectMainControls(app, *this);
    ConnectPathBoxes(app, *this);
    ConnectDragDrop(app, *this);
    ConnectMenuLine(app, *this);
}

// The tests against MainWindow keep a window that App no longer points to from tearing down what
// belongs to its successor.
FormMain::~FormMain() {
    // The histories' windows belong to this window's session: they go with it, while the
    // window system that shows them is still there.
    if (app_->MainWindow == this) app_->Histories.reset();
    if (app_->MainWindow == this) StopWatchingListings(*app_, *this);
    if (app_->MainWindow == this) DisconnectKeyboard(*this);
    // Done without a test, because the subscription is this window's own and its callback holds
    // this; left in place, it would call into a destroyed window.
    app_->OptionsApplied.Unsubscribe(optionsSubscription_);
    if (app_->MainWindow == this) app_->MainWindow = nullptr;
    if (app_->MainForm == this) app_->MainForm = nullptr;
}

// Brings the window in line with an option changed elsewhere. Each kind of change redoes its own
// part, so a new font or layout does not touch the check boxes.
void FormMain::ApplyOption(AppliedOption what) {
    App& app = *app_;
    switch (what) {
        case AppliedOption::Switches:
            // Setting a box raises its click, which writes back the value it was given.
            CheckFilter.SetValue(app.Switches.Filter ? 1 : 0);
            CheckTreeFiles.SetValue(app.Switches.TreeFiles ? 1 : 0);
            CheckModal.SetValue(app.Switches.Modal ? 1 : 0);
            break;
        case AppliedOption::AlwaysOnTop: CheckAlwaysOnTop.SetValue(app.Opt.AlwaysOnTop); break;
        case AppliedOption::RowFont: ApplyRowFont(app); break;
        case AppliedOption::Layout: LayoutMainWindow(app); break;
        case AppliedOption::ButtonLabels: LoadButtons(app); break;
        case AppliedOption::BankSliders: SetSliderMain(app); break;
    }
}

// Gives the controls their first places, captions and states from fixed design values. These hold
// until the layout pass moves things to fit the real window size.
void FormMain::PlaceDesign() {
    const double tx = System().TwipsPerPixelX();
    const double ty = System().TwipsPerPixelY();
    // Design places are twips; the window's inner coordinates are pixels.
    auto place = [&](ui::Control& c, double l, double t, double w, double h) {
        // At 15 twips per pixel, a left edge of 135 becomes 9. Dividing by each axis's own factor
        // keeps the places right where the two differ.
        c.Move(l / tx, t / ty, w / tx, h / ty);
    };
    SetCaption("Zarvik");
    SetScaleMode(ui::ScaleMode::Pixels);
    // The window's own place is passed in twips, undivided, unlike the controls placed inside it.
    Move(2535, 2055, 9720, 8430);
    SetKeyPreview(true);

    place(TextStatusbar, 120, 0, 9495, 285);
    TextStatusbar.SetLocked(true);
    TextStatusbar.SetText("Idle ...");

    // Label 100 heads the right side's rows and has to be loaded before it is styled here and used
    // as the pattern in CreateDirLines.
    LRLine.Load(100);
    LRLine[100].SetVisible(true);
    for (int i : {0, 100}) {
        ui::Label& l = LRLine[i];
        l.SetFont({"Courier", 9.75});
        l.SetBackColor(kRowBack);
        l.SetForeColor(ui::RGB(0, 0, 0));
        // Otherwise an ampersand in a file name would be taken as an access key mark and not be
        // shown.
        l.SetUseMnemonic(false);
        // Without this the rows would not accept the drops that ConnectDragDrop handles.
        l.SetOLEDropEnabled(true);
    }
    place(LRLine[0], 135, 360, 4215, 195);
    place(LRLine[100], 5400, 360, 4215, 255);

    place(LabelParent[0], 0, 360, 130, 5535);
    place(LabelParent[1], 9600, 360, 135, 5535);
    for (int s = 0; s < 2; ++s) LabelParent[s].SetMousePointer(ui::pointer::UpArrow);
    place(CommandMenu, 4440, 360, 855, 229);
    CommandMenu.SetCaption("&Menu");
    for (int s = 0; s < 2; ++s) {
        // The left listing has its vertical bar on its right and the right listing on its left, so
        // both bars stand in the middle strip.
        place(VerticalScroll[s], s == 0 ? 4440 : 5040, 600, 255, 5295);
        VerticalScroll[s].SetMax(1000);
        VerticalScroll[s].SetLargeChange(19);
        place(HorizontalScroll[s], s == 0 ? 120 : 5400, 5880, 4215, 255);
        HorizontalScroll[s].SetMax(22);
        HorizontalScroll[s].SetLargeChange(25);
        place(CommandParentB[s], s == 0 ? 4440 : 5040, 5880, 255, 241);
        CommandParentB[s].SetCaption("P");
        place(CommandReRead[s], s == 0 ? 4440 : 5040, 6240, 255, 255);
        CommandReRead[s].SetCaption("R");
        place(TextCurDir[s], s == 0 ? 120 : 6360, 6120, 3255, 360);
        TextCurDir[s].SetFont({"MS Sans Serif", 9.75});
        place(CommandAdditional[s], s == 0 ? 3360 : 6120, 6120, 240, 375);
        CommandAdditional[s].SetCaption("O");
        place(CommandRoot[s], s == 0 ? 3600 : 5880, 6120, 240, 375);
        CommandRoot[s].SetCaption(":\\");
        place(CommandPreviousBuffer[s], s == 0 ? 3840 : 5400, 6120, 255, 375);
        CommandPreviousBuffer[s].SetCaption("<");
        CommandPreviousBuffer[s].SetFont({"MS Sans Serif", 13.5});
        place(CommandNextBuffer[s], s == 0 ? 4080 : 5640, 6120, 255, 375);
        CommandNextBuffer[s].SetCaption(">");
        CommandNextBuffer[s].SetFont({"MS Sans Serif", 13.5});
    }
    place(CommandMiddle, 4820, 960, 105, 4695);
    CommandMiddle.SetMousePointer(ui::pointer::SizeWE);
    // Both ends get the same x, which makes the line vertical; the y values are its two ends.
    auto vertical = [&](ui::LineControl& line, double x, double y1, double y2) {
        line.SetX1(x / tx);
        line.SetX2(x / tx);
        line.SetY1(y1 / ty);
        line.SetY2(y2 / ty);
    };
    vertical(Line2, 4800, 960, 5880);
    vertical(Line1, 4920, 960, 6120);
    place(CheckAlwaysOnTop, 4770, 600, 200, 195);
    place(CheckAlwaysInBack, 4770, 840, 200, 195);
    place(CommandShowMiddle, 4775, 1095, 195, 240);
    CommandShowMiddle.SetCaption("I");
    place(CommandReviewList, 4775, 1395, 195, 240);
    CommandReviewList.SetCaption("V");
    place(CheckModal, 4770, 1680, 195, 195);
    CheckModal.SetToolTipText("Copy in Multitasking");
    place(CheckHoldMouse, 4770, 1920, 195, 195);
    place(CheckFilter, 4800, 5160, 195, 195);
    place(CheckTreeFiles, 4770, 5520, 195, 195);
    place(CommandSideCopy, 4755, 5880, 225, 241);
    CommandSideCopy.SetCaption("<");
    place(CommandClearBuffer, 4755, 6240, 220, 255);
    CommandClearBuffer.SetCaption("C");
    place(CommandDragAdd, 4440, 6840, 855, 135);
    CommandDragAdd.SetFlat(true);
    CommandDragAdd.SetMousePointer(ui::pointer::SizeNS);
    static constexpr const char* kMenuLine[] = {"Menu",    "Big",      "Small",  "Redraw", "Sort-Order",
                                                "Refresh", "Reselect", "Drives", "&Quit"};
    for (int i = 0; i < 9; ++i) {
        // The buttons stand edge to edge, one width of 855 apart: button 8 starts at 120 + 8 × 855
        // = 6960 twips.
        place(CommandMenuLine[i], 120 + i * 855, 6480, 855, i == 0 ? 210 : 217);
        CommandMenuLine[i].SetCaption(kMenuLine[i]);
    }
    place(List, 120, 360, 9495, 300);
    List.SetFont({"Courier New", 9.75});
    List.SetVisible(false);
    // Index 1 is the left slider and index 0 the right one. Both start hidden, since the bank
    // needs them only when its buttons do not fit the grid.
    place(VSlider[1], 80, 6960, 255, 1000);
    place(VSlider[0], 9360, 6960, 255, 1000);
    VSlider[0].SetVisible(false);
    VSlider[1].SetVisible(false);
    // A cell's picture shows only when its button has one; the first cell's is there from the
    // start and, shown empty over its label, would take the label's clicks.
    ImageLabel[0].SetVisible(false);
    TabStopControl.Move(0, 0, 0, 0);
    Picture1.SetVisible(false);
    TetrisTimer.SetEnabled(false);
    TetrisTimer.SetInterval(1000);
    ListSorted.SetVisible(false);
    ZarvikPopUp.SetVisible(false);
    static constexpr const char* kTrayItems[] = {"Quit", "Spawn", "Restore"};
    for (int i = 0; i < 3; ++i) {
        // The items hang under the hidden ZarvikPopUp menu, so they appear when that menu is
        // popped up and not in a menu bar.
        RestoreFromTray[i].SetParentMenu(&ZarvikPopUp);
        RestoreFromTray[i].SetCaption(kTrayItems[i]);
    }
    // Item 0, Quit, starts out hidden and disabled, which leaves Spawn and Restore in the menu.
    RestoreFromTray[0].SetVisible(false);
    RestoreFromTray[0].SetEnabled(false);
    ListSorted.SetSorted(true);
    // The buttons and check boxes around the rows act on a click and leave the keyboard where
    // it was: Enter and Space go on working on the rows, not on the control clicked last.
    for (ui::Control* c : Controls())
        if (c->Kind() == ui::ControlKind::CommandButton || c->Kind() == ui::ControlKind::CheckBox) c->SetTabStop(false);
}

}  // namespace zarvik
