// The buttons of a requester: the FUNCTION language, CYCLE buttons, and where an answer goes.
#include <gtest/gtest.h>

#include "requesters/requester_fixture.h"
#include "support/scripted_ports.h"

namespace zarvik::requesters {
namespace {

// Builds requesters from short definition texts, presses their buttons and reads back where the
// answer lands. Expand turns a FUNCTION text into an answer by filling in the current values of
// the controls. A modal requester puts that answer in app_.RequestText and hides its window, while
// an embedded one puts it in app_.RequesterResult and then runs a command through the commands
// port. The port is scripted here, so the tests see the call instead of a real command.
class RequesterResult : public test::RequesterFixture {};

// DEFAULT of a cycle button is a zero-based index: 1 picks High/2, so {B1} gives 2, the part after
// the slash. Box 3 starts at 2, a value that is neither ticked nor unticked and must come through
// as it is.
constexpr const char* kElements = R"(BUTTON
END
BUTTON
ID 1
TYPE CYCLE
CAPTION Low/1,High/2,Plain
DEFAULT 1
END
BUTTON
ID 2
CAPTION Go
END
TEXT
ID 1
TEXT alpha
END
TEXT
ID 2
TEXT beta
END
TEXT
ID 3
TEXT yes
END
CHECK
ID 1
DEFAULT 1
END
CHECK
ID 2
END
CHECK
ID 3
DEFAULT 2
END
CHECK
ID 4
DEFAULT 1
END
CHECK
ID 4
END
COMBOBOX
ID 1
ADD one
DEFAULT two
END
VARIABLE
ID 1
VALUE var
END
)";

TEST_F(RequesterResult, FunctionTextsTakeTheValuesOfTheElements) {
    auto control = Modal(Write("all.req", kElements));
    struct Case {
        const char* function;
        const char* answer;
        // Stays empty for a text whose sections are all closed; otherwise it names the end marker
        // that was not found.
        const char* missing = "";
    } cases[] = {
        {"copy {T1} to {T2}", "copy alpha to beta"},
        {"{C1}{C2}{C3}", "102"},
        {"[{C0}][{C9}][{C}][{Cx}][{C-1}]", "[][][][][]"},
        {"{C4}", "0"},  // two boxes with ID 4: the later one counts
        {"{B1}/{B2}/{L1}/{V1}", "2/Go/two/var"},
        {"{Title} {Bogus}", " "},  // named nothing, still the requester's
        {"{t1} {f} {} {x1} {F}", "{t1} {f} {} {x1} {F}"},
        {"{T3:YES}kept{ET3}!", "kept!"},
        {"{C2:1}dropped{EC2}rest", "rest"},
        {"{C1:1}a{T3:no}b{ET3}c{EC1}", "ac"},
        {"{C1:1}a{T3:yes}b{ET3}c{EC1}", "abc"},
        {"{EC1}{E}", ""},
        {"echo {T1", "echo {T1"},
        {"a {C2:1}b", "a {C2:1}b", "{EC2}"},
        {"{T1}{C2:1}b{ec2}", "alpha{C2:1}b{ec2}", "{EC2}"},
    };
    // A section is kept when the element's value equals the word after the colon, ignoring case:
    // text 3 is "yes", so {T3:YES} keeps its content. Marker names themselves are case-sensitive,
    // so {ec2} does not close {C2:1}. An unclosed section stays in the answer as written, while
    // markers outside it, such as {T1}, are still replaced.
    for (const Case& c : cases) {
        const FunctionExpansion e = control->Expand(c.function);
        EXPECT_EQ(e.Answer, c.answer) << c.function;
        EXPECT_EQ(e.MissingEndMarker, c.missing) << c.function;
    }
    // The values are those of the controls at the moment of the expansion.
    control->Text(0).SetText("gamma");
    // Check and Text take zero-based positions, markers take IDs: Check(1) is the box with ID 2.
    control->Check(1).SetValue(1);
    control->Combo(0).SetText("three");
    EXPECT_EQ(control->Expand("{T1} {C2} {L1}").Answer, "gamma 1 three");
}

TEST_F(RequesterResult, ACycleButtonStepsThroughItsItemsAndStartsAgain) {
    auto control = Modal(Write("cycle.req", "BUTTON\nEND\nBUTTON\nID 4\nTYPE cycle\nCAPTION Yes/y,No/n,Maybe\nEND\n"));
    // A leftover answer, so that the empty result at the end proves the press cleared it.
    app_.RequesterResult = "old";
    // Each row is the state after one press, so the first row is already the second item. Default
    // holds the index as text and wraps from 2 to 0. Maybe has no slash, so its caption is also
    // its value.
    const struct {
        const char* caption;
        const char* value;
        const char* defaultText;
    } steps[] = {{"@No", "n", "1"}, {"@Maybe", "Maybe", "2"}, {"@Yes", "y", "0"}, {"@No", "n", "1"}};
    EXPECT_EQ(control->Command(1).Caption(), "@Yes");
    for (const auto& step : steps) {
        control->Command(1).UserClick();
        EXPECT_EQ(control->Command(1).Caption(), step.caption);
        EXPECT_EQ(control->GetControlValue("B4"), step.value);
        EXPECT_EQ(control->Model.ButtonElements[1].Default, step.defaultText);
    }
    // A press gives no answer and forgets the last one.
    EXPECT_EQ(app_.RequesterResult, "");
}

TEST_F(RequesterResult, TheModalWindowTakesTheAnswerAndCloses) {
    auto control = Modal(Write("modal.req", "BUTTON\nEND\nBUTTON\nTYPE Command\nFUNCTION del {T1}\nEND\n"
                                            "BUTTON\nTYPE COMMAND\nEND\nBUTTON\nCAPTION inert\nEND\n"
                                            "TEXT\nID 1\nTEXT x.txt\nEND\n"));
    // A command button without a FUNCTION answers "none", the first button answers with an empty
    // text, and a later button without a TYPE neither answers nor closes.
    struct Case {
        int button;
        const char* answer;
        bool closes;
    } cases[] = {{1, "del x.txt", true}, {2, "none", true}, {0, "", true}, {3, "before", false}};
    for (const Case& c : cases) {
        // Reset for each row, because a closing button leaves the window hidden and its answer in
        // RequestText.
        window_.Show();
        app_.RequestText = "before";
        app_.RequesterHasFocus = -1;
        control->Command(c.button).UserClick();
        EXPECT_EQ(app_.RequestText, c.answer) << c.button;
        EXPECT_EQ(window_.Visible(), !c.closes) << c.button;
        // Even the inert button moves the focus mark from -1 to 0.
        EXPECT_EQ(app_.RequesterHasFocus, 0) << c.button;
    }
    EXPECT_TRUE(ws_.MessageBoxes().empty());
}

// A section without its end would run with its condition ignored: nothing runs, and the
// user learns which marker is missing.
TEST_F(RequesterResult, AFunctionWithoutItsEndMarkerRunsNothing) {
    // Box 1 is unticked, so with its {EC1} present the section would have been dropped, leaving
    // just "del ".
    const std::string path = Write("broken.req", "BUTTON\nEND\nBUTTON\nTYPE COMMAND\nFUNCTION del {C1:1}*.*\nEND\n"
                                                 "CHECK\nID 1\nEND\n");
    auto modal = Modal(path);
    window_.Show();
    app_.RequestText = "before";
    modal->Command(1).UserClick();
    // The modal requester still closes, but with an empty answer in place of "before".
    EXPECT_EQ(app_.RequestText, "");
    EXPECT_FALSE(window_.Visible());
    ASSERT_EQ(ws_.MessageBoxes().size(), 1u);
    EXPECT_EQ(ws_.MessageBoxes()[0].Prompt, "An Error occured !\r{EC1} not found !");
    EXPECT_EQ(ws_.MessageBoxes()[0].Flags, ui::mb::OKOnly);

    auto commands = std::make_unique<zarvik::test::ScriptedCommands>(app_);
    int runs = 0;
    commands->On.ExecuteCommand = [&](int16_t, int16_t) { ++runs; };
    app_.Commands = std::move(commands);
    auto embedded = Embedded(path, 9);
    embedded->Command(1).UserClick();
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(app_.RequesterResult, "");
    // The list still holds the modal requester's message, so two means the embedded press added
    // one of its own.
    EXPECT_EQ(ws_.MessageBoxes().size(), 2u);
}

TEST_F(RequesterResult, AnEmbeddedRequesterRunsItsButtonsCommandLines) {
    auto commands = std::make_unique<zarvik::test::ScriptedCommands>(app_);
    struct Run {
        int16_t code, index, layer;
        std::string result;
    };
    std::vector<Run> runs;
    commands->On.ExecuteCommandInLayer = [&](int16_t code, int16_t index, int16_t layer) {
        // Copies RequesterResult at the moment of the call, which shows that the expanded text is
        // in place before the command runs.
        runs.push_back({code, index, layer, app_.RequesterResult});
        app_.ActiveSide = 1;  // the command may change sides; the requester's caller keeps its own
    };
    app_.Commands = std::move(commands);
    auto control = Embedded(Write("cell.req", "BUTTON\nEND\nBUTTON\nTYPE COMMAND\nFUNCTION view {L2}\nEND\n"
                                              "COMBOBOX\nID 2\nDEFAULT a.txt\nEND\n"),
                            12);
    app_.ActiveSide = 0;
    control->Command(1).UserClick();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].code, 255);
    // The 12 given to Embedded comes back as the index of the command.
    EXPECT_EQ(runs[0].index, 12);
    EXPECT_EQ(runs[0].layer, 0);
    EXPECT_EQ(runs[0].result, "view a.txt");
    // The handler switched to side 1 during the call; the press puts back the side that was active
    // before it.
    EXPECT_EQ(app_.ActiveSide, 0);
    EXPECT_EQ(app_.RequesterResult, "view a.txt");
}

}  // namespace
}  // namespace zarvik::requesters
