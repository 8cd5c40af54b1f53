/*
 * Compares the command rows of a filled application with lists of expected facts, then tries a
 * bare registry and rows that have no handler. The lists and the registry are checked in both
 * directions: a row nobody listed fails just as a listed row that is absent does. Registration is
 * expected to take a batch whole or not at all, and to keep rows in code order. Running a row
 * without a handler must give one status line and leave listing, path, active side and busy flag
 * as they were.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string_view>
#include <utility>

#include "command_fixture.h"
#include "shared/strings.h"
#include "support/test_app.h"

namespace zarvik::test {
namespace {

// Codes are stored in buttons, file types and settings files: a row under the wrong code
// breaks them all, so the names are listed here once more, by code.
constexpr std::pair<int16_t, std::string_view> kNames[] = {
    {1, "*!Select"}, {2, "*!ByteCount"}, {3, "*!MakeDir"}, {4, "*!Compare"}, {5, "*!Rename"}, {6, "*!Copy"},
    {7, "*!Move"}, {8, "*!Delete"}, {9, "*!Clone"}, {10, "*!Attributes"}, {11, "*!ASCIIView"},
    {12, "*!ASCIIEdit"}, {13, "*!NewFile"}, {14, "*!HexView"}, {15, "*!HexEdit"}, {16, "*!Archive"},
    {17, "*!VirusScan"}, {18, "*!DriveChange"}, {19, "*!ClearBuffers"}, {20, "*!!CopySide"}, {21, "*!ReRead"},
    {22, "*!Parent"}, {23, "*!Root"}, {24, "*!PreviousBuffer"}, {25, "*!NextBuffer"}, {26, "*!ChangeSide"},
    {27, "*!RefreshDriveDir"}, {28, "*!WindowMax"}, {29, "*!WindowMin"}, {30, "*!DirTop"}, {31, "*!DirBottom"},
    {32, "*!!CopyAs"}, {33, "*!!MoveAs"}, {34, "*!HuntPattern"}, {35, "*!Search"}, {36, "*!FindMissing"},
    {37, "*!Review"}, {38, "*!FirstSelected"}, {39, "*!MultiCopy"}, {40, "*!FileInfo"}, {41, "*!Join"},
    {42, "*!Relabel"}, {43, "*!Split"}, {44, "*!Reselect"}, {45, "*!WinStandard"}, {46, "*!Filter"},
    {47, "*!SortOrder"}, {48, "*!NetworkConnect"}, {49, "*!NetworkDisconnect"}, {50, "*!Touch"},
    {51, "*!SaveOutputList"}, {52, "*!FCD2ISO"}, {53, "*!ISO2FCD"}, {54, "*!ExtractReplace"}, {55, "*!GotoDir"},
    {56, "*!ASCIISort"}, {57, "*!ShowBuffers"}, {58, "*!QuickView"}, {59, "*!DezHexConversion"},
    {60, "*!DisplayDirInOtherWindow"}, {61, "*!LoadLanguageFile"}, {62, "*!!Archive-Extract"},
    {63, "*!!Archive-Add"}, {64, "*!!Archive-Test"}, {65, "*!!Archive-View"}, {66, "*!!Archive-ViewDIZ"},
    {67, "*!Batchselect"}, {68, "*!!Select-AllFiles"}, {69, "*!!Select-NoFiles"}, {70, "*!!Select-ToggleFiles"},
    {71, "*!!Select-SelectFiles"}, {72, "*!!Select-MissingFiles"}, {73, "*!EnterCommandline"}, {74, "*!Tree"},
    {75, "*!BytesOccupied"}, {76, "*!PathToDrivelist"}, {77, "*!Message"}, {78, "*!Requester"},
    {79, "*!DeEnCode"}, {80, "*!FindLongNames"}, {81, "*!!!DeleteSecure"}, {82, "*!!DeleteSecureFast"},
    {83, "*!ASCIIFileFilter"}, {84, "*!CloseList"}, {85, "*!!CopyToISO"}, {86, "*!Set"}, {87, "*!Tetris"},
    {88, "*!ReDraw"}, {89, "*!SimulateDoubleClick"}, {90, "*!GetVersion"}, {91, "*!LoadConfig"},
    {92, "*!Properties"}, {93, "*!Recycle"}, {94, "*!ExtractIcons"}, {95, "*!CreateLink"}, {96, "*!ShowNetwork"},
    {97, "*!ExplorerLikeTree"}, {98, "*!AssociateProgram"}, {99, "*!!CopyWithSystemcommand"},
    {100, "*!WaitWinStandard"}, {101, "*!ShowPathLogWindow"}, {102, "*!!CopyMainExe"}, {103, "*!ConvertDMS2ADF"},
    {104, "*!ConvertASCII2Bin"}, {105, "*!Log"}, {106, "*!ReplacePattern"}, {107, "*!SpeedTest"},
    {108, "*!CalculateCRC32"}, {109, "*!QuitZarvik"}, {110, "*!GetCompressedSize"},
    {111, "*!RecursiveGetCompressedSize"}, {112, "*!CRC32Search"}, {113, "*!OpenDrivewindow"},
    {114, "*!NullifyFilesInISO"}, {115, "*!BringToRoot"}, {116, "*!DesignRequester"}, {117, "*!VerifyMameRoms"},
    {118, "*!!CompareDelete"}, {119, "*!VOBCopy"}, {120, "*!!DeleteQuick"}, {123, "*!!CompareCopy"},
    {124, "*!ConvertNeroNRG2ISO"}, {125, "*!ConvertISO2NeroNRG"}, {126, "*!MD5Checksum"}, {127, "*!PDFDestream"},
    {128, "*!CDXAConvert"}, {129, "*!ClearHD"}, {130, "*!ReadFiles"}, {131, "*!ExportArchiveContents"},
    {132, "*!Inflate"}, {133, "*!DeleteMissing"}, {134, "*!ClearDriveCache"}, {135, "*!SpecialCRC32Check"},
    {255, "External Command"}, {666, "Filetype"},
};

using Codes = std::set<int>;

// The guards, by the codes that have them; every other code has none.
const std::pair<CommandGuard, Codes> kGuards[] = {
    {CommandGuard::NotInArchive, {3, 8, 9, 10, 12, 13, 15, 17, 20, 40, 42, 50, 54, 61, 67, 73, 75, 76, 90, 102, 108,
                                  110, 111, 112, 126}},
    {CommandGuard::NeitherSide, {33, 36, 39, 43, 52, 53, 124, 125, 127, 128, 133}},
    {CommandGuard::OtherNotArchive, {4, 32, 41}},
    {CommandGuard::PlainDirectory, {74, 97}},
    {CommandGuard::NoArchiveNorNetwork, {99}},
    {CommandGuard::Move, {7}},
};
// Codes whose rows say NeedsSelection is false. The check negates membership, so a code left out
// is expected to need a selection: 8 is not here, so its row must say true.
const Codes kWithoutSelection = {1,  3,  13, 17, 18, 19, 20, 22, 23, 24, 25, 26, 27,
                                 28, 29, 30, 31, 38, 39, 40, 41, 42, 47, 86, 255};
// Codes whose rows set RunsFree. The dispatcher tests show the effect: handlers of 21, 25 and 109
// find CommandBusy cleared, while 26, which is not listed here, finds it set.
const Codes kRunFree = {19, 20, 21, 22, 23, 24, 25, 28, 29, 44, 47, 88, 109};
// Codes whose rows set ExtractsMembers. Unlike the internal commands, 255 and 666 are reached by
// code and not by name, yet they carry the flag too.
const Codes kExtract = {4, 6, 11, 14, 16, 32, 35, 41, 45, 56, 58, 83, 255, 666};

TEST(CommandRows, EveryCodeHasOneRowWithItsFacts) {
    test::TestApp app;
    std::map<int, std::string_view> names(std::begin(kNames), std::end(kNames));
    std::set<std::string> upper;
    // Starts at 0 and visits the gaps as well, so that 0, 121, 122 and 136 to 254 are proved to
    // have no row.
    for (int code = 0; code <= kFileTypeActionCode; ++code) {
        const CommandRow* row = app.CommandRows.Find(code);
        const auto name = names.find(code);
        // Both sides must agree on whether the code exists. Once this holds, a null row is simply
        // a gap, and for a row that exists the iterator is valid for the name comparison below.
        ASSERT_EQ(row != nullptr, name != names.end()) << "code " << code;
        if (row == nullptr) continue;
        EXPECT_EQ(row->Code, code);
        EXPECT_EQ(row->Name, name->second) << "code " << code;
        // The prefix belongs to the internal commands alone; the names of 255 and 666 do not have
        // it.
        if (code <= kLastInternalCommand) {
            EXPECT_EQ(row->Name.substr(0, 2), "*!") << code;
        }
        // Names are compared in upper case because lookup by name ignores case: two rows differing
        // only in case could not be told apart by what a user types.
        EXPECT_TRUE(upper.insert(UpperCase(row->Name)).second) << "duplicate name " << row->Name;

        // No code stands in two of the sets, so the order of kGuards does not matter. Code 33 ends
        // as NeitherSide; code 6 is in none and keeps None.
        CommandGuard guard = CommandGuard::None;
        for (const auto& [g, codes] : kGuards)
            if (codes.contains(code)) guard = g;
        EXPECT_EQ(row->Guard, guard) << "code " << code;
        EXPECT_EQ(row->NeedsSelection, !kWithoutSelection.contains(code)) << "code " << code;
        EXPECT_EQ(row->RunsFree, kRunFree.contains(code)) << "code " << code;
        EXPECT_EQ(row->ExtractsMembers, kExtract.contains(code)) << "code " << code;
    }
    // The loop sees codes only up to kFileTypeActionCode; the total catches a row registered
    // outside that range.
    EXPECT_EQ(app.CommandRows.Rows().size(), names.size());
}

TEST(CommandRows, ACodeRegisteredTwiceOrReservedIsRefusedWithItsWholeBatch) {
    // One registry serves all the cases, so a row left behind by a refused batch would also
    // disturb the cases after it.
    CommandRegistry rows;
    const CommandRow copy{.Code = 6, .Name = "*!Copy"};
    const CommandRow other{.Code = 7, .Name = "*!Move"};
    const CommandRow first[] = {copy};
    ASSERT_TRUE(rows.Register(first));

    struct Case {
        const char* What;
        std::vector<CommandRow> Batch;
    };
    // Each batch opens with the valid row 7 and has its fault in second place. A registry that
    // added rows while checking them would already hold 7 when it came to the bad one.
    const Case cases[] = {
        {"a code with a row", {other, copy}},
        {"the same code twice in one batch", {other, other}},
        {"a reserved code", {other, CommandRow{.Code = 121}}},
        {"no command", {other, CommandRow{.Code = 0}}},
        {"past the internal commands", {other, CommandRow{.Code = 136}}},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(rows.Register(c.Batch)) << c.What;
        EXPECT_EQ(rows.Find(7), nullptr) << c.What;
    }
    // Given out of order, 255 before 7, to show that the registry sorts: the result is 6, 7, 255.
    // Accepting 7 here also proves that the five refusals left no trace of it.
    const CommandRow second[] = {CommandRow{.Code = 255}, other};
    EXPECT_TRUE(rows.Register(second));
    ASSERT_EQ(rows.Rows().size(), 3u);
    EXPECT_EQ(rows.Rows()[0].Code, 6);  // in code order
    EXPECT_EQ(rows.Rows()[2].Code, 255);
    EXPECT_EQ(rows.Find(6)->Name, "*!Copy");
    EXPECT_EQ(rows.Find(666), nullptr);
}

class PendingRows : public CommandFixture {};

TEST_F(PendingRows, SayTheyAreNotAvailableAndRunNothing) {
    // Every command is built now: these rows stand for commands still to come.
    for (const int16_t code : {40, 83, 103, 135}) Rows.Unbuilt(code);
    // Collected from the registry and not copied from the four codes above, so any other row
    // without a handler goes through the same check.
    std::vector<int16_t> pending;
    for (const CommandRow& row : app.CommandRows.Rows())
        if (row.Handler == nullptr) pending.push_back(row.Code);
    // With no pending row the loop below would pass without checking anything.
    ASSERT_FALSE(pending.empty());
    // Both sides list plain directories, so that no guard stops a command.
    for (const int16_t code : pending) {
        SCOPED_TRACE(code);
        // One entry is selected and one is not, so that a change to the selection would show. The
        // status is emptied for each code, which makes the count of one below belong to this
        // command alone.
        SetListing(0, {{"a.txt", true}, {"b.txt", false}});
        Host.Status.clear();
        const std::string path = app.Sides[0].CurrentPath;
        ExecuteCommand(app, code, 3);
        // The text is built from the row's name, not its description: code 103 gives
        // "*!ConvertDMS2ADF is not available in this version".
        ASSERT_EQ(Host.Status.size(), 1u);
        EXPECT_EQ(Host.Status[0], std::string(app.CommandRows.Find(code)->Name) + " is not available in this version");
        EXPECT_EQ(Shown(0), (std::vector<std::string>{"a.txt", "b.txt"}));
        EXPECT_EQ(app.Sides[0].DirEntries[0].Selected, kTrue);
        EXPECT_EQ(app.Sides[0].CurrentPath, path);
        EXPECT_EQ(app.ActiveSide, 0);
        // A flag left set would make the dispatcher refuse the next command.
        EXPECT_EQ(app.CommandBusy, kFalse);
        EXPECT_TRUE(Host.Messages.empty());
    }
}

}  // namespace
}  // namespace zarvik::test
