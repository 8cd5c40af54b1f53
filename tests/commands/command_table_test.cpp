/*
 * Follows a command from its text to its handler. LookupCommandName splits the text into a code
 * and an argument, and ExecuteInternalCommand hands that argument over through CommandArgument and
 * CommandHasArgument, which are valid only while the handler runs. The first tests check the
 * descriptions, the lookup and the selection rule on their own; the RunByName tests put recording
 * handlers in place and check what arrives, what is cleared afterwards and what is said when a
 * name is unknown.
 */
#include <gtest/gtest.h>

#include "command_fixture.h"
#include "shared/strings.h"
#include "support/test_app.h"

namespace zarvik::test {
namespace {

TEST(CommandTable, EveryNamedCodeHasADescription) {
    test::TestApp app;
    SetDefaultTexts(app);
    EXPECT_EQ(app.Language.CommandCount, 136);
    for (int code = 1; code <= kLastInternalCommand; ++code) {
        // These two codes are reserved and have no row, so no description is asked of them.
        if (code == 121 || code == 122) continue;
        EXPECT_FALSE(app.Language.Description(code).empty()) << code;
    }
    EXPECT_EQ(app.Language.Description(6), "Copy selected files");
    EXPECT_EQ(app.Language.Description(39), "Multi Copy - Copy all selected files from all Buffers");
    EXPECT_EQ(app.Language.Description(133), "Delete missing files");
    // The row of the external command has code 255, but its description sits at 136, directly
    // after the internal commands.
    EXPECT_EQ(app.Language.Description(136), "External Command");
}

TEST(CommandTable, LookupTakesTheLongestNameAndTheRestAsArgument) {
    test::TestApp app;
    const CommandRegistry& names = app.CommandRows;
    struct Case {
        const char* Text;
        int Code;  // 0: no command
        // Kept apart from Argument because "*!Copy " has an argument that is empty, while "*!Copy"
        // has none.
        bool HasArgument;
        const char* Argument;
    };
    // "*!DeleteMissing" begins with the names of both 8 and 133, and the longer one wins; with a
    // blank inside, only "*!Delete" still fits. Exactly one blank after the name is dropped, so
    // two blanks leave " x", and none is required: "*!Copyx" is "*!Copy" with "x". A blank before
    // the name prevents any match.
    const Case cases[] = {
        {"*!Copy", 6, false, ""},
        {"*!copy", 6, false, ""},
        {"*!COPY", 6, false, ""},
        {"*!Copy x", 6, true, "x"},
        {"*!Copyx", 6, true, "x"},
        {"*!Copy  x", 6, true, " x"},
        {"*!Copy ", 6, true, ""},
        {"*!DeleteMissing", 133, false, ""},
        {"*!deletemissing", 133, false, ""},
        {"*!Delete Missing", 8, true, "Missing"},
        {"*!Delete", 8, false, ""},
        {"*!!Archive-ViewDIZ", 66, false, ""},
        {"*!!Archive-View", 65, false, ""},
        {"*!!Archive-View x.zip", 65, true, "x.zip"},
        {"*!!archive-add C:\\a b\\x.zip", 63, true, "C:\\a b\\x.zip"},
        {"*!!select-selectfiles \"a b.txt\"", 71, true, "\"a b.txt\""},
        {"*!Select", 1, false, ""},
        {"*!Set TESTMODE=1", 86, true, "TESTMODE=1"},
        {"*!!!DeleteSecure", 81, false, ""},
        {"*!!DeleteSecureFast", 82, false, ""},
        {"*!gotodir C:\\", 55, true, "C:\\"},
        {"Copy", 0, false, ""},
        {"*!", 0, false, ""},
        {"*!Nothing", 0, false, ""},
        {" *!Copy", 0, false, ""},
        {"External Command", 0, false, ""},  // past the named commands
        {"Filetype", 0, false, ""},
    };
    for (const Case& c : cases) {
        const auto found = LookupCommandName(names, 136, c.Text);
        // A failed lookup holds no result to read, so these cases end here.
        if (c.Code == 0) {
            EXPECT_FALSE(found) << c.Text;
            continue;
        }
        ASSERT_TRUE(found) << c.Text;
        EXPECT_EQ(found->Code, c.Code) << c.Text;
        EXPECT_EQ(found->HasArgument, c.HasArgument) << c.Text;
        EXPECT_EQ(found->Argument, c.Argument) << c.Text;
    }
    // Entries past the count are not examined.
    const auto shortTable = LookupCommandName(names, 100, "*!DeleteMissing");
    // With a count of 100, entry 133 is out of reach and the shorter "*!Delete" matches instead,
    // leaving "Missing" as its argument.
    ASSERT_TRUE(shortTable);
    EXPECT_EQ(shortTable->Code, 8);
    EXPECT_EQ(shortTable->Argument, "Missing");
}

TEST(CommandTable, CommandNeedsSelection) {
    test::TestApp app;
    for (int code : {1, 3, 13, 17, 18, 19, 20, 22, 25, 31, 38, 39, 40, 41, 42, 47, 86, 255})
        EXPECT_FALSE(CommandNeedsSelection(app, code)) << code;
    // Codes without a row, here 0, 121 and 136, count as needing a selection.
    for (int code : {0, 2, 4, 6, 8, 16, 21, 32, 37, 43, 46, 48, 85, 87, 121, 135, 136, 666})
        EXPECT_TRUE(CommandNeedsSelection(app, code)) << code;
}

// ---- running commands by name --------------------------------------------------------

class RunByName : public CommandFixture {
protected:
    // Copies taken while the handler runs, since the argument is cleared once the command is over.
    struct Seen {
        int Code;
        std::string Argument;
        Flag HasArgument;
    };
    std::vector<Seen> Ran;

