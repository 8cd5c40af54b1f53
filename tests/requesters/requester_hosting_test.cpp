// "*!Requester" in the modal window, its answer run as a command, requester lines inside
// command lines, and requesters laid over bank cells.
#include <gtest/gtest.h>

#include "app/app.h"
#include "commands/button_argument.h"
#include "commands/requester_lines.h"
#include "platform/environment.h"
#include "platform/filesystem.h"
#include "requesters/requester_dialogs_provider.h"
#include "support/scripted_ports.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "ui/headless.h"

namespace zarvik {
namespace {

using requesters::ControlRequester;

// Runs requesters as the program hosts them: in the modal window, as a line inside a command, and
// laid over a bank cell. SetUp gives the app a real requester provider and commands provider, but
// scripted directory windows and external commands, so a test can set the selection and catch what
// would be run. Showing the modal window calls a handler that records the file and answers by
// Escape, by a given text or by the Cancel button, depending on the fixture's fields. Those fields
// must therefore be set before the run starts.
class RequesterHosting : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetDriveMap("C=/;T=" + tmp_.str());
        platform::SetProgramDirectory("T:\\prog");
        app_.Opt.TempDir = "T:\\tmp";
        app_.Opt.Buttons.resize(10);
        app_.Sides[static_cast<size_t>(app_.ActiveSide)].CurrentPath = "T:\\work";
        tmp_.mkdir("work");
        // The app takes ownership of this object and of the two made like it below. The plain
        // pointers kept in the fixture let the tests script them and stay valid only while the app
        // holds the objects.
        auto dirs = std::make_unique<test::ScriptedDirWindows>(app_);
        dirs_ = dirs.get();
        app_.Dirs = std::move(dirs);
        app_.Commands = std::make_unique<CommandsProvider>(app_);
        auto external = std::make_unique<test::ScriptedExternalCommands>(app_);
        external_ = external.get();
        app_.ExternalCommands = std::move(external);
        auto provider = std::make_unique<RequesterDialogsProvider>(app_);
        provider_ = provider.get();
        app_.RequesterDialogs = std::move(provider);
        // The requester shown answers by its button `press` (0 Cancel), after the keys.
        ws_.OnModal("FormRequester", [this](ui::Form& f) {
            auto& window = static_cast<FormRequester&>(f);
            // At this moment RequestText still holds the path of the requester shown. The answer
            // replaces it afterwards.
            shown_.push_back(app_.RequestText);
            ControlRequester* control = window.ControlRequester();
            ASSERT_NE(control, nullptr);
            if (escape_) {
                int key = ui::vk::Escape;
                // The key is sent as if pressed on the requester's surface, so it takes the
                // window's own way of handling Escape.
                window.RouteKeyDown(control->Surface(), key, 0);
                return;
            }
            if (press_ > 0) {
                app_.RequestText = answer_;  // what a COMMAND button hands over
                window.Hide();
                return;
            }
            control->Command(0).UserClick();
        });
    }
    void TearDown() override { platform::SetDriveMap(""); }
    // The single button is the Cancel button that the modal handler presses. The name comes back
    // unchanged, without a drive.
    std::string Write(const std::string& name) {
        tmp_.write(name, "ZARVIK REQUESTER\r\nBUTTON\r\nEND\r\n");
        return name;
    }

    test::TempDir tmp_;
    // Declared before the app, which is built on it, so that it is also destroyed after the app.
    ui::HeadlessWindowSystem ws_;
    test::TestApp app_{ws_};
    test::ScriptedDirWindows* dirs_ = nullptr;
    test::ScriptedExternalCommands* external_ = nullptr;
    RequesterDialogsProvider* provider_ = nullptr;
    std::vector<std::string> shown_;
    bool escape_ = false;
    int press_ = 0;
    std::string answer_;
};

