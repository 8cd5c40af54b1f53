#include "ui/headless.h"

#include <gtest/gtest.h>

#include "support/sample_form.h"

namespace zarvik::ui {
namespace {

using test::FormSample;

TEST(ControlModel, SettingPropertiesRaisesTheirEventsOnlyOnChange) {
    HeadlessWindowSystem ws;
    FormSample f(ws);
    f.CheckOption.SetValue(1);
    f.CheckOption.SetValue(1);
    f.TextName.SetText("abc");
    f.TextName.SetText("abc");
    f.ListItems.SetListIndex(2);
    f.ListItems.SetListIndex(2);
    f.ListItems.SetListIndex(7);  // no such item: nothing changes
    f.HScroll.SetValue(500);      // kept inside Min..Max
    EXPECT_EQ(f.HScroll.Value(), 100);
    f.HScroll.SetMax(40);  // the value follows the range
    EXPECT_EQ(f.Log, (std::vector<std::string>{"CheckOption.Click 1", "TextName.Change abc", "ListItems.Click 2",
                                               "HScroll.Change 100", "HScroll.Change 40"}));
    EXPECT_EQ(f.ListItems.Text(), "gamma");
    // A user's click toggles the box and raises Click through the same path.
    f.CheckOption.UserClick();
    EXPECT_EQ(f.CheckOption.Value(), 0);
    EXPECT_EQ(f.Log.back(), "CheckOption.Click 0");
}

// A caption given by a source is made when it is read (or drawn), once for each time it was
// given, and never where another caption took its place first.
TEST(ControlModel, ACaptionFromASourceIsMadeOnlyWhenRead) {
    struct Counting : TextSource {
        std::string Text;
        mutable int Made = 0;
        void MakeText(std::string& out) const override {
            ++Made;
            out = Text;
        }
    };
    HeadlessWindowSystem ws;
    FormSample f(ws);
    Counting source;
    for (const char* text : {"C:\\a", "C:\\a\\b"}) {
        source.Text = text;
        f.LabelTitle.SetCaptionFrom(source);
    }
    EXPECT_EQ(source.Made, 0);
    EXPECT_EQ(f.LabelTitle.Caption(), "C:\\a\\b");
    EXPECT_EQ(f.LabelTitle.DisplayText(), "C:\\a\\b");
    EXPECT_EQ(source.Made, 1);
    // A new element of an array takes the caption its first one shows.
    f.LabelRow[0].SetCaptionFrom(source);
    f.LabelRow.Load(1);
    EXPECT_EQ(f.LabelRow[1].Caption(), "C:\\a\\b");
    // A caption set in its place (the same text as before included) is what shows.
    f.LabelTitle.SetCaptionFrom(source);
    f.LabelTitle.SetCaption("C:\\a\\b");
    source.Text = "other";
    EXPECT_EQ(f.LabelTitle.Caption(), "C:\\a\\b");
    EXPECT_EQ(source.Made, 2);
    // A label that fits itself to its caption needs it at once.
    f.LabelTitle.SetAutoSize(true);
    const double narrow = f.LabelTitle.Width();
    source.Text = std::string(40, 'W');
    f.LabelTitle.SetCaptionFrom(source);
    EXPECT_EQ(source.Made, 3);
    EXPECT_GT(f.LabelTitle.Width(), narrow);
}

TEST(ControlModel, OptionButtonsOfOneContainerExcludeEachOther) {
    HeadlessWindowSystem ws;
    Form f(ws, "FormOpt");
    Frame frame(f, "Frame1");
    OptionButton a(f, "OptionA"), b(f, "OptionB"), c(f, "OptionC");
    c.SetContainer(&frame);
    int clicks = 0;
    b.Click = [&] { ++clicks; };
    a.SetValue(true);
    c.SetValue(true);
    b.UserClick();
    EXPECT_FALSE(a.Value());
    EXPECT_TRUE(b.Value());
    EXPECT_TRUE(c.Value());  // another container
    EXPECT_EQ(clicks, 1);
}

TEST(ControlModel, ListItemsKeepIndexAndDataInStep) {
    HeadlessWindowSystem ws;
    Form f(ws, "FormList");
    ListBox l(f, "List1");
    l.SetSorted(true);
    for (const char* s : {"delta", "Alpha", "charlie", "bravo"}) {
        l.AddItem(s);
        l.SetItemData(l.NewIndex(), s[0]);
    }
    EXPECT_EQ(l.Items(), (std::vector<std::string>{"Alpha", "bravo", "charlie", "delta"}));
    EXPECT_EQ(l.ItemData(2), 'c');
    l.SetListIndex(2);
    l.RemoveItem(0);
    EXPECT_EQ(l.ListIndex(), 1);
    EXPECT_EQ(l.Text(), "charlie");
    EXPECT_EQ(l.ItemData(1), 'c');
    l.RemoveItem(1);
    EXPECT_EQ(l.ListIndex(), -1);

    ListBox m(f, "List2");
    m.SetMultiSelect(2);
    for (const char* s : {"a", "b", "c", "d"}) m.AddItem(s);
    m.UserSelect(1);
    m.UserSelect(3, kShiftMask);
    EXPECT_EQ(m.SelCount(), 3);
    m.UserSelect(2, kCtrlMask);
    EXPECT_FALSE(m.Selected(2));
    EXPECT_EQ(m.SelCount(), 2);
}

TEST(ControlModel, ACheckListKeepsEachItemsTickApartFromTheSelection) {
    HeadlessWindowSystem ws;
    Form f(ws, "FormList");
    ListBox l(f, "List1");
    l.SetCheckBoxes(true);
    for (const char* s : {"a", "b", "c"}) l.AddItem(s);
    std::vector<int> checks;
    l.ItemCheck = [&](int i) { checks.push_back(i); };
    l.UserCheck(2, true);
    EXPECT_TRUE(l.Checked(2));
    EXPECT_EQ(l.ListIndex(), 2);
    l.UserSelect(0);
    EXPECT_TRUE(l.Checked(2)) << "selecting another item keeps the tick";
    l.UserKey(' ');
    EXPECT_TRUE(l.Checked(0));
    l.AddItem("first", 0);
    EXPECT_TRUE(l.Checked(1));
    EXPECT_TRUE(l.Checked(3));
    l.RemoveItem(1);
    EXPECT_FALSE(l.Checked(0));
    EXPECT_TRUE(l.Checked(2));
    l.SetChecked(2, true);  // no change, no event
    EXPECT_EQ(checks, (std::vector<int>{2, 0}));
    l.Clear();
    l.AddItem("again");
    EXPECT_FALSE(l.Checked(0));
}

TEST(Keys, ReachHandlersWithVirtualKeyCodesAndEditText) {
    HeadlessWindowSystem ws;
    FormSample f(ws);
    f.Show();
    f.Log.clear();
    f.TextName.UserType("Ab");
    EXPECT_EQ(f.TextName.Text(), "Ab");
    EXPECT_EQ(f.Log, (std::vector<std::string>{"TextName.KeyDown 65 1", "TextName.KeyPress 65", "TextName.Change A",
                                               "TextName.KeyDown 66 0", "TextName.KeyPress 98", "TextName.Change Ab"}));
    f.TextName.UserKey(vk::Back);
    f.TextName.UserKey(vk::Home);
    f.TextName.UserKey('X', kShiftMask);
    EXPECT_EQ(f.TextName.Text(), "XA");
    EXPECT_EQ(f.TextName.SelStart(), 1);

    // A handler that zeroes the character keeps it out of the text.
    f.TextName.KeyPress = [](int& c) {
        if (c == '!') c = 0;
    };
    f.TextName.UserType("!ü");
    EXPECT_EQ(f.TextName.Text(), "XüA");

    // KeyPreview: the form sees the key first and may swallow it.
    int previewed = 0;
    f.SetKeyPreview(true);
    f.KeyDown = [&](int& k, int) {
        ++previewed;
        if (k == vk::F(5)) k = 0;
    };
    f.Log.clear();
    EXPECT_FALSE(f.TextName.UserKey(vk::F(5)));
    EXPECT_EQ(previewed, 1);
    EXPECT_TRUE(f.Log.empty());

    // Tab moves the focus in TabIndex order (by default the order of making), skipping what
    // is hidden.
    f.SetKeyPreview(false);
    f.ListItems.SetVisible(false);
    f.TextName.SetFocus();
    f.TextName.UserKey(vk::Tab);
    EXPECT_EQ(f.ActiveControl(), &f.CheckOption);
    f.CheckOption.UserKey(vk::Tab);
    EXPECT_EQ(f.ActiveControl(), &f.HScroll);
    f.HScroll.UserKey(vk::Tab, kShiftMask);
    EXPECT_EQ(f.ActiveControl(), &f.CheckOption);

    // Enter presses the Default button, Esc the Cancel button.
    f.TextName.UserKey(vk::Return);
    EXPECT_EQ(f.Answer, 1);
    f.Show();
    f.TextName.UserKey(vk::Escape);
    EXPECT_EQ(f.Answer, 2);
    EXPECT_FALSE(f.Visible());
}

TEST(Forms, ModalShowReturnsTheResponderAnswerAndLoadsOnce) {
    HeadlessWindowSystem ws;
    FormSample f(ws);
    ws.OnModal("FormSample", [](Form& form) {
        auto& s = static_cast<FormSample&>(form);
        s.TextName.UserType("new name");
        s.CommandAnswer[0].UserClick();
    });
    f.Show(true);
    EXPECT_EQ(f.Answer, 1);
    EXPECT_EQ(f.TextName.Text(), "new name");
    EXPECT_FALSE(f.Visible());
    // Hidden, the form keeps its state and is not loaded again.
    ws.OnModal("FormSample", [](Form& form) { static_cast<FormSample&>(form).CommandAnswer[1].UserClick(); });
    f.Show(true);
    EXPECT_EQ(f.Answer, 2);
    EXPECT_EQ(f.Loads, 1);
    EXPECT_EQ(f.TextName.Text(), "new name");
    EXPECT_EQ(ws.ModalShows().size(), 2u);
}

TEST(Forms, ModalShowWithoutAnswerFailsInsteadOfHanging) {
    HeadlessWindowSystem ws;
    FormSample f(ws);
    EXPECT_THROW(f.Show(true), HeadlessError);
    ws.OnModal("FormSample", [](Form&) {});
    EXPECT_THROW(f.Show(true), HeadlessError);
    EXPECT_THROW(ws.MsgBox("Sure?", mb::YesNo, "Q"), HeadlessError);
    ws.AnswerMessageBoxes(mb::No);
    EXPECT_EQ(ws.MsgBox("Sure?", mb::YesNo, "Q"), mb::No);
    ASSERT_EQ(ws.MessageBoxes().size(), 2u);
    EXPECT_EQ(ws.MessageBoxes()[1].Prompt, "Sure?");
    EXPECT_EQ(ws.MessageBoxes()[1].Flags, mb::YesNo);
}

TEST(Forms, ActivateFollowsTheProgramsOwnActiveForm) {
    HeadlessWindowSystem ws;
    FormSample main(ws);
    FormSample dialog(ws);
    main.Show();
    ws.OnModal("FormSample", [&](Form& form) {
        EXPECT_EQ(ws.ActiveForm(), &form);
        static_cast<FormSample&>(form).CommandAnswer[0].UserClick();
    });
    dialog.Show(true);
    EXPECT_EQ(ws.ActiveForm(), &main);
    EXPECT_EQ(main.Log, (std::vector<std::string>{"Load", "Activate", "Deactivate", "Activate"}));
    EXPECT_EQ(dialog.Log, (std::vector<std::string>{"Load", "Activate", "CommandAnswer.Click 0", "Deactivate"}));
    // Bringing the active form to the front again is no new activation.
    main.SetFocus();
    EXPECT_EQ(main.Log.back(), "Activate");
    EXPECT_EQ(main.Log.size(), 4u);
}

TEST(Forms, UnloadAsksQueryUnloadAndDropsRunTimeElements) {
    HeadlessWindowSystem ws;
    FormSample f(ws);
    f.Show();
    f.LabelRow.Load(1);
    f.LabelRow.Load(5);
    int cancel = 1;
    f.QueryUnload = [&](int& c, UnloadMode mode) {
        EXPECT_EQ(mode, UnloadMode::FormCode);
        c = cancel;
    };
    EXPECT_FALSE(Unload(f));
    EXPECT_TRUE(f.IsLoaded());
    cancel = 0;
    EXPECT_TRUE(Unload(f));
    EXPECT_FALSE(f.IsLoaded());
    EXPECT_FALSE(f.Visible());
    EXPECT_EQ(f.LabelRow.Count(), 1);
    EXPECT_EQ(f.LabelRow.UBound(), 0);
    f.Show();
    EXPECT_EQ(f.Loads, 2);
}

TEST(ControlArrays, NewElementsCopyTheFirstAndStartHidden) {
    HeadlessWindowSystem ws;
    FormSample f(ws);
    f.LabelRow[0].SetForeColor(RGB(1, 2, 3));
    f.LabelRow.Load(3);
    Label& r = f.LabelRow[3];
    EXPECT_FALSE(r.Visible());
    EXPECT_EQ(r.Index(), 3);
    EXPECT_EQ(r.Caption(), "row 0");
    EXPECT_EQ(r.ForeColor(), RGB(1, 2, 3));
    EXPECT_EQ(r.Width(), 2000);
    EXPECT_FALSE(f.LabelRow.Exists(2));
    EXPECT_EQ(f.LabelRow.UBound(), 3);
    EXPECT_THROW(f.LabelRow.Load(3), std::logic_error);
    EXPECT_THROW(f.LabelRow[2], std::out_of_range);
    r.UserMouseUp(kRightButton, 0, 10, 10);
    EXPECT_EQ(f.Log.back(), "LabelRow.MouseUp 3 2");
    f.LabelRow.Unload(3);
    EXPECT_EQ(f.LabelRow.Count(), 1);
    EXPECT_EQ(f.FindControl("LabelRow", 3), nullptr);
}

TEST(Timers, TickOnlyWhileEnabledAndLoadedWhenTheClockAdvances) {
    HeadlessWindowSystem ws;
    FormSample f(ws);
    f.TimerTick.SetEnabled(true);
    ws.AdvanceTime(1000);
    EXPECT_FALSE(f.Logged("Tick"));  // not loaded yet
    f.Show();
    f.Log.clear();
    ws.AdvanceTime(350);
    EXPECT_EQ(f.Log, (std::vector<std::string>(3, "Tick")));
    // A handler that stops its own timer ends the ticks at once.
    f.TimerTick.Tick = [&] {
        f.TimerTick.SetEnabled(false);
        f.Log.push_back("last");
    };
    ws.AdvanceTime(1000);
    EXPECT_EQ(f.Log.back(), "last");
    EXPECT_EQ(f.Log.size(), 4u);
    EXPECT_FALSE(ws.IsScheduled(f.TimerTick));
}

TEST(Metrics, FollowTheDocumentedFormulaAndScaleUnits) {
    HeadlessWindowSystem ws;
    Font courier{"Courier", 9.75};
    Font sans;  // 8.25 points: an em of 11 pixels
    EXPECT_EQ(ws.TextWidthPx(courier, "W"), ws.TextWidthPx(courier, "i"));
    EXPECT_EQ(ws.TextWidthPx(courier, "abcde"), 39);  // 5 x 0.6 x 13
    EXPECT_EQ(ws.TextWidthPx(sans, "Wi"), 13);        // (0.9 + 0.25) x 11 = 12.65
    EXPECT_EQ(ws.TextWidthPx(sans, "ab\r\nabcd"), 24);
    EXPECT_EQ(ws.TextHeightPx(sans, "ab\rcd"), 28);

    Form f(ws, "FormPx");
    f.SetBorderStyle(BorderStyle::None);
    f.Move(0, 0, 9600, 7200);
    f.SetScaleMode(ScaleMode::Pixels);
    EXPECT_EQ(f.ScaleWidth(), 640);
    EXPECT_EQ(f.ScaleHeight(), 480);
    Label l(f, "LabelAuto");
    l.SetAutoSize(true);
    l.SetCaption("abc");  // 3 x 0.55 x 11 = 18.15 -> 18 pixels, in the form's pixel scale
    EXPECT_EQ(l.Width(), 18);
    EXPECT_EQ(l.Height(), 14);
    EXPECT_DOUBLE_EQ(l.TwipsPerUnitX(), 15);
    ws.SetAvailableFonts({"Courier"});
    EXPECT_FALSE(ws.FontAvailable("Arial"));
}

TEST(Drawing, PrintAdvancesTheCurrentLineAndClsClears) {
    HeadlessWindowSystem ws;
    Form f(ws, "FormDraw");
    PictureBox p(f, "Picture1");
    p.SetScaleMode(ScaleMode::Pixels);
    p.Draw.CurrentX = 5;
    p.Draw.Print("one");
    p.Draw.Print("two");
    p.Draw.Line(0, 0, 10, 10, RGB(255, 0, 0), true, true);
    ASSERT_EQ(p.Draw.Ops().size(), 3u);
    EXPECT_EQ(p.Draw.Ops()[0].x1, 5);
    EXPECT_EQ(p.Draw.Ops()[1].x1, 0);
    EXPECT_EQ(p.Draw.Ops()[1].y1, 14);
    EXPECT_EQ(p.Draw.Ops()[2].kind, DrawOp::Kind::FilledBox);
    p.Draw.Cls();
    EXPECT_TRUE(p.Draw.Ops().empty());
    EXPECT_EQ(p.Draw.CurrentY, 0);
}

TEST(Events, DoEventsMayReenterHandlers) {
    HeadlessWindowSystem ws;
    FormSample f(ws);
    f.Show();
    bool cancelled = false;
    f.CommandAnswer[1].Click = [&] { cancelled = true; };
    ws.OnDoEvents([&] {
        if (ws.DoEventsCount() == 3) f.CommandAnswer[1].UserClick();
    });
    int steps = 0;
    while (!cancelled && steps < 100) {
        ++steps;
        ws.DoEvents();
    }
    EXPECT_EQ(steps, 3);
}

// What a handler defers runs once the outermost user action (or timer tick) is handled, or
// when the program lets events run; never in the middle of a handler, and once.
TEST(Events, DeferredCallsRunWhenThePassEnds) {
    HeadlessWindowSystem ws;
    FormSample f(ws);
    f.Show();
    std::vector<std::string> ran;
    f.CommandAnswer[0].Click = [&] {
        ws.Defer([&] { ran.push_back("outer"); });
        f.CheckOption.UserClick();  // a nested action does not end the pass
        ran.push_back("handler done");
    };
    f.CheckOption.Click = [&] { ws.Defer([&] { ran.push_back("nested"); }); };
    f.CommandAnswer[0].UserClick();
    EXPECT_EQ(ran, (std::vector<std::string>{"handler done", "outer", "nested"}));

    // A call deferred by a deferred call runs in the same pass.
    ran.clear();
    f.CommandAnswer[1].Click = [&] { ws.Defer([&] { ws.Defer([&] { ran.push_back("second"); }); }); };
    f.CommandAnswer[1].UserClick();
    EXPECT_EQ(ran, (std::vector<std::string>{"second"}));

    // Letting events run, a timer tick and a message box run what waits, before anything else.
    ran.clear();
    ws.Defer([&] { ran.push_back("at DoEvents"); });
    ws.OnDoEvents([&] { ran.push_back("events"); });
    ws.DoEvents();
    f.TimerTick.Tick = [&] { ws.Defer([&] { ran.push_back("after the tick"); }); };
    f.TimerTick.SetEnabled(true);
    ws.AdvanceTime(100);
    ws.Defer([&] { ran.push_back("before the box"); });
    ws.OnMessageBox([&](const MessageBoxRequest&) {
        ran.push_back("box");
        return mb::OK;
    });
    ws.MsgBox("?", mb::OKOnly, "");
    EXPECT_EQ(ran, (std::vector<std::string>{"at DoEvents", "events", "after the tick", "before the box", "box"}));

    // Keeping the windows drawn runs no handler of the program: what waits, waits.
    ran.clear();
    ws.OnDoEvents(nullptr);
    ws.Defer([&] { ran.push_back("later"); });
    ws.KeepDrawn();
    EXPECT_TRUE(ran.empty());
    ws.DoEvents();
    EXPECT_EQ(ran, (std::vector<std::string>{"later"}));
}

TEST(Mouse, ClipKeepsTheCursorInsideTheRectangle) {
    HeadlessWindowSystem ws;
    ws.ClipCursor(RectPx{10, 10, 100, 50});
    ws.SetCursorPos({500, 0});
    EXPECT_EQ(ws.CursorPos(), (PointPx{99, 10}));
    ws.ClipCursor(std::nullopt);
    ws.SetCursorPos({500, 0});
    EXPECT_EQ(ws.CursorPos(), (PointPx{500, 0}));
}

}  // namespace
}  // namespace zarvik::ui
