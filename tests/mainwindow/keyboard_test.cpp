/*
 * Sends key presses to a two-sided file listing and checks what they move, select, open or pass
 * on. A test fills a side with entries, sets the top line and cursor row with Place, then calls
 * Key, which returns the key code that is left, 0 when the key was swallowed. Keys that go on to
 * the hotkeys are collected in hotkeys as (shift, key code) pairs, where shift adds up 1 for
 * Shift, 2 for Ctrl and 4 for Alt. Tests of timed behaviour move the clock by adding to now.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "mainwindow/row_input_fixture.h"

namespace zarvik {
namespace {

using test::RowInputFixture;

class Keyboard : public RowInputFixture {};

// The returned key and the hotkey call are expected separately because neither follows from the
// other: Page Down is handled here yet keeps its code and is no hotkey, while Home is offered to
// the hotkeys first and still comes back as 0.
struct KeyCase {
    const char* what;
    int entries, top, row;  // listing and start position (5 visible rows)
    int keyCode, shift;
    int wantTop, wantRow, wantKey;
    bool wantHotkey;
};

TEST_F(Keyboard, CursorPagingAndRoutingTable) {
    // With 20 entries and 5 rows the largest top line is 15. Page Down moves the top by 4 and Page
    // Up by 5, but only once the cursor is already on the edge row: 0 becomes 4, 12 becomes 7.
    // Steps past the range are cut off, so 12 + 4 ends at 15 and 4 - 5 at 0.
    const KeyCase cases[] = {
        {"down inside the window", 20, 0, 2, key::Down, 0, 0, 3, 0, false},
        {"down on the last visible row scrolls", 20, 0, 4, key::Down, 0, 1, 4, 0, false},
        {"down at the scroll maximum stays", 20, 15, 4, key::Down, 0, 15, 4, 0, false},
        {"down on the last entry of a short listing", 3, 0, 2, key::Down, 0, 0, 2, 0, false},
        {"up at the top of the listing", 20, 0, 0, key::Up, 0, 0, 0, 0, false},
        {"up on the first row scrolls back", 20, 5, 0, key::Up, 0, 4, 0, 0, false},
        {"up inside the window", 20, 5, 3, key::Up, 0, 5, 2, 0, false},
        {"page down to the last visible row", 20, 0, 1, key::PageDown, 0, 0, 4, key::PageDown, false},
        {"page down from the last row pages", 20, 0, 4, key::PageDown, 0, 4, 4, key::PageDown, false},
        {"page down near the end goes to the maximum", 20, 12, 4, key::PageDown, 0, 15, 4, key::PageDown, false},
        {"page down in a short listing stops on the last entry", 3, 0, 0, key::PageDown, 0, 0, 2, key::PageDown, false},
        {"page down with Ctrl pages too", 20, 0, 0, key::PageDown, 2, 0, 4, key::PageDown, false},
        {"page up to the first visible row", 20, 6, 3, key::PageUp, 0, 6, 0, key::PageUp, false},
        {"page up from the first row pages", 20, 12, 0, key::PageUp, 0, 7, 0, key::PageUp, false},
        {"page up near the top goes to 0", 20, 4, 0, key::PageUp, 0, 0, 0, key::PageUp, false},
        {"Home reaches the hotkeys, then swallowed", 20, 3, 2, key::Home, 0, 3, 2, 0, true},
        {"End reaches the hotkeys, then swallowed", 20, 3, 2, key::End, 0, 3, 2, 0, true},
        {"Ctrl+Down only reaches the hotkeys", 20, 0, 2, key::Down, 2, 0, 2, 0, true},
        {"Shift+Up only reaches the hotkeys", 20, 5, 2, key::Up, 1, 5, 2, 0, true},
        {"Ctrl+C is a hotkey and keeps its code", 20, 0, 0, 'C', 2, 0, 0, 'C', true},
        {"Alt+X finds no entry and is a hotkey", 20, 0, 0, 'X', 4, 0, 0, 'X', true},
        {"Shift+Ctrl+F finds nothing", 20, 0, 0, 'F', 3, 0, 0, 'F', true},
        {"F5 is a hotkey", 20, 0, 0, 116, 0, 0, 0, 116, true},
        {"Left scrolls sideways and reaches the hotkeys", 20, 0, 0, key::Left, 0, 0, 0, 0, true},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        FillCount(0, c.entries);
        Place(0, c.top, c.row);
        // The cases share one fixture, so calls recorded by the case before would spoil the count
        // below.
        hotkeys.clear();
        EXPECT_EQ(Key(c.keyCode, c.shift), c.wantKey);
        EXPECT_EQ(app.Sides[0].TopLine, c.wantTop);
        // The scroll bar has to follow the top line, or the next scroll event would start from a
        // stale place.
        EXPECT_EQ(form.VerticalScroll[0].Value(), c.wantTop);
        EXPECT_EQ(app.Sides[0].CursorRow, c.wantRow);
        // A fatal check, because hotkeys[0] is read next and must not be touched when the list is
        // empty.
        ASSERT_EQ(hotkeys.size(), c.wantHotkey ? 1u : 0u);
        if (c.wantHotkey) {
            EXPECT_EQ(hotkeys[0], std::make_pair(c.shift, c.keyCode));
        }
    }
}

TEST_F(Keyboard, HandledKeysRedrawTheCursorFrameOnTheNewRow) {
    FillCount(0, 20);
    Place(0, 0, 1);
    Key(key::Down);
    // The frame is the border style of the row: the old row has to lose it as the new one gains
    // it, otherwise two rows would look current.
    EXPECT_EQ(Row(0, 1).BorderStyle(), 0);
    EXPECT_EQ(Row(0, 2).BorderStyle(), 1);
    // A key that does nothing of its own here leaves the frame where it was: the next Space
    // acts on the row the user sees.
    const std::pair<int, int> others[] = {{key::Home, 0}, {key::End, 0}, {45, 0}, {116, 0}, {key::Left, 0},
                                          {16, 1},        {key::Up, 1},  {'C', 2}};
    // The keys run one after another without placing the cursor again, so a key that moved the
    // frame would also fail the cases after it.
    for (const auto& [keyCode, shift] : others) {
        SCOPED_TRACE(keyCode);
        Key(keyCode, shift);
        EXPECT_EQ(Row(0, 2).BorderStyle(), 1);
        EXPECT_EQ(app.Sides[0].CursorRow, 2);
    }
}

TEST_F(Keyboard, HorizontalScrollByThreeWithinTheRange) {
    FillCount(0, 3);
    form.HorizontalScroll[0].SetMax(10);
    form.HorizontalScroll[0].SetValue(2);
    // A step is 3 and the result is held between 0 and the maximum: 2 - 3 gives 0, two steps right
    // give 6, and two more would give 12 but stop at 10.
    Key(key::Left);
    EXPECT_EQ(form.HorizontalScroll[0].Value(), 0);
    Key(key::Right);
    Key(key::Right);
    EXPECT_EQ(form.HorizontalScroll[0].Value(), 6);
    Key(key::Right);
    Key(key::Right);
    EXPECT_EQ(form.HorizontalScroll[0].Value(), 10);
}

TEST_F(Keyboard, SpaceTogglesTheCursorEntryAndMovesDown) {
    FillCount(0, 4);
    Place(0, 0, 0);
    EXPECT_EQ(Key(key::Space), 0);
    // The first Space moved the cursor to entry 1, so the second one selects that entry without a
    // Down in between.
    Key(key::Space);
    EXPECT_EQ(SelectedEntries(0), (std::vector<int>{0, 1}));
    EXPECT_EQ(app.Sides[0].CursorRow, 2);
    Place(0, 0, 1);
    // Entry 1 is already selected, so this Space takes it out again and leaves only entry 0.
    Key(key::Space);
    EXPECT_EQ(SelectedEntries(0), (std::vector<int>{0}));
    // On the last entry Space toggles and the cursor stays.
    Place(0, 0, 3);
    Key(key::Space);
    EXPECT_TRUE(Selected(0, 3));
    EXPECT_EQ(app.Sides[0].CursorRow, 3);
    EXPECT_TRUE(hotkeys.empty());
}

TEST_F(Keyboard, ShiftSpaceSelectsFromTheAnchorWhenAllowed) {
    app.Opt.UseShiftForMultiSelect = 1;
    FillCount(0, 10);
    Place(0, 0, 1);
    Key(key::Space);  // anchor on entry 1, cursor to row 2
    Key(key::Down);
    Key(key::Down);   // cursor on row 4
    // Pressing Shift alone has to be noted in ShiftHeld before Space arrives.
    Key(key::Shift, 1);
    EXPECT_EQ(app.ShiftHeld, 1);
    EXPECT_EQ(Key(key::Space, 1), 0);
    // The range runs from the anchor to the cursor with both ends included. Entry 1 was selected
    // by the first Space and must stay so, not be toggled off.
    EXPECT_EQ(SelectedEntries(0), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(app.Sides[0].CursorRow, 4) << "with Shift the cursor stays";
    // The anchor is used up by the range: -1 means that none is set, so a later Shift+Space cannot
    // reuse the old start.
    EXPECT_EQ(app.Input.SelectAnchor[0], -1);
    EXPECT_EQ(app.ShiftHeld, 0);
    // Shift alone and Shift+Space (as Shift+Down) went on to the hotkeys.
    EXPECT_EQ(hotkeys, (std::vector<std::pair<int, int>>{{1, key::Shift}, {1, key::Down}}));
    // The release comes after Shift+Space has already cleared the flag and must leave it at 0.
    MainFormKeyUp(app, key::Shift, 0);
    EXPECT_EQ(app.ShiftHeld, 0);
}

TEST_F(Keyboard, ShiftSpaceWithoutTheOptionIsOnlyAHotkey) {
    FillCount(0, 10);
    Place(0, 0, 1);
    // Here the option keeps its default, so the key comes back with its code, selects nothing and
    // is reported as Space, not as Down as in the test above.
    EXPECT_EQ(Key(key::Space, 1), key::Space);
    EXPECT_TRUE(SelectedEntries(0).empty());
    EXPECT_EQ(hotkeys, (std::vector<std::pair<int, int>>{{1, key::Space}}));
}

TEST_F(Keyboard, UnlockedPathBoxLeavesKeysToTheTextExceptPaging) {
    FillCount(0, 20);
    Place(0, 0, 1);
    // An unlocked box is being edited, so letters, Space, Enter and the cursor keys belong to its
    // text and come back unchanged.
    form.TextCurDir[0].SetLocked(false);
    // The casts give the braced list a single element type, which the loop needs to deduce it.
    for (int k : {int(key::Down), int(key::Space), int(key::Enter), int('F'), int(key::Home)})
        EXPECT_EQ(Key(k), k);
    EXPECT_EQ(app.Sides[0].CursorRow, 1);
    EXPECT_TRUE(SelectedEntries(0).empty());
    EXPECT_TRUE(hotkeys.empty());
    Key(key::PageDown);
    EXPECT_EQ(app.Sides[0].CursorRow, 4);
}

TEST_F(Keyboard, TypeAheadFindsFilesOrDirectoriesAndTimesOut) {
    // The slash marks bin as a directory at entry 0, so the files start at 1. With 11 entries in 5
    // rows the largest top line is 6.
    FillNames(0, {"bin/", "alpha", "beta", "bravo", "charlie", "delta", "echo", "foxtrot", "golf", "hotel", "zulu"});
    Place(0, 0, 0);
    EXPECT_EQ(Key('B'), 0);
    // A hit is scrolled to the top row where the range allows it: beta is entry 2, and bin at
    // entry 0 is passed over.
    EXPECT_EQ(app.Sides[0].TopLine, 2) << "files only without Shift";
    // A gap of 0.4 still extends the text, so B and R together find bravo at entry 3. The gap of
    // 1.5 further down is long enough to drop it.
    now += 0.4;
    Key('R');
    EXPECT_EQ(app.Input.TypeAheadText, "BR");
    EXPECT_EQ(app.Sides[0].TopLine, 3);
    now += 1.5;
    Key('C');
    EXPECT_EQ(app.Input.TypeAheadText, "C") << "a pause starts the text anew";
    EXPECT_EQ(app.Sides[0].TopLine, 4);
    now += 2;
    Key('B', 1);
    EXPECT_EQ(app.Sides[0].TopLine, 0) << "Shift finds directories only";
    now += 2;
    // Past the last full top line the window shows the last page with the cursor on the hit.
    Key('Z');
    EXPECT_EQ(app.Sides[0].TopLine, 6);
    EXPECT_EQ(app.Sides[0].CursorRow, 4);
    EXPECT_EQ(Row(0, 4).BorderStyle(), 1);
    EXPECT_TRUE(hotkeys.empty());
}

TEST_F(Keyboard, TypeAheadInTheNetworkListFindsComputerNames) {
    // The leading backslashes must be skipped in the search, or no letter could match a computer
    // name.
    FillNames(0, {"\\\\ALPHA", "\\\\BRAVO", "\\\\CHARLIE"});
    app.Sides[0].DirType = kDirTypeNetworkList;
    Place(0, 0, 0);
    EXPECT_EQ(Key('B'), 0);
    // Top line plus cursor row is the entry index, so the check holds whether the hit was reached
    // by scrolling or by moving the cursor.
    EXPECT_EQ(app.Sides[0].TopLine + app.Sides[0].CursorRow, 1);
    now += 2;
    Key('C');
    EXPECT_EQ(app.Sides[0].TopLine + app.Sides[0].CursorRow, 2);
}

TEST_F(Keyboard, TypeAheadWithoutHitOrBackspaceReachesTheHotkeys) {
    FillNames(0, {"alpha", "beta"});
    Place(0, 0, 0);
    EXPECT_EQ(Key('Z'), 'Z');
    now += 0.2;
    EXPECT_EQ(Key(key::Period), key::Period);
    // A failed search keeps its text, so the period is added to the Z. One Backspace then empties
    // the whole text, not just its last character.
    EXPECT_EQ(app.Input.TypeAheadText, "Z.");
    EXPECT_EQ(Key(key::Backspace), key::Backspace);
    EXPECT_EQ(app.Input.TypeAheadText, "");
    EXPECT_EQ(hotkeys, (std::vector<std::pair<int, int>>{{0, 'Z'}, {0, key::Period}, {0, key::Backspace}}));
    // With the option off letters are hotkeys at once.
    app.Opt.FollowKeypress = 0;
    now += 2;
    // beta would be a hit, so getting the code back shows that the option is asked before the
    // search.
    EXPECT_EQ(Key('B'), 'B');
    EXPECT_EQ(app.Sides[0].TopLine, 0);
}

TEST_F(Keyboard, EnterOpensTheCursorEntryOnlyWithTheFrameShown) {
    UseDataDrive("file.txt");
    // Row 1 holds the file and row 0 the directory sub: the file is handed to the opener, while
    // the directory is read into the same side.
    Place(0, 0, 1);
    EXPECT_EQ(Key(key::Enter), key::Enter);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], std::make_pair(1, 0));

    Place(0, 0, 0);
    Key(key::Enter);
    EXPECT_EQ(app.Sides[0].CurrentPath, "T:\\data\\sub");
    EXPECT_EQ(app.Sides[0].DirEntries[0].Name, "inner.txt");
    EXPECT_EQ(app.Input.RowMouseButton, ui::kLeftButton);
    bool stored = false;
    // The whole ring is searched, so the test does not depend on which slot the old listing went
    // to.
    for (const DirBuffer& b : app.DirBuffers[0]) stored = stored || b.Path == "T:\\data";
    EXPECT_TRUE(stored) << "the listing left behind is kept in the ring";

    // An empty side shows no frame: Enter does nothing and is no hotkey.
    FillNames(1, {});
    Place(1, 0, 0);
    Key(key::Enter);
    // The count is still 1 from the file opened at the start.
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_TRUE(hotkeys.empty());
}

TEST_F(Keyboard, AltFunctionKeysReadTheChosenDriveIntoThatSide) {
    disk.write("r/one.txt", "1");
    // Maps T: to the temporary directory, so the drive paths below lead to files made by this
    // test.
    platform::SetDriveMap("C=/;T=" + disk.str());
    FillCount(0, 3);
    FillCount(1, 3);
    app.ActiveSide = 0;
    int32_t shownX = 0;
    int shownSide = -1;
    std::string answer = "T:\\r";
    // The lambda holds answer by reference, so assigning to it later changes what the next popup
    // returns without installing a new script.
    test::Install<test::ScriptedDriveTable>(app.DriveTable, app).On.ShowDrivePopup = [&](int32_t x, int32_t y) {
        shownX = x;
        EXPECT_EQ(y, static_cast<int32_t>(form.Top() + std::floor(form.Height() / 4)));
        shownSide = app.ActiveSide;
        app.RequestText = answer;
    };
    EXPECT_EQ(Key(key::F2, 4), key::F2);
    // The side is switched before the popup opens and put back to 0 afterwards: Alt+F2 fills side
    // 1 although side 0 was active.
    EXPECT_EQ(shownSide, 1);
    EXPECT_EQ(shownX, static_cast<int32_t>(form.Left() + std::floor(form.Width() / 4) + std::floor(form.Width() / 2)));
    EXPECT_EQ(app.Sides[1].CurrentPath, "T:\\r");
    EXPECT_EQ(app.Sides[1].DirEntries[0].Name, "one.txt");
    EXPECT_EQ(app.ActiveSide, 0);
    EXPECT_DOUBLE_EQ(app.Input.LastRowClickTime, now);

    // Dismissed, or a path that cannot be reached: nothing changes.
    for (std::string a : {std::string(), std::string("T:\\missing")}) {
        answer = a;
        Key(key::F1, 4);
        EXPECT_EQ(app.Sides[0].CurrentPath, "C:\\data");
    }
    // This answer is a menu text instead of a path, so it must open the buffer list and not be
    // read as a directory.
    answer = app.Language.Text(82);
    Key(key::F1, 4);
    EXPECT_EQ(app.BufferListShown, kTrue);
    EXPECT_TRUE(hotkeys.empty());
}

TEST_F(Keyboard, ShiftEscCancelsAndEscClosesTheOutputList) {
    FillCount(0, 3);
    int closed = 0;
    // The static_cast is unchecked and relies on the fixture having installed the scripted
    // controls.
    static_cast<test::ScriptedMainControls&>(*app.MainControls).On.CloseOutputList = [&] { ++closed; };
    Key(key::Esc);
    // The list is not visible yet, so Esc has nothing to close, though it still goes on to the
    // hotkeys.
    EXPECT_EQ(closed, 0);
    form.List.SetVisible(true);
    Key(key::Esc, 1);
    EXPECT_EQ(app.UserAbort, kTrue);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(hotkeys, (std::vector<std::pair<int, int>>{{0, key::Esc}, {1, key::Esc}}));
}

TEST_F(Keyboard, GameAndEmbeddedRequesterTakeTheKeys) {
    FillCount(0, 10);
    Place(0, 0, 0);
    std::vector<int> gameKeys;
    int toggles = 0;
    auto& tools = test::Install<test::ScriptedTools>(app.Tools, app);
    tools.On.TetrisKey = [&](int k) { gameKeys.push_back(k); };
    tools.On.ToggleTetris = [&] { ++toggles; };
    app.TetrisRunning = kTrue;
    Key(key::Down);
    Key(key::Esc, 1);
    // The game is asked before the listing and the abort handling: it gets both keys, and
    // Shift+Esc also toggles it without setting UserAbort.
    EXPECT_EQ(gameKeys, (std::vector<int>{key::Down, key::Esc}));
    EXPECT_EQ(toggles, 1);
    EXPECT_EQ(app.UserAbort, kFalse);
    app.TetrisRunning = kFalse;
    app.RequesterHasFocus = -1;
    Key(key::Down);
    // The row is still 0 after two Downs, one taken by the game and one held back by the
    // requester's focus.
    EXPECT_EQ(app.Sides[0].CursorRow, 0);
    EXPECT_TRUE(hotkeys.empty());
}

}  // namespace
}  // namespace zarvik