TEST_F(RequesterHosting, TheFileComesFromTheArgumentThenLineZeroThenTheSelection) {
    Write("work/arg.req");
    Write("work/line.req");
    Write("work/sel.req");
    Write("prog/both.req");
    Write("work/both.req");
    Write("prog/only.req");
    tmp_.mkdir("work/dir.req");
    // The first three rows fill in fewer and fewer sources, so each shows which one wins over
    // those behind it. A file found in neither the active nor the program directory shows nothing.
    struct Case {
        const char* argument;
        const char* line0;
        const char* selected;
        const char* shown;  // "" nothing shown
    } cases[] = {
        {"arg.req", "line.req", "T:\\work\\sel.req", "T:\\work\\arg.req"},
        {"", "line.req", "T:\\work\\sel.req", "T:\\work\\line.req"},
        {"", "", "T:\\work\\sel.req", "T:\\work\\sel.req"},
        {"", "", "", ""},
        {"both.req", "", "", "T:\\work\\both.req"},  // the active directory first
        {"only.req", "", "", "T:\\prog\\only.req"},
        {"missing.req", "", "", ""},
        {"T:missing.req", "", "", "T:missing.req"},  // a drive letter is not tested here
    };
    for (const Case& c : cases) {
        shown_.clear();
        app_.CommandArgument = c.argument;
        app_.CommandHasArgument = *c.argument != 0 ? kTrue : kFalse;
        app_.Opt.Buttons[4][0].Lines[0] = c.line0;
        const std::string selected = c.selected;
        // The handler keeps its own copy of the path and does not depend on the variable of this
        // round.
        dirs_->On.FirstSelectedFilePath = [selected] { return selected; };
        provider_->RunRequester(4);
        if (*c.shown == 0) {
            EXPECT_TRUE(shown_.empty()) << c.argument << c.line0 << c.selected;
        } else {
            EXPECT_EQ(shown_, std::vector<std::string>{c.shown}) << c.argument << c.line0 << c.selected;
        }
    }
}

TEST_F(RequesterHosting, TheAnswerRunsThroughButtonRecordZeroAndLeavesNoTrace) {
    Write("work/ask.req");
    app_.CommandArgument = "ask.req";
    app_.CommandHasArgument = kTrue;
    // The second index of Buttons is the bank, so the answer is expected in Buttons[0][1].
    app_.ExecBank = 1;
    app_.Opt.FileTypes.resize(2);
    // Only file type 1 has the option for action 2 set. Matching it gives the flags 1024, while
    // type 0 and no match, -1, give 0.
    app_.Opt.FileTypes[1].UseOptions[2] = 1;
    app_.FileTypeAction = 2;
    struct Case {
        int16_t matchedType;
        int32_t flags;
    } cases[] = {{-1, 0}, {1, 1024}, {0, 0}};
    for (const Case& c : cases) {
        app_.MatchedFileType = c.matchedType;
        std::string ran;
        // Starts at a value no case expects, so a command that never ran cannot pass.
        int32_t flags = -1;
        external_->On.ExecuteExternalCommand = [&](int16_t button) {
            // The answer runs as button 0 although the requester was started from button 2. The
            // record is filled only for the run, so its text and flags are read here and must be
            // empty again afterwards.
            EXPECT_EQ(button, 0);
            ran = app_.Opt.Buttons[0][1].Lines[0];
            flags = app_.Opt.Buttons[0][1].Flags;
        };
        press_ = 1;
        answer_ = "echo hi";
        provider_->RunRequester(2);
        EXPECT_EQ(ran, "echo hi");
        EXPECT_EQ(flags, c.flags) << c.matchedType;
        EXPECT_EQ(app_.Opt.Buttons[0][1].Lines[0], "");
        EXPECT_EQ(app_.Opt.Buttons[0][1].Flags, 0);
    }
}

