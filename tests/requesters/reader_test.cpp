/*
 * Runs requester text through the reader and checks what comes out: the status and line where it
 * stopped, the model it filled, and the calls it made to recording hooks. Small bodies cover
 * single rules, whole texts cover failures and limits, and a complete sample is compared element
 * by element under different line ends. Positions and sizes are expected as the number in the text
 * times kTestScaleX or kTestScaleY. Expected elements are mostly built with NewElement, so a
 * change to its defaults or inheritance moves both sides of those comparisons.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "recording_hooks.h"

namespace zarvik::requesters {
namespace {

using test::kTestScaleX;
using test::kTestScaleY;
using test::Loaded;
using test::LoadText;

Loaded Body(const std::string& lines) { return LoadText("ZARVIK REQUESTER\n" + lines); }

// The index is not checked against the count, so a case must know that the slot exists. A slot can
// also hold values from a block that was never completed.
const RequesterElement& Button(const Loaded& l, int i) { return l.Model.ButtonElements[static_cast<size_t>(i)]; }
const RequesterElement& Label(const Loaded& l, int i) { return l.Model.LabelElements[static_cast<size_t>(i)]; }

// One small requester and the expectations for it. The check gets the whole load result, so it can
// look at the model and at the hook calls.
struct EdgeCase {
    const char* name;
    std::string body;  // the lines after the header
    std::function<void(const Loaded&)> check;
};

// The position cases rest on one rule: "++" and "--" step from a previous value, and what counts
// as previous depends on CONTROLTYPEPOSMIX. With a label at 10 and then a button at 100, a label
// with TOP ++20 lands at 30 by default, but at 120 after CONTROLTYPEPOSMIX YES. A repeated step in
// one block starts again from the previous element, so two LEFT ++5 lines after 10 give 15, not
// 20.
TEST(RequesterReader, EdgeCases) {
    const EdgeCase cases[] = {
        {"title keyword ignores case", "Title My tool\nTITLE My tool\n",
         [](const Loaded& l) { EXPECT_EQ(l.Hooks.Titles, (std::vector<std::string>{"My tool", "My tool"})); }},
        {"title without text is ignored", "TITLE\nTITLE \nTITLE  \n",
         [](const Loaded& l) { EXPECT_EQ(l.Hooks.Titles, std::vector<std::string>{" "}) << "only 'TITLE  ' has 7 characters"; }},
        {"text value starts after one more character", "BUTTON\nCAPTION  OK\nEND\nBUTTON\nCAPTION=OK\nEND\nBUTTON\nCAPTION\nEND\n",
         [](const Loaded& l) {
             // Exactly one character after the keyword is dropped, whatever it is. Two blanks
             // therefore leave one in the caption, "=" works as a separator, and a bare CAPTION
             // replaces the default "none" with an empty text.
             EXPECT_EQ(Button(l, 0).Caption, " OK");
             EXPECT_EQ(Button(l, 1).Caption, "OK");
             EXPECT_EQ(Button(l, 2).Caption, "");
         }},
        {"trailing blanks stay, leading blanks go, tab is no blank", "BUTTON\n   CAPTION go  \n\tCAPTION tab\nEND\n",
         [](const Loaded& l) { EXPECT_EQ(Button(l, 0).Caption, "go  "); }},
        {"value after the keyword counts characters, not bytes", "BUTTON\nCAPTION\xC3\xA9OK\nEND\nTITLE\xC3\xA9\nTITLE \xE2\x82\xAC\n",
         [](const Loaded& l) {
             // The accented letter is two bytes but one character, so it is skipped whole as the
             // separator. Cutting by bytes would leave half of it in front of "OK".
             EXPECT_EQ(Button(l, 0).Caption, "OK");
             EXPECT_EQ(l.Hooks.Titles, std::vector<std::string>{"\xE2\x82\xAC"}) << "7 bytes but 6 characters is short";
         }},
        {"position keyword is a prefix; value after the first blank", "LABEL\nLeftmost 20\nEND\nLABEL\nLeft margin 20\nEND\n",
         [](const Loaded& l) {
             // The number is looked for after the first blank, not after the keyword. "Leftmost
             // 20" thus gives 20, while "Left margin 20" tries to read "margin 20", which is no
             // number and counts as 0.
             EXPECT_EQ(Label(l, 0).Left, 20 * kTestScaleX);
             EXPECT_EQ(Label(l, 1).Left, 0);
         }},
        {"a word beginning with LINE is a LINE", "Linear notes\n",
         [](const Loaded& l) {
             // The line is longer than LINE's minimum of 6, so it is accepted, and "notes" reads
             // as zeros. The shape is still counted and drawn.
             ASSERT_EQ(l.Model.NumGeometry, 1);
             const auto& g = l.Model.GeometryElements[0];
             EXPECT_EQ(g.Left + g.Top + g.Width + g.Height, 0);
             // Geometry has no number limits, so Min holds the kind of shape and Max its colour.
             EXPECT_EQ(g.Min, kGeometryLine);
             EXPECT_EQ(l.Hooks.Drawn.size(), 1u);
         }},
        {"TYPE is kept as written", "BUTTON\nTYPE cycle\nEND\nBUTTON\nTYPE CYCLE \nEND\n",
         [](const Loaded& l) {
             // Neither the case nor the trailing blank is tidied up, so whatever compares the type
             // sees "CYCLE " with its blank.
             EXPECT_EQ(Button(l, 0).Type, "cycle");
             EXPECT_EQ(Button(l, 1).Type, "CYCLE ");
         }},
        {"a BUTTON line inside a block is ignored", "BUTTON\nCAPTION a\nBUTTON\nCAPTION b\nEND\n",
         [](const Loaded& l) {
             // The inner BUTTON line neither opens nor closes anything, so the second CAPTION
             // overwrites the first in the same button.
             EXPECT_EQ(l.Model.NumButtons, 1);
             EXPECT_EQ(Button(l, 0).Caption, "b");
         }},
        {"a block without END is dropped", "LABEL\nCAPTION a\nEND\nLABEL\nCAPTION b\n",
         [](const Loaded& l) {
             // An element is counted and built at its END. The second label has had its caption
             // read but never gets that far.
             EXPECT_EQ(l.Model.NumLabels, 1);
             EXPECT_EQ(l.Hooks.Built.size(), 1u);
         }},
        {"the end line closes a block and ends the file", "LABEL\nCAPTION a\n  end zarvik requester\nLABEL\nEND\n",
         [](const Loaded& l) { EXPECT_EQ(l.Model.NumLabels, 1); }},
        {"the end line with more text only closes a block", "END ZARVIK REQUESTER x\nLABEL\nEND ZARVIK REQUESTER x\nLABEL\nEND\n",
         [](const Loaded& l) { EXPECT_EQ(l.Model.NumLabels, 2); }},
        {"the end line with a trailing blank does not end the file", "END ZARVIK REQUESTER \nLABEL\nEND\n",
         [](const Loaded& l) { EXPECT_EQ(l.Model.NumLabels, 1); }},
        {"relative positions refer to the same type by default",
         "LABEL\nTOP 10\nEND\nBUTTON\nTOP 100\nEND\nLABEL\nTOP ++20\nEND\n",
         [](const Loaded& l) { EXPECT_EQ(Label(l, 1).Top, 30 * kTestScaleY); }},
        {"CONTROLTYPEPOSMIX YES refers to the last value read",
         "CONTROLTYPEPOSMIX YES\nLABEL\nTOP 10\nEND\nBUTTON\nTOP 100\nEND\nLABEL\nTOP ++20\nEND\n",
         [](const Loaded& l) { EXPECT_EQ(Label(l, 1).Top, 120 * kTestScaleY); }},
        {"CONTROLTYPEPOSMIX NO after YES restores the type rule",
         "CONTROLTYPEPOSMIX YES\nCONTROLTYPEPOSMIX NO\nLABEL\nTOP 10\nEND\nBUTTON\nTOP 100\nEND\nLABEL\nTOP --5\nEND\n",
         [](const Loaded& l) { EXPECT_EQ(Label(l, 1).Top, 5 * kTestScaleY); }},
        {"relative steps of one block do not add up", "LABEL\nLEFT 10\nEND\nLABEL\nLEFT ++5\nLEFT ++5\nEND\n",
         [](const Loaded& l) { EXPECT_EQ(Label(l, 1).Left, 15 * kTestScaleX); }},
        {"a first element takes a relative value as absolute", "CHECK\nLEFT ++40\nTOP --7\nEND\n",
         [](const Loaded& l) {
             // With no earlier check box there is nothing to step from, so the marker is dropped:
             // "--7" gives 7, not -7.
             EXPECT_EQ(l.Model.CheckElements[0].Left, 40 * kTestScaleX);
             EXPECT_EQ(l.Model.CheckElements[0].Top, 7 * kTestScaleY);
         }},
        {"the relative marker must follow the first blank at once", "LABEL\nLEFT 50\nEND\nLABEL\nLEFT  ++5\nEND\n",
         [](const Loaded& l) { EXPECT_EQ(Label(l, 1).Left, 0) << "' ++5' is no number"; }},
        {"an absolute minus sign is ignored; WIDTH ++ widens", "LABEL\nLEFT -5\nWIDTH 30\nEND\nLABEL\nWIDTH ++10\nEND\n",
         [](const Loaded& l) {
             // The sign is dropped from an absolute value. For the width the step is added to the
             // first label's 30, giving 40, and LastWidth keeps that result rather than the step
             // of 10.
             EXPECT_EQ(Label(l, 0).Left, 5 * kTestScaleX);
             EXPECT_EQ(Label(l, 1).Width, 40 * kTestScaleX);
             EXPECT_EQ(l.Model.LastWidth, 40 * kTestScaleX);
         }},
        {"first button without geometry is at 0; the second inherits geometry and picture",
         "BUTTON\nCAPTION a\nEND\nBUTTON\nLEFT 7\nWIDTH 8\nTOP 9\nHEIGHT 10\nPICTURE p.bmp\nEND\nBUTTON\nEND\n",
         [](const Loaded& l) {
             // The third button is an empty block, so all it has comes from the second one or from
             // the defaults. Type and caption come from the defaults.
             const auto& b0 = Button(l, 0);
             EXPECT_EQ(b0.Left + b0.Top + b0.Width + b0.Height, 0);
             const auto& b2 = Button(l, 2);
             EXPECT_EQ(b2.Left, 7 * kTestScaleX);
             EXPECT_EQ(b2.Width, 8 * kTestScaleX);
             EXPECT_EQ(b2.Top, 9 * kTestScaleY);
             EXPECT_EQ(b2.Height, 10 * kTestScaleY);
             EXPECT_EQ(b2.Picture, "p.bmp");
             EXPECT_EQ(b2.Type, "none");
             EXPECT_EQ(b2.Caption, "none");
         }},
        {"a combo box never inherits the height", "COMBOBOX\nLEFT 1\nHEIGHT 50\nEND\nCOMBOBOX\nEND\n",
         [](const Loaded& l) {
             EXPECT_EQ(l.Model.ComboElements[1].Left, 1 * kTestScaleX);
             EXPECT_EQ(l.Model.ComboElements[1].Height, 0);
         }},
        {"SIZE with one number, and with three", "SIZE 300\nSIZE 300,200,99\nSIZE \n",
         [](const Loaded& l) {
             // A missing second number counts as 0 and a third is ignored.
             EXPECT_EQ(l.Hooks.Sizes, (std::vector<std::pair<int, int>>{{300, 0}, {300, 200}}))
                 << "'SIZE ' is shorter than 6";
         }},
        {"IDs round halves to even", "BUTTON\nID 5.5\nEND\nBUTTON\nID 4.5\nEND\nBUTTON\nID=7\nEND\nBUTTON\nIDENT 7\nEND\n",
         [](const Loaded& l) {
             // 5.5 and 4.5 both go to the even neighbour, 6 and 4. Numbers need a blank before
             // them: "ID=7" has none and gives 0, unlike "CAPTION=OK", where any character
             // separates. "IDENT 7" has one and gives 7.
             EXPECT_EQ(Button(l, 0).ID, 6);
             EXPECT_EQ(Button(l, 1).ID, 4);
             EXPECT_EQ(Button(l, 2).ID, 0);
             EXPECT_EQ(Button(l, 3).ID, 7);
         }},
        {"FILE with no name is the state folder itself", "FILE\n",
         [](const Loaded& l) { EXPECT_EQ(l.Model.StateFile, "C:\\Temp\\000Zarvik\\"); }},
        {"FILE with a name goes into the state folder", "FILE settings.txt\n",
         [](const Loaded& l) { EXPECT_EQ(l.Model.StateFile, "C:\\Temp\\000Zarvik\\settings.txt"); }},
        {"FILE with a full path keeps it, placeholders expanded", "FILE C:\\data\\s.txt\nFILE *ENV_HOME:\\s2.txt\n",
         [](const Loaded& l) { EXPECT_EQ(l.Model.StateFile, "C:\\Users\\me\\s2.txt"); }},
        {"FILE naming the requester itself is refused", "FILE keep.txt\nFILE c:\\REQ\\Tool.req\n",
         [](const Loaded& l) { EXPECT_EQ(l.Model.StateFile, "C:\\Temp\\000Zarvik\\keep.txt"); }},
        {"FILE reaching the requester through .. is refused", "FILE ..\\..\\req\\.\\tool.REQ\n",
         [](const Loaded& l) { EXPECT_EQ(l.Model.StateFile, ""); }},
        {"colour lines: top-level short ones are ignored, block short ones give black",
         "BACKGROUND \nBACKGROUND 1,2,3\nFOREGROUND\nLABEL\nBACKGROUND\nEND\nLABEL\nBACKGROUND 1\nFOREGROUND 4,5,6\nEND\n",
         [](const Loaded& l) {
             // "BACKGROUND " has 11 characters and the top level wants 12, so just the full line
             // reaches the hook.
             EXPECT_EQ(l.Hooks.BackColors, std::vector<int32_t>{RGB(1, 2, 3)});
             EXPECT_TRUE(l.Hooks.ForeColors.empty());
             EXPECT_EQ(Label(l, 0).BackColor, 0);
             // In a block even a bare BACKGROUND marks the colour as set, so the label is black
             // instead of keeping its default. Missing components count as 0, which makes "1" into
             // RGB(1, 0, 0).
             EXPECT_EQ(Label(l, 0).UseBackColor, 1);
             EXPECT_EQ(Label(l, 1).BackColor, RGB(1, 0, 0));
             EXPECT_EQ(Label(l, 1).ForeColor, RGB(4, 5, 6));
         }},
        {"colour components are kept within 0 to 255", "BUTTON\nBACKGROUND 300,-4,255\nEND\n",
         [](const Loaded& l) { EXPECT_EQ(Button(l, 0).BackColor, RGB(255, 0, 255)); }},
        {"FOREGROUND colours only later geometry", "LINE 1,2,3,4\nFOREGROUND 255,0,0\nRECTANGLE 1,2,3,4\n",
         [](const Loaded& l) {
             // A shape takes the drawing colour in force when its line is read, so the LINE before
             // FOREGROUND stays at 0.
             EXPECT_EQ(l.Model.GeometryElements[0].Max, 0);
             EXPECT_EQ(l.Model.GeometryElements[1].Max, RGB(255, 0, 0));
             EXPECT_EQ(l.Model.GeometryElements[1].Min, kGeometryRectangle);
             EXPECT_EQ(l.Model.GeometryElements[1].Width, 3 * kTestScaleX);
             EXPECT_EQ(l.Model.GeometryElements[1].Height, 4 * kTestScaleY);
         }},
        {"CENTERUNDERMOUSE needs a value above 0", "CENTERUNDERMOUSE 0\nCENTERUNDERMOUSE -1\n",
         [](const Loaded& l) { EXPECT_EQ(l.Model.CenterUnderMouse, 0); }},
        {"combo lists hold exactly the ADD items of their block",
         "COMBOBOX\nADD a\nID 3\nADD b\nEND\nCOMBOBOX\nDEFAULT x\nEND\nCOMBOBOX\nADD c\n",
         [](const Loaded& l) {
             // The ID line between the two ADD lines does not break the list, and the next block
             // starts with an empty one instead of adding to "a" and "b".
             EXPECT_EQ(l.Hooks.ComboLists.at(0), (std::vector<std::string>{"a", "b"}));
             EXPECT_TRUE(l.Hooks.ComboLists.at(1).empty());
             EXPECT_EQ(l.Model.ComboElements[1].Default, "x");
             EXPECT_EQ(l.Model.NumCombos, 2) << "the open third block is not completed";
         }},
        {"ASSIGN and VALUE fill one field, the later wins", "VARIABLE\nASSIGN *ENV_HOME:\\x\nEND\nVARIABLE\nASSIGN a\nVALUE *ENV_HOME:\\y\nEND\n",
         [](const Loaded& l) {
             // ASSIGN expands the placeholder, while VALUE stores its text as written.
             EXPECT_EQ(l.Model.VariableElements[0].Caption, "C:\\Users\\me\\x");
             EXPECT_EQ(l.Model.VariableElements[1].Caption, "*ENV_HOME:\\y");
         }},
        {"PICTURE without a name does nothing", "PICTURE\nPICTURE \nPICTURE bg.png\n",
         [](const Loaded& l) { EXPECT_EQ(l.Hooks.Pictures, std::vector<std::string>{"bg.png"}); }},
        {"a text box without MIN and MAX has no limits", "TEXT\nMIN 2147483647\nEND\nTEXT\nMAX -2147483648\nEND\nTEXT\nEND\n",
         [](const Loaded& l) {
             // Both ends of the 32-bit range are still accepted. The lowest value is written as a
             // subtraction because 2147483648 does not fit an int before the minus is applied.
             EXPECT_EQ(l.Model.TextElements[0].Min, 2147483647);
             EXPECT_EQ(l.Model.TextElements[1].Max, -2147483647 - 1);
             EXPECT_EQ(l.Model.TextElements[2].Min, 0);
             EXPECT_EQ(l.Model.TextElements[2].Max, 0);
         }},
        {"lines that begin with no keyword are comments", "* comment\n-----\n\n\tBUTTON\nWHATEVER\nEND\n",
         [](const Loaded& l) {
             // The tab keeps BUTTON from matching, so no block is open and the END that follows
             // has nothing to complete.
             EXPECT_EQ(l.Model.NumButtons, 0);
             EXPECT_TRUE(l.Hooks.Built.empty());
         }},
    };
    for (const auto& c : cases) {
        // Puts the case name into each failure message, as all cases share the same few lines of
        // code.
        SCOPED_TRACE(c.name);
        const Loaded l = Body(c.body);
        // A case that does not read through ends the whole test here, so the cases after it are
        // not run.
        ASSERT_EQ(l.Result.Status, RequesterReadStatus::Ok) << "line " << l.Result.LineNumber << ": " << l.Result.Line;
        c.check(l);
    }
}

// A complete text with its own header and the point where reading must stop. Lines count from 1
// with the header as the first; buttonsKept is the number of buttons completed before the error.
struct FailureCase {
    const char* name;
    std::string text;
    RequesterReadStatus status;
    int line;
    int16_t buttonsKept;
};

TEST(RequesterReader, BadFilesStopWithTheirErrorAndKeepWhatWasRead) {
    using S = RequesterReadStatus;
    // The numbers sit just past a limit or far beyond it. 32767.5 rounds to 32768, one more than
    // 16 bits hold, and -2147483649 is one below the 32-bit range. "1D400" uses D as an exponent
    // mark and is too large for a double. Where a button was completed earlier it stays counted,
    // but the one being read does not.
    const FailureCase cases[] = {
        {"no header", "BUTTON\nEND\n", S::HeaderRefused, 1, 0},
        {"empty file", "", S::HeaderRefused, 1, 0},
        {"header with a trailing blank", "ZARVIK REQUESTER \n", S::HeaderRefused, 1, 0},
        {"header with a leading blank", " ZARVIK REQUESTER\n", S::HeaderRefused, 1, 0},
        {"ID beyond 16 bits", "ZARVIK REQUESTER\nBUTTON\nEND\nBUTTON\nID 32767.5\nEND\n", S::NumberOutOfRange, 5, 1},
        {"list item beyond 16 bits", "ZARVIK REQUESTER\nBUTTON\nEND\nSIZE 70000,1\n", S::NumberOutOfRange, 4, 1},
        {"colour item beyond 16 bits", "ZARVIK REQUESTER\nBACKGROUND 1,2,40000\n", S::NumberOutOfRange, 2, 0},
        {"position beyond 32 bits", "ZARVIK REQUESTER\nBUTTON\nLEFT 3000000000\nEND\n", S::NumberOutOfRange, 3, 0},
        {"relative step beyond 32 bits", "ZARVIK REQUESTER\nBUTTON\nEND\nBUTTON\nTOP ++1E12\nEND\n", S::NumberOutOfRange, 5, 1},
        {"MAX beyond 32 bits", "ZARVIK REQUESTER\nTEXT\nMAX -2147483649\nEND\n", S::NumberOutOfRange, 3, 0},
        {"exponent overflow", "ZARVIK REQUESTER\nVARIABLE\nID 1D400\nEND\n", S::NumberOutOfRange, 3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Loaded l = LoadText(c.text);
        EXPECT_EQ(l.Result.Status, c.status);
        EXPECT_EQ(l.Result.LineNumber, c.line);
        EXPECT_EQ(l.Model.NumButtons, c.buttonsKept);
    }
    // The refused line comes back as it was written, so that the error message can quote it.
    EXPECT_EQ(LoadText("Zarvik Requester File\n").Result.Line, "Zarvik Requester File");
    // This text also has Windows line ends and no line end after the last END.
    EXPECT_EQ(LoadText("zarvik requester\r\nBUTTON\r\nEND").Result.Status, S::Ok) << "header ignores case";
    EXPECT_EQ(HeaderErrorMessage("C:\\r.req", 0, "hello"), "C:\\r.req\rError (0) reading requester : hello");
}

TEST(RequesterReader, ElementCountsStopAt16Bits) {
    std::string text = "ZARVIK REQUESTER\n";
    // One line more than a 16-bit count can hold. With the header in front, the refused line is
    // number 32769.
    for (int i = 0; i < 32768; ++i) text += "LINE 1,2,3,4\n";
    const Loaded l = LoadText(text);
    EXPECT_EQ(l.Result.Status, RequesterReadStatus::TooManyElements);
    EXPECT_EQ(l.Result.LineNumber, 32769);
    EXPECT_EQ(l.Model.NumGeometry, 32767);
    // The refused shape must not be drawn either, so hook calls and count agree.
    EXPECT_EQ(l.Hooks.Drawn.size(), 32767u);
}

TEST(RequesterReader, VeryLongLinesAndJunkAreReadWithoutHarm) {
    const std::string longCaption(2'000'000, 'x');
    // The caption is read before the oversized LEFT stops the reader. It is found in slot 0
    // although the button was never completed, because values go straight into the slot as their
    // lines are read.
    const Loaded l = Body("BUTTON\nCAPTION " + longCaption + "\nLEFT " + std::string(100'000, '9') + "\nEND\n");
    EXPECT_EQ(l.Result.Status, RequesterReadStatus::NumberOutOfRange);
    EXPECT_EQ(l.Model.ButtonElements[0].Caption, longCaption);

    std::string junk = "ZARVIK REQUESTER\n";
    // 37 is odd, so the sequence runs through all 256 byte values before it repeats, 16 times in
    // all. That includes zero bytes, line ends and bytes that are not valid UTF-8.
    for (int i = 0; i < 4096; ++i) junk += static_cast<char>((i * 37 + 11) % 256);
    const Loaded j = LoadText(DecodeAnsiOrUtf8(junk));
    // How the junk ends is left open; it just must not spoil the header line.
    EXPECT_NE(j.Result.Status, RequesterReadStatus::HeaderRefused);
}

// Opened in binary so that line ends arrive unchanged on each platform. A file that cannot be
// opened gives an empty string, which the complete example test checks for.
std::string ReadDataFile(const std::string& name) {
    std::ifstream in(std::string(ZARVIK_TEST_DATA_DIR) + "/requesters/" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Compares within a few units in the last place, since the values are products with the scale.
void ExpectElement(const RequesterElement& e, double left, double top, double width, double height) {
    EXPECT_DOUBLE_EQ(e.Left, left);
    EXPECT_DOUBLE_EQ(e.Top, top);
    EXPECT_DOUBLE_EQ(e.Width, width);
    EXPECT_DOUBLE_EQ(e.Height, height);
}

// Shared by the tests that load the sample with different line ends. A failed ASSERT leaves this
// function but not the test that called it.
void ExpectCompleteExample(const Loaded& l) {
    const double x = kTestScaleX, y = kTestScaleY;
    const auto& m = l.Model;
    ASSERT_EQ(l.Result.Status, RequesterReadStatus::Ok);

    EXPECT_EQ(l.Hooks.Titles, std::vector<std::string>{"Pack files"});
    EXPECT_EQ(l.Hooks.Sizes, (std::vector<std::pair<int, int>>{{320, 200}}));
    EXPECT_EQ(m.NoResize, -1);
    EXPECT_EQ(m.CenterUnderMouse, -1);
    EXPECT_EQ(m.StateFile, "C:\\Temp\\000Zarvik\\pack.state");
    EXPECT_EQ(l.Hooks.BackColors, std::vector<int32_t>{RGB(200, 210, 220)});
    EXPECT_EQ(l.Hooks.ForeColors, std::vector<int32_t>{RGB(0, 0, 128)});
    EXPECT_EQ(m.DrawColor, RGB(0, 0, 128));
    EXPECT_EQ(m.StretchBGPic, -1);
    EXPECT_EQ(m.BGPicturePath, "back.bmp");

    ASSERT_EQ(m.NumGeometry, 2);
    ExpectElement(m.GeometryElements[0], 10 * x, 150 * y, 310 * x, 150 * y);
    EXPECT_EQ(m.GeometryElements[0].Min, kGeometryLine);
    ExpectElement(m.GeometryElements[1], 5 * x, 5 * y, 315 * x, 195 * y);
    EXPECT_EQ(m.GeometryElements[1].Min, kGeometryRectangle);
    EXPECT_EQ(m.GeometryElements[1].Max, RGB(0, 0, 128));

    ASSERT_EQ(m.NumButtons, 3) << "the block after the end line is never read";
    // Each expected element starts from NewElement and then sets what differs, so fields not named
    // here are checked against the defaults.
    RequesterElement b = NewElement(ElementType::Button, 0, {});
    b.Left = 240 * x, b.Top = 170 * y, b.Width = 70 * x, b.Height = 22 * y, b.Caption = "Cancel";
    EXPECT_EQ(m.ButtonElements[0], b);
    // b is changed in place, not made anew, so Top, Width and Height keep the first button's
    // values, just as the reader lets the second button inherit them.
    b.Left = 80 * x, b.Type = "COMMAND", b.Caption = "&Pack", b.Function = "zip -{1} \"{2}\" {f}", b.ID = 1;
    b.Picture = "zip.bmp", b.ToolTip = "Pack the selection", b.Shortcut = "CTRL P", b.BackColor = RGB(0, 255, 0);
    EXPECT_EQ(m.ButtonElements[1], b);
    // Made from the second button, so Left 80, the size and the picture carry over and the
    // position needs just a new Top.
    RequesterElement b2 = NewElement(ElementType::Button, 2, b);
    b2.Top = 120 * y, b2.Type = "cycle", b2.Caption = "Fast/1,Normal/5,Best/9", b2.Default = "1", b2.ID = 2;
    EXPECT_EQ(m.ButtonElements[2], b2);
    EXPECT_EQ(b2.Picture, "zip.bmp");
    // Default "1" counts from 0 and so picks the second item, "Normal/5".
    EXPECT_EQ(CycleItemText(b2.Caption, b2.Default, true), "@Normal");

    ASSERT_EQ(m.NumLabels, 2);
    RequesterElement label = NewElement(ElementType::Label, 0, {});
    label.Left = 10 * x, label.Top = 10 * y, label.Width = 100 * x, label.Height = 16 * y;
    label.Caption = "Archive name:", label.ForeColor = RGB(255, 0, 0);
    EXPECT_EQ(m.LabelElements[0], label);
    RequesterElement label1 = NewElement(ElementType::Label, 1, label);
    label1.Top = 40 * y, label1.Caption = "Level:", label1.ToolTip = "How hard to try";
    label1.BackColor = RGB(255, 255, 0), label1.UseBackColor = 1;
    EXPECT_EQ(m.LabelElements[1], label1);

    ASSERT_EQ(m.NumTexts, 1);
    // A plain element is the start here, not NewElement, so the fields not set below must equal
    // those of a default-constructed one.
    RequesterElement text;
    text.Left = 120 * x, text.Top = 10 * y, text.Width = 180 * x, text.Height = 18 * y;
    text.Caption = "backup.zip", text.ID = 3, text.Min = 1, text.Max = 99;
    text.ToolTip = "Name of the archive", text.Shortcut = "F5";
    EXPECT_EQ(m.TextElements[0], text);

    ASSERT_EQ(m.NumChecks, 2);
    RequesterElement check = NewElement(ElementType::Check, 0, {});
    check.Left = 10 * x, check.Top = 70 * y, check.Width = 140 * x, check.Height = 16 * y;
    // Picture holds the EXCLUDE list. The two check boxes have IDs 4 and 5 and each names the
    // other.
    check.Caption = "Recurse", check.Default = "1", check.ID = 4, check.Picture = "5";
    check.ToolTip = "Into sub-directories", check.Shortcut = "ALT R";
    check.BackColor = RGB(10, 20, 30), check.ForeColor = RGB(40, 50, 60);
    EXPECT_EQ(m.CheckElements[0], check);
    RequesterElement check1 = NewElement(ElementType::Check, 1, check);
    check1.Left = 160 * x, check1.Caption = "Flat", check1.ID = 5, check1.Picture = "4";
    EXPECT_EQ(m.CheckElements[1], check1);

    ASSERT_EQ(m.NumVariables, 2);
    EXPECT_EQ(m.VariableElements[0].ID, 10);
    EXPECT_EQ(m.VariableElements[0].Caption, "C:\\Users\\me\\archives");
    EXPECT_EQ(m.VariableElements[1].ID, 11);
    EXPECT_EQ(m.VariableElements[1].Caption, "-9 -r");

    ASSERT_EQ(m.NumCombos, 2);
    RequesterElement combo = NewElement(ElementType::Combo, 0, {});
    combo.Left = 120 * x, combo.Top = 40 * y, combo.Width = 90 * x, combo.Height = 200 * y, combo.ID = 6;
    combo.Default = "zip", combo.BackColor = RGB(250, 250, 250), combo.ForeColor = RGB(1, 2, 3);
    combo.Shortcut = "CTRL T";
    EXPECT_EQ(m.ComboElements[0], combo);
    // The first combo box is 200 high, but the second must come out with height 0; its Left and
    // Width are inherited.
    RequesterElement combo1 = NewElement(ElementType::Combo, 1, combo);
    combo1.Top = 65 * y, combo1.ID = 7;
    EXPECT_EQ(m.ComboElements[1], combo1);
    EXPECT_EQ(l.Hooks.ComboLists.at(0), (std::vector<std::string>{"zip", "7z", "tar.gz"}));
    EXPECT_EQ(l.Hooks.ComboLists.at(1), std::vector<std::string>{"one"});

    using T = ElementType;
    // One entry for each completed block, 12 in all, in the order of the calls. Geometry is
    // missing because it is reported through Drawn.
    const std::vector<std::pair<T, int>> built = {{T::Button, 0}, {T::Button, 1}, {T::Button, 2}, {T::Label, 0},
                                                  {T::Label, 1},  {T::Text, 0},   {T::Check, 0},  {T::Check, 1},
                                                  {T::Variable, 0}, {T::Variable, 1}, {T::Combo, 0}, {T::Combo, 1}};
    EXPECT_EQ(l.Hooks.Built, built);
    // The count is also the index of the slot the next block would be read into, so it must stay
    // below the array size for each type.
    for (int t = 1; t <= kElementTypeCount; ++t) {
        const auto type = static_cast<ElementType>(t);
        EXPECT_LT(static_cast<size_t>(m.Count(type)), m.Elements(type).size()) << "the next slot exists";
    }
}

TEST(RequesterReader, CompleteExampleReadsBackElementByElement) {
    const std::string text = ReadDataFile("complete.req");
    // Separates a missing data file from a reader fault; without it the failure would show up as a
    // refused header.
    ASSERT_FALSE(text.empty());
    ExpectCompleteExample(LoadText(text));
}

TEST(RequesterReader, WindowsLineEndsAndCodePageReadTheSame) {
    const std::string lf = ReadDataFile("complete.req");
    std::string crlf, cr;
    for (char c : lf) {
        // Both branches must be strings, as one line feed becomes two characters here. In the
        // second copy a lone carriage return takes its place.
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        cr += c == '\n' ? '\r' : c;
    }
    ExpectCompleteExample(LoadText(DecodeAnsiOrUtf8(crlf)));
    ExpectCompleteExample(LoadText(DecodeAnsiOrUtf8(cr)));

    // "Größe" in Windows-1252 and in UTF-8 gives the same caption.
    const std::string ansi = "ZARVIK REQUESTER\r\nLABEL\r\nCAPTION Gr\xF6\xDF" "e\r\nEND\r\n";
    // The literals are split before "e" because a hex escape takes in all hex digits that follow,
    // and "e" is one.
    const std::string utf8 = "ZARVIK REQUESTER\nLABEL\nCAPTION Gr\xC3\xB6\xC3\x9F" "e\nEND\n";
    // The single bytes F6 and DF do not form valid UTF-8 here, so the text is taken as the code
    // page and converted. The model holds UTF-8 either way.
    EXPECT_EQ(LoadText(DecodeAnsiOrUtf8(ansi)).Model.LabelElements[0].Caption, "Gr\xC3\xB6\xC3\x9F" "e");
    EXPECT_EQ(LoadText(DecodeAnsiOrUtf8(utf8)).Model.LabelElements[0].Caption, "Gr\xC3\xB6\xC3\x9F" "e");
}

}  // namespace
}  // namespace zarvik::requesters

namespace zarvik::requesters {
namespace {

// Calls the reader directly instead of through LoadText, so that it can choose the loaded path and
// record the folders made.
TEST(RequesterReader, FileStatementMakesTheStateFolderEvenWhenNotUsed) {
    std::vector<std::string> made;
    RequesterModel m;
    // Must be set before reading, because FILE compares its target with this path. It lies in the
    // state folder so that the bare name SELF.REQ resolves to it, with case ignored.
    m.LoadedPath = "C:\\Temp\\000Zarvik\\self.req";
    m.ResetForLoad();
    test::RecordingHooks hooks;
    const std::vector<std::string> lines = {"ZARVIK REQUESTER", "FILE D:\\elsewhere\\s.txt", "FILE SELF.REQ"};
    ReadRequesterLines(m, lines, hooks, test::TestPaths(&made));
    // One entry for each FILE line: the folder is made for a full path elsewhere and also for the
    // name that is then refused.
    EXPECT_EQ(made, (std::vector<std::string>{"C:\\Temp\\000Zarvik\\", "C:\\Temp\\000Zarvik\\"}));
    EXPECT_EQ(m.StateFile, "D:\\elsewhere\\s.txt") << "the second FILE names the requester itself";
}

}  // namespace
}  // namespace zarvik::requesters