    void SetUp() override {
        CommandFixture::SetUp();
        // Makes a handler that records under a fixed code. The copy hook below captures this maker
        // by value, because the local variable is gone by the time a command runs.
        auto seen = [this](int code) {
            return [this, code](App& a, int16_t) { Ran.push_back({code, a.CommandArgument, a.CommandHasArgument}); };
        };
        // Copy is recorded at the file operation, so the real handler of row 6 still runs; 8 and
        // 133 have their handlers replaced.
        FileOps().OnCopy = [this, seen] { seen(6)(app, 0); };
        Rows.Set(8, seen(8));
        Rows.Set(133, seen(133));
    }
};

TEST_F(RunByName, RunsTheCodeWithItsArgumentAndClearsTheChannelAfterwards) {
    ExecuteInternalCommand(app, "*!DeleteMissing");
    ExecuteInternalCommand(app, "*!delete  two");
    ASSERT_EQ(Ran.size(), 2u);
    EXPECT_EQ(Ran[0].Code, 133);
    EXPECT_EQ(Ran[0].HasArgument, kFalse);
    EXPECT_EQ(Ran[1].Code, 8);
    EXPECT_EQ(Ran[1].Argument, " two");
    EXPECT_EQ(Ran[1].HasArgument, kTrue);
    EXPECT_TRUE(app.CommandArgument.empty());
    EXPECT_EQ(app.CommandHasArgument, kFalse);
    EXPECT_TRUE(Host.Messages.empty());
}

TEST_F(RunByName, HandlersTakeTheArgumentElseTheButtonsFirstLine) {
    // Eight buttons make index 5 valid and leave 99, used at the end, out of range, for which the
    // argument is empty.
    app.Opt.Buttons.resize(8);
    app.Opt.Buttons[5][0].Lines[0] = "KEEPEXTRACTED=1";
    app.Opt.Buttons[5][1].Lines[0] = "DIRECTEXTRACT=1";
    ExecuteInternalCommand(app, "*!set TESTMODE=1");
    EXPECT_EQ(app.Opt.TestMode, 1);
    // No argument is given, so the handler reads the first line of button 5 in the current bank:
    // bank 0 here, bank 1 for the last call.
    ExecuteCommand(app, 86, 5);
    EXPECT_EQ(app.Opt.KeepExtracted, 1);
    app.ExecBank = 1;
    app.CommandHasArgument = kTrue;  // an empty argument counts as none
    ExecuteCommand(app, 86, 5);
    EXPECT_EQ(app.Opt.DirectExtract, 1);
    EXPECT_EQ(GetButtonArgument(app, 99), "");
}

TEST_F(RunByName, UnknownNamesSayCommandUnknownButEmptyAndNoCommandSayNothing) {
    // Leftovers from an earlier command, which must be cleared even though neither of the next two
    // texts runs anything.
    app.CommandArgument = "old";
    app.CommandHasArgument = kTrue;
    ExecuteInternalCommand(app, "*!*NOCOMMAND");
    ExecuteInternalCommand(app, "");
    EXPECT_TRUE(Host.Messages.empty());
    EXPECT_TRUE(app.CommandArgument.empty());
    EXPECT_EQ(app.CommandHasArgument, kFalse);

    ExecuteInternalCommand(app, "*!*nocommand");  // exact text only
    ExecuteInternalCommand(app, "*!Frobnicate");
    ASSERT_EQ(Host.Messages.size(), 2u);
    EXPECT_EQ(Host.Messages[0], "Command unknown !");
    EXPECT_TRUE(Ran.empty());
    EXPECT_EQ(app.CommandDepth, 0);
}

TEST_F(RunByName, FirstSelectedStandsInForBraceF) {
    // "dir" comes first and is selected, so it is the entry that replaces {f}; the fourth field is
    // the short name used with UseDOS83Names.
    SetListing(0, {{"dir", true, true}, {"Long name.txt", true, false, "LONGNA~1.TXT"}});
    ExecuteInternalCommand(app, "*!Copy {f}");
    ExecuteInternalCommand(app, "*!Copy  {f} ");  // blanks do not matter
    ExecuteInternalCommand(app, "*!Copy {F}");    // only the small f
    app.Opt.UseDOS83Names = 1;
    SetListing(0, {{"Long name.txt", true, false, "LONGNA~1.TXT"}});
    ExecuteInternalCommand(app, "*!Copy {f}");
    // With nothing selected there is nothing to put in, and the handler receives the text {f}
    // itself.
    SetListing(0, {{"a.txt", false}});
    ExecuteInternalCommand(app, "*!Copy {f}");

    ASSERT_EQ(Ran.size(), 5u);
    EXPECT_EQ(Ran[0].Argument, "dir");  // directories count as selected entries
    EXPECT_EQ(Ran[1].Argument, "dir");
    EXPECT_EQ(Ran[2].Argument, "{F}");
    EXPECT_EQ(Ran[3].Argument, "LONGNA~1.TXT");
    EXPECT_EQ(Ran[4].Argument, "{f}");  // nothing selected
    for (const auto& r : Ran) EXPECT_EQ(r.HasArgument, kTrue);
}

}  // namespace
}  // namespace zarvik::test