TEST_F(RequesterHosting, ACommandButtonsAnswerRunsAsACommandLine) {
    tmp_.write("work/ask.req", "ZARVIK REQUESTER\r\nBUTTON\r\nEND\r\nBUTTON\r\nTYPE COMMAND\r\nFUNCTION del {T1}\r\n"
                               "END\r\nTEXT\r\nID 1\r\nEND\r\n");
    app_.CommandArgument = "ask.req";
    app_.CommandHasArgument = kTrue;
    // Takes the place of the fixture's handler, so that the real button builds the answer: {T1} is
    // the text field with ID 1, and "del {T1}" becomes "del x.txt".
    ws_.OnModal("FormRequester", [](ui::Form& f) {
        ControlRequester* control = static_cast<FormRequester&>(f).ControlRequester();
        ASSERT_NE(control, nullptr);
        control->Text(0).UserType("x.txt");
        control->Command(1).UserClick();
    });
    std::string ran;
    external_->On.ExecuteExternalCommand = [&](int16_t) { ran = app_.Opt.Buttons[0][0].Lines[0]; };
    provider_->RunRequester(1);
    EXPECT_EQ(ran, "del x.txt");
    EXPECT_FALSE(provider_->Window().Visible());
}

TEST_F(RequesterHosting, CancelAndEscapeRunNothing) {
    Write("work/ask.req");
    app_.CommandArgument = "ask.req";
    app_.CommandHasArgument = kTrue;
    int runs = 0;
    external_->On.ExecuteExternalCommand = [&](int16_t) { ++runs; };
    // With press_ left at 0 the handler clicks the Cancel button.
    provider_->RunRequester(1);  // the Cancel button
    escape_ = true;
    provider_->RunRequester(1);
    EXPECT_EQ(shown_.size(), 2u);
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(provider_->Window().Visible());
    // The window itself stays with the provider, but the requester in it is released after each
    // run.
    EXPECT_EQ(provider_->Window().ControlRequester(), nullptr);
}

TEST_F(RequesterHosting, RequesterLinesAreAskedOncePerRun) {
    Write("work/ask.req");
    // An answer, the text the line is replaced by, and what the run is told. A "*!*" splits the
    // answer into lines, and the marks at its ends are taken off and become flags. If nothing is
    // left, as with "*PAUSE*" alone, the run is aborted although the pause is still noted.
    struct Case {
        const char* answer;
        const char* replaced;
        bool doAll, pause, testMode, abort;
    } cases[] = {
        {"copy a*!*copy b", "copy a\r\ncopy b", false, false, false, false},
        {"*TESTMODE*x *TESTMODE*", "x *TESTMODE*", false, false, true, false},
        {"*DOALLFILES*go*PAUSE*", "go", true, true, false, false},
        {"*PAUSE*", "", false, true, false, true},
        {"", "", false, false, false, true},
    };
    for (const Case& c : cases) {
        // The kept answer lives in this object, so every case needs a new one. UserAbort is reset
        // as well, because the cases with empty text set it.
        RequesterLineRun run;
        app_.UserAbort = kFalse;
        shown_.clear();
        press_ = 1;
        answer_ = c.answer;
        int runs = 0;
        external_->On.ExecuteExternalCommand = [&](int16_t) { ++runs; };
        ASSERT_TRUE(IsRequesterLine("*!requester ask.req"));
        // The second pass must give the same text from the kept answer, without showing the window
        // again.
        for (int pass = 0; pass < 2; ++pass) {
            EXPECT_EQ(AnswerRequesterLine(app_, run, 3, "*!requester ask.req", 5), c.replaced) << c.answer;
        }
        EXPECT_EQ(shown_.size(), *c.answer == 0 ? 2u : 1u) << c.answer;  // an empty answer is not kept
        EXPECT_EQ(runs, 0) << c.answer;  // the interpreter runs the answer itself
        EXPECT_EQ(run.DoAllFiles, c.doAll) << c.answer;
        EXPECT_EQ(run.Pause, c.pause) << c.answer;
        EXPECT_EQ(run.TestMode, c.testMode) << c.answer;
        EXPECT_EQ(IsSet(app_.UserAbort), c.abort) << c.answer;
        // The marks set for asking must not remain, or the next command would take the argument
        // for its own.
        EXPECT_FALSE(IsSet(app_.RequesterInCommand));
        EXPECT_FALSE(IsSet(app_.CommandHasArgument));
    }
    EXPECT_FALSE(IsRequesterLine("*!Copy"));
}

