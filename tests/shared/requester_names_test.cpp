// Names of directory entries put into the requester's lower box with F1 and F2.
#include <gtest/gtest.h>

#include <string>

#include "requester_fixture.h"

namespace zarvik {
namespace {

using test::RequesterTest;

class NameInsertion : public RequesterTest {
protected:
    NameInsertion() {
        // Left: seven entries, 2 and 5 selected; right: four entries, 1 selected.
        Fill(0, 7, {2, 5}, "e");
        Fill(1, 4, {1}, "r");
    }
    void Fill(int side, int count, std::initializer_list<int> selected, const std::string& prefix) {
        SideState& s = app_.Sides[static_cast<size_t>(side)];
        s.DirEntries.resize(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            DirEntry& e = s.DirEntries[static_cast<size_t>(i)];
            e.Name = prefix + std::to_string(i) + " long";
            e.SetShortName(prefix + std::to_string(i) + "~1");
        }
        for (int i : selected) s.DirEntries[static_cast<size_t>(i)].Selected = -1;
        s.LastEntry = count - 1;
    }
    static void Key(FormMulti& f, int key, int shift = 0) { f.TextMulti.UserKey(key, shift); }
};

TEST_F(NameInsertion, F1CyclesThroughTheSelectionAndF2StartsOnTheOtherSide) {
    Ask(13, [this](FormMulti& f) {
        f.TextMulti.SetText("T");
        f.TextMulti.SetSelStart(1);
        Key(f, ui::vk::F1);
        EXPECT_EQ(f.TextMulti.Text(), "Te2 long");
        EXPECT_EQ(f.TextMulti.SelStart(), 8);
        Key(f, ui::vk::F1);
        EXPECT_EQ(f.TextMulti.Text(), "Te5 long");
        Key(f, ui::vk::F1);  // nothing after entry 5: unchanged
        EXPECT_EQ(f.TextMulti.Text(), "Te5 long");
        Key(f, ui::vk::F1);  // round again
        EXPECT_EQ(f.TextMulti.Text(), "Te2 long");
        // Typing ends the sequence; the next F1 continues after the last name, behind the new text.
        f.TextMulti.UserType("+");
        Key(f, ui::vk::F1);
        EXPECT_EQ(f.TextMulti.Text(), "Te2 long+e5 long");
        // Shift and Enter leave the sequence running.
        Key(f, ui::vk::Shift);
        Key(f, ui::vk::F(2));
        EXPECT_EQ(f.TextMulti.Text(), "Te2 long+r1 long");
        EXPECT_EQ(app_.ActiveSide, 0);
        f.TextMulti.UserKey(ui::vk::Return);
    });
    EXPECT_EQ(app_.RequestText, "Te2 long+r1 long");
}

TEST_F(NameInsertion, NamesGoInAtTheCaretShiftTakesEveryEntryAndShortNamesFollowTheOption) {
    app_.Opt.UseDOS83Names = 1;
    app_.ActiveSide = 1;
    Ask(13, [this](FormMulti& f) {
        f.TextMulti.SetText("ab");
        f.TextMulti.SetSelStart(1);
        Key(f, ui::vk::F(2), ui::kShiftMask);  // every entry of the left side, from the first
        EXPECT_EQ(f.TextMulti.Text(), "ae0~1b");
        EXPECT_EQ(f.TextMulti.SelStart(), 5);
        Key(f, ui::vk::F(2), ui::kShiftMask);
        EXPECT_EQ(f.TextMulti.Text(), "ae1~1b");
        Key(f, ui::vk::Back);  // ends the sequence: the inserted name is now part of the text
        EXPECT_EQ(f.TextMulti.Text(), "ae1~b");
        Key(f, ui::vk::F1);    // the active (right) side: its one selected entry
        EXPECT_EQ(f.TextMulti.Text(), "ae1~r1~1b");
        f.HideRequester();
    });
    EXPECT_EQ(app_.ActiveSide, 1);
}

TEST_F(NameInsertion, AnEmptyListingInsertsNothing) {
    app_.Sides[1].DirEntries.clear();
    app_.Sides[1].LastEntry = 0;
    Ask(13, [this](FormMulti& f) {
        f.TextMulti.SetText("x");
        Key(f, ui::vk::F(2));
        EXPECT_EQ(f.TextMulti.Text(), "x");
        f.HideRequester();
    });
}

}  // namespace
}  // namespace zarvik
