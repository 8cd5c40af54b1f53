// The bank as the button editor changes it: scroll range, rows, drops, the argument kept in
// line 0, font sizes, shortcut clashes and the command-line list.
#include <gtest/gtest.h>

#include <string>

#include "configedit/button_editing.h"
#include "shared/options.h"

namespace zarvik {
namespace {

// The loop fills the whole vector, including slot 0 and the slots past ButtonCount. Captions name
// layer and index, so a misplaced "R5" shows which record moved.
Options Bank(int columns, int rows, int count) {
    Options o;
    o.ButtonColumns = static_cast<int16_t>(columns);
    o.ButtonRows = static_cast<int16_t>(rows);
    o.ButtonCount = static_cast<int16_t>(count);
    ResizeBank(o);
    for (size_t b = 0; b < o.Buttons.size(); ++b) {
        o.Buttons[b][0].Caption = "L" + std::to_string(b);
        o.Buttons[b][1].Caption = "R" + std::to_string(b);
    }
    return o;
}

TEST(ButtonEditing, ScrollMaximumCountsAPartialLastRow) {
    struct Case {
        int columns, rows, count, max;
    } cases[] = {{6, 5, 96, 11}, {6, 5, 97, 12}, {6, 5, 30, 0}, {6, 5, 34, 1}, {20, 30, 600, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(EditorScrollMax(Bank(c.columns, c.rows, c.count)), c.max) << c.count;
}

TEST(ButtonEditing, RowsStopAtTheLimitsAndARemovedRowComesBack) {
    // A full row would make 20004, so the count stops at 20000. The vector holds the count, one
    // visible page and one slot more: 20000 + 30 + 1.
    Options o = Bank(6, 5, 19998);
    AddButtonRow(o);
    EXPECT_EQ(o.ButtonCount, 20000);
    EXPECT_EQ(o.Buttons.size(), 20031u);

    o = Bank(6, 5, 30);
    RemoveButtonRow(o);
    EXPECT_EQ(o.ButtonCount, 30);

    o = Bank(6, 5, 96);
    // At 96 the bank has 127 slots and at 90 it has 121, so button 94 drops out of the count but
    // not out of the vector. Its data survives, while slots 121 to 126 are made anew.
    o.Buttons[94][1].Lines[3] = "kept";
    RemoveButtonRow(o);
    EXPECT_EQ(o.ButtonCount, 90);
    AddButtonRow(o);
    EXPECT_EQ(o.Buttons[94][0].Caption, "L94");
    EXPECT_EQ(o.Buttons[94][1].Lines[3], "kept");
    EXPECT_EQ(o.Buttons[126][0], ButtonDef{});  // made by the resize: zero-filled
}

TEST(ButtonEditing, DropsInOneOrBothLayers) {
    struct Case {
        int16_t action;
        bool both;
        std::string s0, t0, s1, t1;  // captions after dropping 2 on 5 in layer 0
    } cases[] = {
        {kDropCopy, false, "L2", "L2", "R2", "R5"},
        {kDropMove, true, "", "L2", "", "R2"},
        {kDropSwap, false, "L5", "L2", "R2", "R5"},
        {kDropReplace, true, "L5", "L2", "R5", "R2"},
    };
    for (const Case& c : cases) {
        Options o = Bank(6, 5, 30);
        DropButton(o, c.action, 2, 5, 0, c.both);
        EXPECT_EQ(o.Buttons[2][0].Caption, c.s0) << c.action;
        EXPECT_EQ(o.Buttons[5][0].Caption, c.t0) << c.action;
        EXPECT_EQ(o.Buttons[2][1].Caption, c.s1) << c.action;
        EXPECT_EQ(o.Buttons[5][1].Caption, c.t1) << c.action;
        // An empty caption alone would not show that the command, lines and shortcut went too, so
        // the whole record is compared.
        if (c.action == kDropMove) {
            EXPECT_EQ(o.Buttons[2][1], EmptyButton());
        }
    }
    Options o = Bank(6, 5, 30);
    const Options before = o;
    // A move that copied and then cleared its source would wipe out button 4 here.
    DropButton(o, kDropMove, 4, 4, 0, true);
    EXPECT_EQ(o.Buttons, before.Buttons);
}

TEST(ButtonEditing, TheArgumentOfSomeCommandsTravelsWithTheCaption) {
    struct Case {
        int16_t code;
        std::string box, caption, line0;
    } cases[] = {
        {46, "Filter:*.txt", "Filter", "*.txt"},
        {78, "A:B:C", "A", "B:C"},
        {46, "Filter", "Filter", ""},
        {1, "Select:all", "Select:all", ""},
    };
    for (const Case& c : cases) {
        ButtonDef b;
        b.Command = c.code;
        b.Caption = c.box;
        SplitCaptionArgument(b);
        EXPECT_EQ(b.Caption, c.caption);
        EXPECT_EQ(b.Lines[0], c.line0);
        EXPECT_EQ(CaptionBoxText(b), c.box);
    }
}

TEST(ButtonEditing, FontSizesShownWholeAndStoredWithinLimits) {
    // Halves round to the even number: 12.5 gives 12 and 13.5 gives 14. Smaller sizes and text
    // that is no number end at 8.
    struct Case {
        const char* box;
        int16_t stored;
    } cases[] = {{"3", 8}, {"08", 8}, {"12.5", 12}, {"13.5", 14}, {"", 8}, {"big", 8}, {" 100", 100}};
    for (const Case& c : cases) EXPECT_EQ(StoredFontSize(c.box), c.stored) << c.box;
    EXPECT_EQ(SizeBoxText(8), "08");
    EXPECT_EQ(SizeBoxText(96), "96");
    EXPECT_EQ(SizeBoxText(100), "100");
    EXPECT_EQ(SizeBoxText(1234), "1234");
}

TEST(ButtonEditing, AShortcutClashClearsOtherButtonsOnly) {
    Options o = Bank(6, 5, 30);
    // Case and spaces are ignored in the comparison, so this matches "SHIFT F1".
    o.Buttons[9][1].Shortcut = "shift f 1";
    o.Buttons[5][1].Shortcut = "SHIFT F1";  // the button's own other layer keeps it
    o.Buttons[12][0].Shortcut = "F2";
    EXPECT_EQ(ClearShortcutClashes(o, 5, "SHIFT F1"), 1);
    EXPECT_EQ(o.Buttons[9][1].Shortcut, "");
    EXPECT_EQ(o.Buttons[5][1].Shortcut, "SHIFT F1");
    EXPECT_EQ(o.Buttons[12][0].Shortcut, "F2");
    // With spaces ignored, two blank shortcuts would be equal, so a blank one has to count as no
    // shortcut.
    o.Buttons[7][0].Shortcut = " ";
    EXPECT_EQ(ClearShortcutClashes(o, 5, "   "), 0);
    EXPECT_EQ(o.Buttons[7][0].Shortcut, " ");
}

TEST(ButtonEditing, LineInsertAndDelete) {
    ButtonLines lines;
    for (int i = 0; i < kButtonLines; ++i) lines[static_cast<size_t>(i)] = "l" + std::to_string(i);
    ButtonLines full = lines;
    EXPECT_FALSE(InsertLine(full, 0));  // line 50 would be lost
    EXPECT_EQ(full, lines);

    // Inserting needs an empty last line, because the lines from the insertion point on move down
    // by one.
    lines[kLastLine].clear();
    ASSERT_TRUE(InsertLine(lines, 3));
    EXPECT_EQ(lines[3], "");
    EXPECT_EQ(lines[4], "l3");
    EXPECT_EQ(lines[50], "l49");
    DeleteLine(lines, 3);
    EXPECT_EQ(lines[3], "l3");
    EXPECT_EQ(lines[49], "l49");
    EXPECT_EQ(lines[50], "");
    // Entry i sets bit i: entries 1 and 7 give 2 + 128.
    EXPECT_EQ(FlagWordOf({false, true, false, false, false, false, false, true}), 130);
}

}  // namespace
}  // namespace zarvik