TEST_F(RequesterHosting, AButtonHostingAnEmbeddedRequesterTakesItsLastAnswer) {
    app_.Opt.Buttons[5][0].Lines[0] = "*??*ask.req";
    // The result left by the embedded requester is used as the answer, so no window opens.
    app_.RequesterResult = "del x";
    RequesterLineRun run;
    EXPECT_EQ(AnswerRequesterLine(app_, run, 0, "*??*ask.req", 5), "del x");
    EXPECT_TRUE(shown_.empty());
    EXPECT_EQ(app_.RequestText, "del x");
}

// Adds a main window measured in pixels, as the parent of embedded requesters, and a file of 100
// by 50 pixels whose size makes the stretching easy to check.
class EmbeddedRequesters : public RequesterHosting {
protected:
    void SetUp() override {
        RequesterHosting::SetUp();
        main_.SetScaleMode(ui::ScaleMode::Pixels);
        app_.MainForm = &main_;
        tmp_.write("work/cell.req", "ZARVIK REQUESTER\r\nSIZE 100,50\r\nBUTTON\r\nEND\r\nBUTTON\r\nLEFT 10\r\nEND\r\n");
    }
    ui::Form main_{ws_, "FormMain"};
};

TEST_F(EmbeddedRequesters, ARequesterLiesOverItsCellAndGoesWithItsButton) {
    // The bank's calls as its redraw meets a cell whose button names a requester file.
    provider_->CreateEmbeddedRequester(1);
    ControlRequester* control = provider_->Embedded(1);
    ASSERT_NE(control, nullptr);
    EXPECT_FALSE(control->Surface().Visible());
    // The place is given before the file, so the requester is built at the size of its cell. It
    // stays hidden until then.
    provider_->PlaceEmbeddedRequester(1, 10, 40, 200, 100);
    provider_->InitializeEmbeddedRequester(1, 7, "T:\\work\\cell.req");
    EXPECT_EQ(provider_->Embedded(0), nullptr);
    EXPECT_TRUE(control->Surface().Visible());
    EXPECT_EQ(control->Model.HostIndex, 7);
    // The cell's pixels are the surface's place; the requester is stretched over 3000 twips.
    EXPECT_DOUBLE_EQ(control->Surface().Left(), 10);
    // The 200 pixels are 3000 twips, and spread over the file's width of 100 they give a scale of
    // 30.
    EXPECT_DOUBLE_EQ(control->Surface().Width(), 200);
    EXPECT_FLOAT_EQ(control->Model.ScaleX, 30);
    // Button 0 is the Cancel button, which is hidden in a cell, where there is no window to close.
    EXPECT_FALSE(control->Command(0).Visible());
    EXPECT_TRUE(control->Command(1).Visible());

    // Placing it again moves the requester without reading the file anew.
    provider_->PlaceEmbeddedRequester(1, 50, 60, 100, 40);
    EXPECT_DOUBLE_EQ(control->Surface().Top(), 60);
    // A second create on the same cell keeps the requester it has.
    provider_->CreateEmbeddedRequester(1);
    EXPECT_EQ(provider_->Embedded(1), control);

    provider_->RemoveEmbeddedRequester(1);
    EXPECT_EQ(provider_->Embedded(1), nullptr);
    EXPECT_EQ(provider_->EmbeddedRequesterCount(), 0);
}

