// The standard requester: the layout of every request type and the answers it gives.
#include "shared/form_multi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "requester_fixture.h"
#include "shared/requester_api.h"
#include "shared/strings.h"
#include "support/test_app.h"

namespace zarvik {
namespace {

using test::RequesterTest;

// One request type as the user sees it. Description: "{n}" stands for language entry n,
// "\r" for a line break. Caret: 'a' all selected, 'e' at the end, 's' at the start, 'k'
// kept where it was (at 1). Focus: "L" lower box, "U" upper box, else a button's caption.
struct Row {
    int16_t type;
    // Order matters here: the lower box is named before the upper one, as Look builds the string.
    const char* boxes;
    // Captions of the visible buttons from left to right, without their access key marks.
    const char* buttons;
    const char* caption;
    const char* description;
    // For a row without "L" the box is hidden and must still hold the "old" put there before the
    // request.
    const char* lower;
    char caret;
    const char* upper;  // nullptr: the upper box is hidden
    const char* focus;
    // Read only for rows with an OK button: whether OK on an empty lower box answers Cancel
    // instead of OK.
    bool emptyCancels;
};

// A positive error number has a blank where the minus sign would stand, hence the two spaces
// before 5.
const char* const kErrLine = "Error  5: Access denied";

// Built with RequestText "X.txt", RequestText2 "Y", the error 5 "Access denied", a find
// at 255, and the boxes holding "old" (caret at 1) and "older" before, which a request that
// keeps its own last texts, asked here for the first time, does not show.
const Row kRows[] = {
    {1, "L", "OK Cancel", "Make Directory", "{238}", "", 'a', nullptr, "L", true},
    {2, "", "OK All Cancel", "An Error occured", "ERR\rX.txt\r{241}", "old", 'k', nullptr, "OK", false},
    {3, "", "All None Cancel Yes No", "An Error occured", "{243}X.txt\r{244}", "old", 'k', nullptr, "All", false},
    {4, "", "Yes No", "An Error occured", "ERR\r{245}", "old", 'k', nullptr, "Yes", false},
    {5, "LU", "OK Cancel", "Rename", "{246}", "X.txt", 'e', "Y", "L", true},
    {6, "LU", "OK Cancel", "Clone", "{248}", "X.txt", 's', "X.txt", "L", true},
    {7, "", "Cancel Yes No", "Request", "{250}", "old", 'k', nullptr, "Cancel", false},
    {8, "L", "OK Cancel", "Request", "{252}", "", 's', nullptr, "L", true},
    {9, "L", "OK Cancel", "New Archive", "{253}", "X.txt", 'a', nullptr, "L", true},
    {10, "L", "OK Cancel", "Execute command", "{255}", "", 's', nullptr, "L", false},
    {11, "L", "OK Cancel", "Batch request", "X.txt", "", 's', nullptr, "L", false},
    {12, "LU", "OK All Cancel", "New Name", "{258}", "X.txt", 'e', "X.txt", "L", true},
    {13, "L", "OK Cancel", "Hunt Pattern", "{260}", "", 'a', nullptr, "L", true},
    {14, "", "OK All Cancel", "Bytes found", "{262}X.txt\r{263} 255 ($FF)\r{264}", "old", 'k', nullptr, "OK", false},
    {15, "L", "OK Cancel", "Join", "{266}", "", 's', nullptr, "L", true},
    {16, "L", "OK Cancel", "Relabel Volume", "{268}X.txt", "X.txt", 's', nullptr, "L", true},
    {17, "LU", "OK Cancel", "Split", "{270}", "", 's', "", "U", true},
    {18, "L", "OK Cancel", "Filter", "{272}", "X.txt", 's', nullptr, "L", false},
    {19, "", "OK All Cancel", "An Error occured", "ERR\rX.txt\r{241}", "old", 'k', nullptr, "OK", false},
    {20, "L", "OK All Cancel", "Set Date and Time", "{274}", "X.txt", 's', nullptr, "L", true},
    {21, "L", "OK All Cancel No", "File exists", "{276}\r{277}\r{244}", "X.txt", 's', nullptr, "L", true},
    {22, "", "All None Cancel Yes No", "Directory ", "{85}X.txt{86}", "old", 'k', nullptr, "All", false},
    {23, "", "All None Yes No", "Read-Only-File encountered", "{435}\rX.txt\r{437}", "old", 'k', nullptr, "All", false},
    {24, "", "OK All Cancel Yes", "An Error occured", "ERR\rX.txt\r{241}\r{440}", "old", 'k', nullptr, "OK", false},
    {25, "L", "OK Cancel", "Pattern selection", "{64}", "X.txt", 'a', nullptr, "L", false},
    {26, "L", "OK Cancel", "Enter Commandline", "{447}", "", 'a', nullptr, "L", false},
    {27, "", "OK All No", "Request", "X.txt", "old", 'k', nullptr, "OK", false},
    {28, "L", "OK Cancel", "Rename",
     "You want to rename a file inside an archive !\rNo Wildcards allowed !\rMake sure you know what you are doing "
     "!\rName must NOT get longer !",
     "X.txt", 'e', nullptr, "L", true},
    {29, "L", "OK Cancel", "Change Filter", "{537}", "X.txt", 'a', nullptr, "L", false},
    {30, "LU", "OK Cancel", "Char/Pattern replace", "{166}", "X.txt", 'e', "Y", "U", false},
    {31, "L", "OK All Cancel", "CRC32 Search", "{495}", "", 'a', nullptr, "L", false},
    {32, "L", "OK Cancel", "VOBCopy options",
     "Please enter options: JoinFiles;Video;Audio;AC3Stream (for example Y;Y;N;80 or N;Y;Y;81). Files will be "
     "created in destination directory and should not be present !",
     "X.txt", 's', nullptr, "L", true},
    {33, "LU", "OK Cancel", "User/Password", "Enter user and password", "", 's', "", "U", false},
    {34, "", "All Cancel Yes No", "An Error occured", "Error occured during reading of file !\rIgnore error ?", "old",
     'k', nullptr, "All", false},
    {35, "L", "OK Cancel", "Inflate", "Inflate", "", 'a', nullptr, "L", true},
    {36, "", "Yes No", "Error", "X.txt\rRetry ?", "old", 'k', nullptr, "Yes", false},
};

// Turns a row's description into the text the label should show. "{243}X.txt\r{244}" becomes
// language entry 243, the name, a line break and entry 244. Each "{" needs a number and a closing
// "}": without one, the index would become npos and wrap round to the start.
std::string Expand(const App& app, std::string_view templ) {
    std::string out;
    for (size_t i = 0; i < templ.size(); ++i) {
        if (templ.substr(i, 3) == "ERR") {
            out += kErrLine;
            // Together with the loop's own step this passes over the three letters of "ERR".
            i += 2;
        } else if (templ[i] == '{') {
            const size_t end = templ.find('}', i);
            out += app.Language.Text(std::stoi(std::string(templ.substr(i + 1, end - i - 1))));
            // The index rests on the closing brace, and the loop's step moves past it.
            i = end;
        } else {
            out += templ[i];
        }
    }
    return out;
}

// Button captions mark their access key with "&", which the rows leave out.
std::string Plain(std::string caption) {
    std::erase(caption, '&');
    return caption;
}

// What the window showed when the user got it.
struct Seen {
    std::string caption, description, boxes, buttons, focus, lower, upper;
    // -1 is no valid selection, so a Seen that Look never filled cannot pass for a caret at the
    // start.
    int selStart = -1, selLength = -1;
    std::vector<double> centres;
    bool masked = false, checks = false;
    double innerWidth = 0;
    // Starts true because Look combines it with the check of each visible button, and one that
    // reaches too low turns it false for good.
    bool buttonsInside = true;
};

// Takes a copy of the window's state, so the checks can run after the request has been answered.
// It must be called before the test types or clicks, since both change the texts, the focus and
// the selection.
Seen Look(const FormMulti& f) {
    Seen s;
    s.caption = f.Caption();
    s.description = f.LabelMultiDescr.Caption();
    s.boxes = std::string(f.TextMulti.Visible() ? "L" : "") + (f.TextMulti2.Visible() ? "U" : "");
    for (int i = 0; i < 6; ++i) {
        const ui::CommandButton& b = f.CommandMulti[i];
        // Hidden buttons are skipped, so captions and centres describe only what the user sees, in
        // index order.
        if (!b.Visible()) continue;
        s.buttons += (s.buttons.empty() ? "" : " ") + Plain(b.Caption());
        // The centre is recorded, not the left edge, because the layout spaces the buttons by
        // their centres.
        s.centres.push_back(b.Left() + b.Width() / 2);
        s.buttonsInside = s.buttonsInside && b.Top() + b.Height() <= f.ScaleHeight();
    }
    const ui::Control* focus = f.ActiveControl();
    // The boxes are recognised by address and a button by its control name. Only after that name
    // matches may the control be cast to a button to read its caption. "?" stands for no focus or
    // any other control, and matches no row.
    s.focus = focus == &f.TextMulti    ? "L"
              : focus == &f.TextMulti2 ? "U"
              : focus != nullptr && focus->Name() == "CommandMulti"
                  ? Plain(static_cast<const ui::CommandButton*>(focus)->Caption())
                  : "?";
    s.lower = f.TextMulti.Text();
    s.upper = f.TextMulti2.Text();
    s.selStart = f.TextMulti.SelStart();
    s.selLength = f.TextMulti.SelLength();
    s.masked = !f.TextMulti.PasswordChar().empty();
    s.checks = f.CheckMultiPause.Visible() && f.CheckMultiWait.Visible();
    s.innerWidth = f.ScaleWidth();
    return s;
}

// Runs each row through one full request: leave known remains in the boxes, fill the request
// fields, copy what the window shows, press one button, then compare the picture and the answer.
TEST_F(RequesterTest, EveryRequestTypeShowsItsLayoutAndAnswersOkOnAnEmptyBoxAsItsTypeSays) {
    for (const Row& row : kRows) {
        SCOPED_TRACE("type " + std::to_string(row.type));
        // These remains show which requests fill the boxes and which leave them alone. Setting the
        // text and then the caret at 1 gives the state that the rows marked 'k' describe.
        Window().TextMulti.SetText("old");
        Window().TextMulti.SetSelStart(1);
        Window().TextMulti2.SetText("older");
        app_.RequestText = "X.txt";
        app_.RequestText2 = "Y";
        app_.RequestError = {5, "Access denied"};
        // This field carries a value in both directions: before a request it can hold the position
        // of a find, which type 14 prints as 255 ($FF), and afterwards it holds the answer.
        app_.RequestResult = 255;
        Seen seen;
        int pressed = -1;
        Ask(row.type, [&](FormMulti& f) {
            seen = Look(f);
            // OK on an empty lower box where there is an OK button, else the leftmost button.
            f.TextMulti.SetText("");
            pressed = f.CommandMulti[kButtonOk].Visible() ? kButtonOk : -1;
            // The search has no upper bound, so it relies on each request type showing at least
            // one button.
            for (int i = 0; pressed < 0; ++i)
                if (f.CommandMulti[i].Visible()) pressed = i;
            f.CommandMulti[pressed].UserClick();
        });
        EXPECT_EQ(seen.caption, row.caption);
        EXPECT_EQ(seen.description, Expand(app_, row.description));
        EXPECT_EQ(seen.boxes, row.boxes);
        EXPECT_EQ(seen.buttons, row.buttons);
        EXPECT_EQ(seen.focus, row.focus);
        // A hidden lower box is only checked for keeping its text; its caret and selection are
        // compared only when the user can see it.
        if (seen.boxes.find('L') != std::string::npos) {
            EXPECT_EQ(seen.lower, row.lower);
            const int n = static_cast<int>(seen.lower.size());
            // Gives start and length of the selection. For "X.txt", 'a' means start 0 and length
            // 5, 'e' means start 5 and length 0, and 's' means 0 and 0.
            const std::pair<int, int> sel = row.caret == 'a'   ? std::pair{0, n}
                                            : row.caret == 'e' ? std::pair{n, 0}
                                            : row.caret == 'k' ? std::pair{1, 0}
                                                               : std::pair{0, 0};
            EXPECT_EQ(std::pair(seen.selStart, seen.selLength), sel);
        } else {
            EXPECT_EQ(seen.lower, "old");
        }
        if (row.upper != nullptr) {
            EXPECT_EQ(seen.upper, row.upper);
        }
        EXPECT_EQ(seen.masked, row.type == 33);
        EXPECT_EQ(seen.checks, row.type == 26);
        EXPECT_TRUE(seen.buttonsInside) << "a button reaches below the window";
        // The visible buttons divide the inner width into equal parts.
        const double parts = static_cast<double>(seen.centres.size() + 1);
        // With n buttons, centre k (from 0) lies at (k + 1) / (n + 1) of the width: two buttons on
        // 7920 twips are centred at 2640 and 5280.
        for (size_t k = 0; k < seen.centres.size(); ++k)
            EXPECT_DOUBLE_EQ(seen.centres[k], seen.innerWidth * static_cast<double>(k + 1) / parts) << k;

        // Answers are numbered one above the button index, which leaves 0 for a window closed
        // without a button. The leftmost button of type 3 is All at index 1, so 2 is expected.
        // Only OK depends on the row, because an empty box can turn it into Cancel.
        const int expected = pressed != kButtonOk ? pressed + 1 : row.emptyCancels ? kRequestCancel : kRequestOk;
        EXPECT_EQ(app_.RequestResult, expected);
        if (pressed == kButtonOk) {
            // OK copies the box into RequestText even when the empty text makes the answer Cancel,
            // so the earlier "X.txt" is gone in both cases.
            EXPECT_EQ(app_.RequestText, "");
        }
    }
}

TEST_F(RequesterTest, ButtonsAreCentredAtFifthsAndThirdsOfTheInnerWidth) {
    FormMulti& f = Window();
    EXPECT_DOUBLE_EQ(f.ScaleWidth(), 7920);  // 8010 twips less a fixed single border
    // The last six flags show buttons 0 to 5 in index order; here 0, 1, 3 and 4 are visible.
    f.SetRequesterLayout(false, false, true, true, false, true, true, false);
    for (int i : {0, 1, 3, 4}) EXPECT_TRUE(f.CommandMulti[i].Visible());
    // Four buttons divide 7920 into fifths of 1584. A button is 1215 wide, so its left edge lies
    // 607.5 before its centre.
    EXPECT_DOUBLE_EQ(f.CommandMulti[0].Left(), 1584 - 607.5);
    EXPECT_DOUBLE_EQ(f.CommandMulti[1].Left(), 3168 - 607.5);
    EXPECT_DOUBLE_EQ(f.CommandMulti[3].Left(), 4752 - 607.5);
    EXPECT_DOUBLE_EQ(f.CommandMulti[4].Left(), 6336 - 607.5);
    f.SetRequesterLayout(true, false, false, false, false, false, true, true);
    EXPECT_FALSE(f.CommandMulti[0].Visible());
    // Button 4 moves from the fourth place to the first, because hidden buttons leave no gap. Two
    // buttons make thirds of 2640.
    EXPECT_DOUBLE_EQ(f.CommandMulti[4].Left(), 2640 - 607.5);
    EXPECT_DOUBLE_EQ(f.CommandMulti[5].Left(), 5280 - 607.5);
    EXPECT_EQ(f.CommandMulti[5].Top(), 3240);
}

// Numbers inside the descriptions keep a column for the sign: a blank for positive values, a minus
// for negative ones. The find position is shown in decimal and again in hexadecimal.
TEST_F(RequesterTest, TheErrorAndFindTextsCarryTheirNumbersInTheirOwnForms) {
    app_.RequestText = "C:\\a.bin";
    app_.RequestResult = 255;
    std::string shown;
    Ask(14, [&](FormMulti& f) {
        shown = f.LabelMultiDescr.Caption();
        f.CommandMulti[kButtonAll].UserClick();
    });
    EXPECT_EQ(shown, "Bytes found in C:\\a.bin\rat position :  255 ($FF)\rSelect ALL to find all occurences.");
    EXPECT_EQ(app_.RequestResult, kRequestAll);
    // A find beyond 2 GiB, as a search through the 64-bit file access reports it.
    app_.RequestText = "C:\\a.bin";
    // This is above 2147483647, the largest signed 32-bit value, so both forms come out right only
    // if the position stays 64 bits wide on its way to the label.
    app_.RequestResult = 3000000000;
    Ask(14, [&](FormMulti& f) {
        shown = f.LabelMultiDescr.Caption();
        f.CommandMulti[kButtonAll].UserClick();
    });
    EXPECT_EQ(shown, "Bytes found in C:\\a.bin\rat position :  3000000000 ($B2D05E00)\rSelect ALL to find all occurences.");

    app_.RequestError = {-2147024891, "Access is denied."};
    Ask(4, [&](FormMulti& f) {
        shown = f.LabelMultiDescr.Caption();
        f.CommandMulti[kButtonNo].UserClick();
    });
    // The minus takes the place of the blank, so a single space separates it from "Error".
    EXPECT_EQ(shown, "Error -2147024891: Access is denied.\rRetry ?");
    EXPECT_EQ(app_.RequestResult, kRequestNo);
}

TEST_F(RequesterTest, TheMakeDirectoryRequestShowsTheLastAnswerAllSelected) {
    Ask(1, [](FormMulti& f) {
        f.TextMulti.UserType("newdir");
        // Enter in the lower box answers like the OK button.
        f.TextMulti.UserKey(ui::vk::Return);
    });
    EXPECT_EQ(app_.RequestResult, kRequestOk);
    EXPECT_EQ(app_.RequestText, "newdir");
    Ask(1, [](FormMulti& f) {
        EXPECT_EQ(f.TextMulti.SelText(), "newdir");
        f.TextMulti.UserType("other");  // replaces the selection
        f.TextMulti.UserKey(ui::vk::Escape);
    });
    EXPECT_EQ(app_.RequestResult, kRequestCancel);
    // Cancel does not copy the box to RequestText, so the earlier answer stays there while the box
    // itself keeps "other".
    EXPECT_EQ(app_.RequestText, "newdir");
    EXPECT_EQ(Window().TextMulti.Text(), "other");
}

// The boxes are shared by every request: one that keeps its last texts shows its own, never
// those another request left (a date of "*!Touch" in the name of "*!Split").
TEST_F(RequesterTest, ARequestThatKeepsItsTextsShowsItsOwnAndNoOther) {
    // Asks one request and leaves given texts in its boxes. The upper text is set only where that
    // box is visible, so the one-box types pass "" without effect.
    const auto answer = [&](int type, const std::string& lower, const std::string& upper, int button) {
        Ask(type, [&](FormMulti& f) {
            f.TextMulti.SetText(lower);
            if (f.TextMulti2.Visible()) f.TextMulti2.SetText(upper);
            f.CommandMulti[button].UserClick();
        });
    };
    answer(17, "big.part", "1M", kButtonOk);
    // This request is cancelled on purpose: its text must come back later all the same, so keeping
    // a text does not depend on the answer.
    answer(15, "joined.bin", "", kButtonCancel);
    answer(1, "newdir", "", kButtonOk);
    app_.RequestText = "2020-01-02 03:04:05";
    // Type 20 takes its text from RequestText. It runs last, so the date is what the shared box
    // holds when the cases below begin.
    answer(20, "2020-01-02 03:04:05", "", kButtonOk);
    // Types 13 and 35 have not been asked here before and must start empty. Type 17 comes twice,
    // with other requests between, to show that its texts survive both those and its own Cancel.
    const struct {
        int Type;
        const char* Lower;
        const char* Upper;  // nullptr: the upper box is hidden
    } cases[] = {{17, "big.part", "1M"}, {15, "joined.bin", nullptr}, {13, "", nullptr},
                 {1, "newdir", nullptr},  {17, "big.part", "1M"},    {35, "", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Type);
        Ask(c.Type, [&](FormMulti& f) {
            EXPECT_EQ(f.TextMulti.Text(), c.Lower);
            if (c.Upper != nullptr) {
                EXPECT_EQ(f.TextMulti2.Text(), c.Upper);
            }
            f.CommandMulti[kButtonCancel].UserClick();
        });
    }
}

TEST_F(RequesterTest, CommandLineBoxesAreLoadedOnlyByTheCommandLineRequestAndReadByEveryOk) {
    app_.CmdLinePause = 1;
    app_.CmdLineWait = 1;
    // Type 8 does not show the check boxes, yet its OK copies their unticked state over both
    // fields. That happens even though OK on its empty text box counts as Cancel.
    Ask(8, [](FormMulti& f) { f.CommandMulti[kButtonOk].UserClick(); });  // boxes never ticked yet
    EXPECT_EQ(app_.CmdLinePause, 0);
    EXPECT_EQ(app_.CmdLineWait, 0);

    app_.CmdLinePause = 1;
    app_.CmdLineWait = 1;
    // Type 26 ticks the boxes from the two fields. The click then turns Wait off, so OK must store
    // 1 for Pause and 0 for Wait.
    Ask(26, [](FormMulti& f) {
        EXPECT_EQ(f.CheckMultiPause.Caption(), "Pause");
        EXPECT_EQ(f.CheckMultiWait.Caption(), "Wait");
        EXPECT_EQ(f.CheckMultiPause.Value(), 1);
        f.CheckMultiWait.UserClick();
        f.TextMulti.UserType("ls");
        f.CommandMulti[kButtonOk].UserClick();
    });
    EXPECT_EQ(app_.RequestText, "ls");
    EXPECT_EQ(app_.CmdLinePause, 1);
    EXPECT_EQ(app_.CmdLineWait, 0);

    // Cancel leaves them alone; a later OK of another type reads the boxes as they were left.
    app_.CmdLineWait = 1;
    Ask(13, [](FormMulti& f) {
        EXPECT_FALSE(f.CheckMultiPause.Visible());
        f.CommandMulti[kButtonCancel].UserClick();
    });
    EXPECT_EQ(app_.CmdLineWait, 1);
    // The boxes are hidden but still hold Pause ticked and Wait unticked from the command line
    // request, so this OK replaces the Wait value of 1 with 0.
    Ask(13, [](FormMulti& f) { f.CommandMulti[kButtonOk].UserClick(); });
    EXPECT_EQ(app_.CmdLinePause, 1);
    EXPECT_EQ(app_.CmdLineWait, 0);
}

TEST_F(RequesterTest, AllGivesTheLowerBoxAndKeepsTheUpperAnswer) {
    app_.RequestText = "a.txt";
    app_.RequestText2 = "before";
    // The caret of type 12 starts behind the text, so typing "x" gives "a.txtx". The upper box is
    // visible too, but All does not copy it, and RequestText2 keeps "before".
    Ask(12, [](FormMulti& f) {
        f.TextMulti.UserType("x");
        f.CommandMulti[kButtonAll].UserClick();
    });
    EXPECT_EQ(app_.RequestResult, kRequestAll);
    EXPECT_EQ(app_.RequestText, "a.txtx");
    EXPECT_EQ(app_.RequestText2, "before");

    // None, Cancel, Yes and No change nothing but the answer.
    app_.RequestText = "a.txt";
    Ask(3, [](FormMulti& f) { f.CommandMulti[kButtonNone].UserClick(); });
    EXPECT_EQ(app_.RequestResult, kRequestNone);
    EXPECT_EQ(app_.RequestText, "a.txt");
    EXPECT_EQ(app_.RequestText2, "before");
}

TEST_F(RequesterTest, ThePromptOfAnExternalCommandCarriesItsDefaultAfterTheFirstMark) {
    struct Case {
        const char* in;
        const char* prompt;
        const char* preset;
    };
    // Only the first "*!" divides: "Name*!a*!b" gives the prompt "Name" and the default "a*!b".
    // Without a mark the whole text is the prompt and the default is empty.
    for (const Case& c : {Case{"Size?*!100", "Size?", "100"}, Case{"Name*!a*!b", "Name", "a*!b"},
                          Case{"Just a question", "Just a question", ""}, Case{"*!", "", ""}}) {
        SCOPED_TRACE(c.in);
        app_.RequestText = c.in;
        std::string description, preset;
        Ask(11, [&](FormMulti& f) {
            description = f.LabelMultiDescr.Caption();
            // Reading the selected text checks two things at once: the default is in the box, and
            // it is selected so that typing replaces it.
            preset = f.TextMulti.SelText();
            f.TextMulti.UserKey(ui::vk::Return);
        });
        EXPECT_EQ(description, c.prompt);
        EXPECT_EQ(preset, c.preset);
        EXPECT_EQ(app_.RequestText, c.preset);  // OK with the default untouched
        // Type 11 accepts an empty box, so the cases without a default are answered with OK as
        // well.
        EXPECT_EQ(app_.RequestResult, kRequestOk);
    }
}

TEST_F(RequesterTest, KeysAnswerAsTheButtonsTheyStandFor) {
    // The focus starts on the leftmost button; Enter presses it.
    Ask(3, [](FormMulti& f) { f.ActiveControl()->UserKey(ui::vk::Return); });
    EXPECT_EQ(app_.RequestResult, kRequestAll);

    // Esc presses Cancel where there is one, and does nothing where there is none.
    Ask(7, [](FormMulti& f) { f.ActiveControl()->UserKey(ui::vk::Escape); });
    EXPECT_EQ(app_.RequestResult, kRequestCancel);
    // None of these four types has a Cancel button, but each has No, which is used to end the
    // request after Esc has left the window open.
    for (int16_t type : {4, 23, 27, 36}) {
        Ask(type, [](FormMulti& f) {
            f.ActiveControl()->UserKey(ui::vk::Escape);
            EXPECT_TRUE(f.Visible());
            f.CommandMulti[kButtonNo].UserClick();
        });
        EXPECT_EQ(app_.RequestResult, kRequestNo) << type;
    }

    // Enter in the upper box only moves on to the lower one.
    app_.RequestText = "a";
    app_.RequestText2 = "b";
    // Type 30 starts in the upper box with the caret at the start, so "2" goes in front of "b".
    // The lower box has its caret at the end, so "1" follows "a".
    Ask(30, [](FormMulti& f) {
        f.TextMulti2.UserType("2");
        f.TextMulti2.UserKey(ui::vk::Return);
        EXPECT_TRUE(f.Visible());
        EXPECT_EQ(f.ActiveControl(), &f.TextMulti);
        f.TextMulti.UserType("1");
        f.TextMulti.UserKey(ui::vk::Return);
    });
    EXPECT_EQ(app_.RequestResult, kRequestOk);
    EXPECT_EQ(app_.RequestText, "a1");
    EXPECT_EQ(app_.RequestText2, "2b");
}

TEST_F(RequesterTest, AWindowClosedWithoutAButtonAnswersNothingAndStaysForTheNextRequest) {
    // A new request must clear this value, or a window closed without a button would seem to have
    // been answered with OK.
    app_.RequestResult = kRequestOk;  // left over from an earlier request
    Ask(9, [this](FormMulti& f) {
        // A second question while this one is open is not answered by it.
        ShowRequester(app_, 7);
        EXPECT_EQ(app_.RequestResult, 0);
        // Puts back the type of the open request, which the nested call replaced with 7.
        app_.RequestType = 9;
        f.TextMulti.UserType("typed");
        // The window refuses to unload and only hides itself, so the same instance with its
        // controls serves the next request.
        EXPECT_FALSE(f.UnloadForm(ui::UnloadMode::FormControlMenu));
        EXPECT_FALSE(f.Visible());
    });
    EXPECT_EQ(app_.RequestResult, 0);
    EXPECT_TRUE(Window().IsLoaded());
    // The next request is set up afresh.
    app_.RequestText = "next";
    Ask(9, [](FormMulti& f) {
        // The box is filled from RequestText again and shows nothing of the "typed" left by the
        // closed request.
        EXPECT_EQ(f.TextMulti.Text(), "next");
        // Hiding the window from code counts as closing it without a button, so the answer stays
        // 0.
        f.HideRequester();
    });
    EXPECT_EQ(app_.RequestResult, 0);
}

// Setting up a request must happen once for each request and not on each activation. If coming
// back filled the box again, "half" would be lost and only "way" would be answered.
TEST_F(RequesterTest, SwitchingAwayAndBackKeepsWhatWasTyped) {
    ui::Form other(ws_, "FormOther");
    Ask(8, [&](FormMulti& f) {
        f.TextMulti.UserType("half");
        other.Show();  // another window takes the activation and gives it back
        other.Hide();
        EXPECT_EQ(ws_.ActiveForm(), &f);
        f.TextMulti.UserType("way");
        f.TextMulti.UserKey(ui::vk::Return);
    });
    EXPECT_EQ(app_.RequestText, "halfway");
}

TEST_F(RequesterTest, TheLogonPasswordIsMaskedAndNeverShownAgain) {
    Ask(kRequestNetworkLogon, [](FormMulti& f) {
        EXPECT_EQ(f.TextMulti.PasswordChar(), "*");
        // The name goes in the upper box and the password in the lower one, so the focus starts in
        // the upper box and Enter leads down to the masked one.
        EXPECT_EQ(f.ActiveControl(), &f.TextMulti2);
        f.TextMulti2.UserType("me");
        f.TextMulti2.UserKey(ui::vk::Return);
        f.TextMulti.UserType("secret");
        f.TextMulti.UserKey(ui::vk::Return);
    });
    EXPECT_EQ(app_.RequestResult, kRequestOk);
    EXPECT_EQ(app_.RequestText2, "me");
    EXPECT_EQ(app_.RequestText, "secret");  // for the caller, who clears it after use
    // The boxes are emptied only after their texts have been copied to the request fields; the
    // other way round the caller would get empty texts.
    EXPECT_EQ(Window().TextMulti.Text(), "");
    EXPECT_EQ(Window().TextMulti2.Text(), "");

    // Cancelled after typing: nothing stays in the boxes either, and a request that keeps
    // the lower box's text shows it empty and unmasked.
    Ask(kRequestNetworkLogon, [](FormMulti& f) {
        f.TextMulti.UserType("typo");
        f.CommandMulti[kButtonCancel].UserClick();
    });
    Ask(1, [](FormMulti& f) {
        EXPECT_EQ(f.TextMulti.Text(), "");
        EXPECT_EQ(f.TextMulti.PasswordChar(), "");
        f.HideRequester();
    });
}

TEST_F(RequesterTest, TheRequesterIsCentredOnTheMainWindow) {
    ui::Form main(ws_, "FormMain");
    // The main window's centre is at 3000 + 6000 / 2 = 6000 across and 2000 + 5000 / 2 = 4500
    // down. The requester measures 8010 by 4110, so it belongs at 1995, 2445.
    main.Move(3000, 2000, 6000, 5000);
    app_.MainForm = &main;
    Ask(7, [](FormMulti& f) {
        EXPECT_EQ(f.Left(), 6000 - 4005);
        EXPECT_EQ(f.Top(), 4500 - 4110 / 2);
        f.CommandMulti[kButtonYes].UserClick();
    });
    EXPECT_EQ(app_.RequestResult, kRequestYes);
    EXPECT_EQ(ws_.ModalShows(), std::vector<std::string>{"FormMulti"});
}

// One call asks and answers; the channel keeps what the window left for later readers.
TEST_F(RequesterTest, AnAskTakesTheTextInAndGivesTheAnswerBack) {
    std::string preset;
    // The handler plays the user and must be in place before the ask, which returns only once the
    // window has been answered.
    ws_.OnModal("FormMulti", [&](ui::Form& f) {
        auto& multi = static_cast<FormMulti&>(f);
        preset = multi.TextMulti.Text();
        multi.TextMulti.UserType("x");
        multi.CommandMulti[kButtonAll].UserClick();
    });
    const RequestReply all = AskRequester(app_, 12, "a.txt");
    EXPECT_EQ(preset, "a.txt");
    EXPECT_EQ(all.Result, kRequestAll);
    EXPECT_EQ(all.Text, "a.txtx");
    // The reply and the request fields must agree, because code that reads the fields after the
    // call still depends on them.
    EXPECT_EQ(app_.RequestText, "a.txtx");
    EXPECT_EQ(app_.RequestResult, kRequestAll);

    // Cancel leaves the text the request took in.
    ws_.OnModal("FormMulti", [](ui::Form& f) {
        static_cast<FormMulti&>(f).CommandMulti[kButtonCancel].UserClick();
    });
    const RequestReply cancelled = AskRequester(app_, 12, "b.txt");
    EXPECT_EQ(cancelled.Result, kRequestCancel);
    EXPECT_EQ(cancelled.Text, "b.txt");

    // An error request shows the error it is given; without a text it keeps the channel's.
    std::string shown;
    ws_.OnModal("FormMulti", [&](ui::Form& f) {
        auto& multi = static_cast<FormMulti&>(f);
        shown = multi.LabelMultiDescr.Caption();
        multi.CommandMulti[kButtonNo].UserClick();
    });
    // Called without a text, so RequestText must still hold the "b.txt" of the request before.
    EXPECT_EQ(AskAboutError(app_, 4, {71, "Disk not ready"}).Result, kRequestNo);
    EXPECT_EQ(shown, "Error  71: Disk not ready\rRetry ?");
    EXPECT_EQ(app_.RequestText, "b.txt");
    ws_.OnModal("FormMulti", [&](ui::Form& f) {
        auto& multi = static_cast<FormMulti&>(f);
        shown = multi.LabelMultiDescr.Caption();
        multi.CommandMulti[kButtonCancel].UserClick();
    });
    EXPECT_EQ(AskAboutError(app_, 2, {53, "File not found"}, "C:\\gone.txt").Result, kRequestCancel);
    // Only the start is compared: the error line and the given name. The language text that
    // follows is left to the table of request types.
    EXPECT_TRUE(shown.starts_with("Error  53: File not found\rC:\\gone.txt\r")) << shown;
}

// Uses a plain TestApp instead of the fixture, so there is no window to show. The type is still
// stored, and the OK left from before must become Cancel, so that a caller never takes an unasked
// question for agreement.
TEST(StandardRequesterChannel, WithoutAWindowSystemEveryRequestIsCancelled) {
    test::TestApp app;
    app.RequestResult = kRequestOk;
    ShowRequester(app, 1);
    EXPECT_EQ(app.RequestType, 1);
    EXPECT_EQ(app.RequestResult, kRequestCancel);
}

}  // namespace
}  // namespace zarvik
