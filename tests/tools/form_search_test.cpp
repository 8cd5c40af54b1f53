// The byte-pattern window: the two fields kept in step while typing, what each button leaves
// for the search, the wildcard distance, and a token that is not a byte.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/app.h"
#include "mainwindow/form_main.h"
#include "shared/language.h"
#include "shared/requester_api.h"
#include "tools/form_search.h"
#include "tools/tools_provider.h"
#include "ui/headless.h"
#include "support/test_app.h"

namespace zarvik {
namespace {

// Drives the byte-pattern window without a screen and checks what each way of closing it leaves in
// the app state. A test hands its actions to User, which shows the window and runs them. The
// results are then read from the pattern array, its length, the request fields and the distance.
// Each test gets a new app and window, but several showings within one test share them, so field
// texts and the pattern carry over from one to the next.
class SearchWindow : public ::testing::Test {
protected:
    SearchWindow() {
        SetDefaultTexts(app);
        ws.AnswerMessageBoxes(ui::mb::OK);
    }
    // Shows the window as "*!Search" does; the user acts on it, then presses a button.
    void User(const std::function<void(FormSearch&)>& act) {
        // The handler has to be in place before the window is shown, because the actions run while
        // it is modal.
        ws.OnModal("FormSearch", [&](ui::Form& f) { act(static_cast<FormSearch&>(f)); });
        tools.ShowSearchForm();
    }
    // The pattern is filled from index 1 and its length is one more than the number of bytes: "41
    // 42 2A" gives length 4 and bytes at 1 to 3. Lengths 0 and 1 both read as empty here, so tests
    // that care check the length itself.
    std::vector<int> Values() const {
        std::vector<int> v;
        for (int i = 1; i < app.SearchPatternLength; ++i) v.push_back(app.SearchPattern[static_cast<size_t>(i)]);
        return v;
    }