TEST_F(EmbeddedRequesters, AMissingFileStaysHidden) {
    provider_->CreateEmbeddedRequester(0);
    // A failed load keeps the requester in its cell, hidden, so the next call can fill the same
    // one with another file.
    provider_->InitializeEmbeddedRequester(0, 0, "T:\\work\\gone.req");
    ASSERT_NE(provider_->Embedded(0), nullptr);
    EXPECT_FALSE(provider_->Embedded(0)->Surface().Visible());
    provider_->InitializeEmbeddedRequester(0, 0, "T:\\work\\cell.req");
    EXPECT_TRUE(provider_->Embedded(0)->Surface().Visible());
    EXPECT_EQ(provider_->EmbeddedRequesterCount(), 1);
}

TEST_F(EmbeddedRequesters, TheBanksShortcutsReachTheCellsRequester) {
    tmp_.write("work/keys.req", "ZARVIK REQUESTER\r\nBUTTON\r\nEND\r\nCHECK\r\nSHORTCUT Ctrl K\r\nEND\r\n");
    provider_->CreateEmbeddedRequester(2);
    provider_->InitializeEmbeddedRequester(2, 7, "T:\\work\\keys.req");
    // The bank passes the key as one word in capitals, and it matches "Ctrl K" from the file. The
    // result tells whether the cell's requester used it, so a cell without one gives false.
    EXPECT_TRUE(provider_->EmbeddedRequesterShortcut(2, "CTRLK"));
    EXPECT_EQ(provider_->Embedded(2)->Check(0).Value(), 1);
    EXPECT_FALSE(provider_->EmbeddedRequesterShortcut(2, "CTRLL"));
    EXPECT_FALSE(provider_->EmbeddedRequesterShortcut(3, "CTRLK"));
}

// A requester's command may reload the bank and take the requester away, or give its cell
// another file, while its button is still being pressed.
TEST_F(EmbeddedRequesters, ACommandThatChangesItsOwnCellLetsThePressFinish) {
    tmp_.write("work/run.req", "ZARVIK REQUESTER\r\nBUTTON\r\nEND\r\nBUTTON\r\nTYPE COMMAND\r\nFUNCTION go\r\nEND\r\n");
    for (const bool removes : {true, false}) {
        auto commands = std::make_unique<test::ScriptedCommands>(app_);
        int runs = 0;
        // This runs in the middle of the button's click, so the requester is removed or rebuilt
        // while its own code is still active.
        commands->On.ExecuteCommand = [&](int16_t, int16_t) {
            ++runs;
            if (removes) {
                provider_->RemoveEmbeddedRequester(4);
            } else {
                provider_->InitializeEmbeddedRequester(4, 7, "T:\\work\\cell.req");
            }
        };
        app_.Commands = std::move(commands);
        provider_->CreateEmbeddedRequester(4);
        provider_->PlaceEmbeddedRequester(4, 10, 40, 200, 100);
        provider_->InitializeEmbeddedRequester(4, 7, "T:\\work\\run.req");
        ControlRequester* control = provider_->Embedded(4);
        ASSERT_NE(control, nullptr);
        // After this click the pointer must not be used again, since the requester may be gone.
        // The second branch therefore asks the provider for it anew.
        control->Command(1).UserClick();
        EXPECT_EQ(runs, 1);
        // The function text is handed over even when the requester does not outlive the press.
        EXPECT_EQ(app_.RequesterResult, "go");
        if (removes) {
            EXPECT_EQ(provider_->Embedded(4), nullptr);
            EXPECT_EQ(provider_->EmbeddedRequesterCount(), 0);
        } else {
            ControlRequester* rebuilt = provider_->Embedded(4);
            ASSERT_NE(rebuilt, nullptr);
            EXPECT_EQ(rebuilt->Model.LoadedPath, "T:\\work\\cell.req");
            // The new file has its own size, but the requester keeps the width of the cell it was
            // placed on.
            EXPECT_DOUBLE_EQ(rebuilt->Surface().Width(), 200);
            EXPECT_TRUE(rebuilt->Surface().Visible());
            provider_->RemoveEmbeddedRequester(4);
        }
    }
}

}  // namespace
}  // namespace zarvik