    ui::HeadlessWindowSystem ws;
    test::TestApp app{ws};
    ToolsProvider& tools = static_cast<ToolsProvider&>(*app.Tools);
    FormSearch& form = tools.Search();
};

TEST_F(SearchWindow, TheHexButtonTakesTheHexField) {
    // "Ignore Case" counts 1 and wildcards 2 in the flags, so both give 3. Digits without blanks
    // are split in pairs from the left, and a single one left over is a byte of its own: "ABC"
    // becomes AB and 0C.
    const struct {
        const char* Typed;
        bool IgnoreCase, Wildcards;
        int64_t Flags;
        std::vector<int> Values;
    } cases[] = {
        {"41 42 2A", false, true, 2, {65, 66, 42}},
        {"41 42 2A", true, true, 3, {65, 66, 42}},
        {"41 42 2A", true, false, 1, {65, 66, 42}},
        {"414243", false, false, 0, {65, 66, 67}},
        {"ABC", false, false, 0, {0xAB, 0x0C}},
        {"  0a   ff ", false, false, 0, {10, 255}},
        {"", false, false, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed);
        User([&](FormSearch& f) {
            f.TextSearch[0].SetText(c.Typed);
            f.CheckSearch[0].SetValue(c.IgnoreCase ? 1 : 0);
            f.CheckSearch[1].SetValue(c.Wildcards ? 1 : 0);
            f.CommandSearchHex.UserClick();
        });
        EXPECT_EQ(app.RequestResult, c.Flags);
        EXPECT_EQ(Values(), c.Values);
        EXPECT_EQ(app.SearchPatternLength, static_cast<int16_t>(c.Values.size() + 1));
    }
}

TEST_F(SearchWindow, TheTextButtonTakesTheTextField) {
    // With "UniCode" a zero stands between the characters but not after the last one, so "AB"
    // gives three bytes. Without it each character is one byte: the euro sign becomes 0x80, and a
    // sign with no such byte becomes a question mark.
    const struct {
        const char* Typed;
        bool UniCode;
        std::vector<int> Values;
        const char* Hex;
    } cases[] = {
        {"AB", false, {65, 66}, "41 42"},
        {"AB", true, {65, 0, 66}, "41 00 42"},
        {"\xC3\xA9\xE2\x82\xAC\xE4\xB8\xAD", false, {0xE9, 0x80, '?'}, "E9 80 3F"},  // e acute, euro, a CJK sign
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed);
        User([&](FormSearch& f) {
            f.CheckUniCode.SetValue(c.UniCode ? 1 : 0);
            // The text of the previous case is still in the field, and typing would add to it.
            f.TextSearch[1].SetText("");
            f.TextSearch[1].UserType(c.Typed);
            f.TextSearch[1].UserKey(ui::vk::End);  // the keys of the last characters have no key code here
            EXPECT_EQ(f.TextSearch[0].Text(), c.Hex);
            f.CommandSearchAscii.UserClick();
        });
        EXPECT_EQ(app.RequestResult, 4 + 1);  // a text search, and "Ignore Case" is ticked at start
        EXPECT_EQ(Values(), c.Values);
    }
    // An empty field gives no pattern; with "UniCode" its length is 0.
    User([&](FormSearch& f) {
        f.CheckUniCode.SetValue(1);
        f.TextSearch[1].SetText("");
        f.CommandSearchAscii.UserClick();
    });
    EXPECT_EQ(app.SearchPatternLength, 0);
}

// The pairs at i = 0 to 97 are 11, the 99th is 22 and the rest are 33. Finding 22 at index 99
// shows that the cut falls right after the 99th pair.
TEST_F(SearchWindow, ThePatternHoldsAtMost100TextOr99HexBytes) {
    User([&](FormSearch& f) {
        // Each x must count as one byte for the limit of 100 to show as length 101.
        f.CheckUniCode.SetValue(0);
        f.TextSearch[1].SetText(std::string(120, 'x'));
        f.CommandSearchAscii.UserClick();
    });
    EXPECT_EQ(app.SearchPatternLength, 101);
    std::string pairs;
    for (int i = 0; i < 120; ++i) pairs += (i < 98 ? "11 " : i == 98 ? "22 " : "33 ");
    User([&](FormSearch& f) {
        f.TextSearch[0].SetText(pairs);
        f.CommandSearchHex.UserClick();
    });
    EXPECT_EQ(app.SearchPatternLength, 100);
    EXPECT_EQ(app.SearchPattern[99], 0x22);
}

TEST_F(SearchWindow, ASpaceWritesThePairsOutSeparated) {
    User([&](FormSearch& f) {
        f.TextSearch[0].SetText("");
        f.TextSearch[0].UserType("414 ");
        // The space closes the pair 41 and gives the lone 4 a leading zero.
        EXPECT_EQ(f.TextSearch[0].Text(), "41 04 ");
        f.TextSearch[0].UserType("2a");
        EXPECT_EQ(f.TextSearch[0].Text(), "41 04 2a");
        f.CommandSearchCancel.UserClick();
    });
    // The two bytes closed by the space remain in the pattern after Cancel; the 2a, with no space
    // after it, is not among them.
    EXPECT_EQ(Values(), (std::vector<int>{0x41, 0x04}));
}

// A token that is no byte is left out of the pattern and marks the field; Hex does not search
// for what is left, the window stays until the field is mended.
TEST_F(SearchWindow, ATokenThatIsNoByteMarksTheField) {
    bool stayed = false;
    ui::Color marked = 0;
    User([&](FormSearch& f) {
        f.TextSearch[0].SetText("");
        f.TextSearch[0].UserType("41 4G ");
        EXPECT_EQ(f.TextSearch[0].Text(), "41 4G ") << "the typed text stays to be mended";
        marked = f.TextSearch[0].BackColor();
        f.CommandSearchHex.UserClick();
        // Read between the two clicks, since the second one, on the mended text, closes the
        // window.
        stayed = f.Visible();
        f.TextSearch[0].SetText("41 47");
        f.CommandSearchHex.UserClick();
    });
    EXPECT_NE(marked, ui::kSysWindow);
    EXPECT_TRUE(stayed);
    // The mended text also takes the mark off the field.
    EXPECT_EQ(form.TextSearch[0].BackColor(), ui::kSysWindow);
    EXPECT_EQ(Values(), (std::vector<int>{0x41, 0x47}));
}

TEST_F(SearchWindow, TheDistanceIsHeldWithinItsRange) {
    // The range is 1 to 500. Text without a leading number ends at 1, and " 12abc" counts as 12.
    // 70000 is more than an int16_t can hold and still has to end at 500.
    const struct {
        const char* Typed;
        int16_t Distance;
    } cases[] = {{"0", 1}, {"-5", 1}, {"letters", 1}, {"900", 500}, {"70000", 500}, {"37", 37}, {" 12abc", 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed);
        std::string shown;
        User([&](FormSearch& f) {
            f.TextMaxDistance.SetText(c.Typed);
            f.TextSearch[0].SetText("41");
            f.CommandSearchHex.UserClick();
            shown = f.TextMaxDistance.Text();
        });
        EXPECT_EQ(app.SearchMaxDistance, c.Distance);
        // The field is rewritten with the value in force, after a leading blank: "900" turns into
        // " 500".
        EXPECT_EQ(shown, " " + std::to_string(c.Distance));
    }
}

// Every control lies whole inside the window's frame.
TEST_F(SearchWindow, TheButtonsAreSeenWhole) {
    for (const ui::Control* c : std::initializer_list<const ui::Control*>{
             &form.CommandSearchAscii, &form.CommandSearchHex, &form.CommandSearchCancel, &form.TextSearch[1],
             &form.TextMaxDistance}) {
        SCOPED_TRACE(c->Name());
        EXPECT_LE(c->Top() + c->Height(), form.ScaleHeight());
        EXPECT_LE(c->Left() + c->Width(), form.ScaleWidth());
    }
}

TEST_F(SearchWindow, CancelLeavesThePatternAndTheFlags) {
    User([&](FormSearch& f) {
        f.TextSearch[0].SetText("41 42");
        f.CommandSearchHex.UserClick();
    });
    const int64_t flags = app.RequestResult;
    User([&](FormSearch& f) {
        EXPECT_EQ(f.Caption(), "Search");
        EXPECT_EQ(f.TextMaxDistance.Text(), " 100");
        EXPECT_EQ(f.TextSearch[0].ToolTipText(), "Hex Bytes to search for");
        EXPECT_EQ(f.TextSearch[0].Text(), "41 42") << "the fields keep what was typed";
        // Were this tick accepted, the flags would change by 2, so the unchanged flags below show
        // that Escape discards it.
        f.CheckSearch[1].SetValue(1);
        f.TextSearch[0].UserKey(ui::vk::Escape);
    });
    EXPECT_EQ(app.RequestText, "cancel");
    EXPECT_EQ(app.RequestResult, flags);
    EXPECT_EQ(Values(), (std::vector<int>{0x41, 0x42}));
}

}  // namespace
}  // namespace zarvik
