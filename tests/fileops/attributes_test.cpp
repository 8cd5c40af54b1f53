#include "fileops/attributes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "fileops/operation_results.h"
#include "operation_fixture.h"
#include "platform/filesystem.h"

namespace zarvik::test {
namespace {

constexpr uint32_t R = platform::kAttrReadOnly, H = platform::kAttrHidden, S = platform::kAttrSystem,
                   A = platform::kAttrArchive;
constexpr int16_t Keep = kAttribKeep, Set = kAttribSet, Clear = kAttribClear;

// "*!Attributes" through its dialog, with the real progress window.
class AttributesTest : public OperationTest {
protected:
    void SetUp() override {
        OperationTest::SetUp();
        app.FileOps = std::make_unique<FileOperationsProvider>(app, std::make_unique<CopyFormWindow>(app));
    }
    // Every showing of the dialog steps its buttons to `modes` and presses `button`.
    void AnswerDialog(std::array<int16_t, 4> modes, const std::string& button = "OK") {
        ws.OnModal("FormAttrib", [this, modes, button](ui::Form& f) {
            auto& dialog = static_cast<FormAttrib&>(f);
            ++dialogShows;
            for (int i = 0; i < 4; ++i) {
                while (app.AttribModes[static_cast<size_t>(i)] != modes[static_cast<size_t>(i)]) {
                    dialog.CommandAttrib[i].UserClick();
                }
            }
            if (button == "All") dialog.CommandAttribAll.UserClick();
            if (button == "Cancel") dialog.CommandAttribCancel.UserClick();
            if (button == "OK") dialog.CommandAttribOK.UserClick();
        });
    }
    static uint32_t Bits(const std::string& path) {
        return platform::GetFileAttributes(path).value_or(0) & (R | H | S | A);
    }
    void Make(const std::string& relative, uint32_t bits) {
        tree.write("src/" + relative, "x");
        ASSERT_TRUE(platform::SetFileAttributes("S:\\" + relative, bits));
    }
    // The program's name of a file outside the drives S: and D: (C: is the host's root).
    std::string OnC(const std::string& relative) const {
        std::string path = "C:" + (tree.path() / relative).string();
        std::replace(path.begin(), path.end(), '/', '\\');
        return path;
    }
    int FormCopyShows() const {
        return static_cast<int>(std::count(ws.ModalShows().begin(), ws.ModalShows().end(), "FormCopy"));
    }
    int dialogShows = 0;
};

// Each attribute is set, cleared or left as it was, as its button says; the bits are kept
// where the README says, so that a listing shows them again.
TEST_F(AttributesTest, EachChoiceSetsClearsOrKeepsItsBit) {
    struct Case {
        uint32_t Before;
        std::array<int16_t, 4> Modes;  // read-only, hidden, system, archive
        uint32_t After;
    };
    const Case cases[] = {
        {A, {Set, Keep, Keep, Keep}, R | A},
        {A, {Set, Set, Set, Clear}, R | H | S},
        {R | H | S | A, {Clear, Clear, Keep, Keep}, S | A},
        {R | H | S | A, {Keep, Keep, Keep, Keep}, R | H | S | A},
        {0, {Keep, Keep, Keep, Set}, A},
        {H | S, {Clear, Set, Clear, Clear}, H},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "before " << c.Before << " after " << c.After);
        Make("f", c.Before);
        ShowBoth();
        Select({"f"});
        AnswerDialog(c.Modes);
        InternalAttributes(app);
        EXPECT_EQ(Bits("S:\\f"), c.After);
        // The listing was read again and shows them.
        EXPECT_EQ(app.Sides[0].DirEntries[0].AttribText().substr(0, 4), AttributeString(c.After).substr(0, 4));
        ASSERT_TRUE(platform::SetFileAttributes("S:\\f", A));
    }
}

// A button steps its choice on from ignore to set to clear and back; the next dialog shows
// the choices the last one left.
TEST_F(AttributesTest, TheDialogStepsAndKeepsItsChoices) {
    {
        FormAttrib dialog(app, ws);
        const char* const expected[] = {"Set", "Clear", "Ignore", "Set"};
        for (const char* caption : expected) {
            dialog.CommandAttrib[0].UserClick();
            EXPECT_EQ(dialog.CommandAttrib[0].Caption(), caption);
        }
        dialog.CommandAttrib[3].UserClick();
        dialog.CommandAttrib[3].UserClick();
        EXPECT_EQ(app.AttribModes, (AttribModeSet{Set, Keep, Keep, Clear}));
        // Each label stands over its attribute's button.
        const int labels[] = {2, 0, 1, 3};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(dialog.LabelAttrib[labels[i]].Left(), dialog.CommandAttrib[i].Left());
            EXPECT_LT(dialog.LabelAttrib[labels[i]].Top(), dialog.CommandAttrib[i].Top());
        }
        EXPECT_EQ(dialog.LabelAttrib[2].Caption(), " Read o.");
    }
    FormAttrib again(app, ws);
    EXPECT_EQ(again.CommandAttrib[0].Caption(), "Set");
    EXPECT_EQ(again.CommandAttrib[1].Caption(), "Ignore");
    EXPECT_EQ(again.CommandAttrib[3].Caption(), "Clear");
}

// OK answers for one row and the next row asks again; All answers for every further row.
TEST_F(AttributesTest, OkAsksForEveryRowAllOnlyOnce) {
    for (const std::string button : {"OK", "All"}) {
        SCOPED_TRACE(button);
        Make("a", A);
        Make("b", A);
        ShowBoth();
        Select({"a", "b"});
        dialogShows = 0;
        AnswerDialog({Set, Keep, Keep, Keep}, button);
        InternalAttributes(app);
        EXPECT_EQ(dialogShows, button == "OK" ? 2 : 1);
        EXPECT_EQ(Bits("S:\\a"), R | A);
        EXPECT_EQ(Bits("S:\\b"), R | A);
        for (const char* name : {"S:\\a", "S:\\b"}) ASSERT_TRUE(platform::SetFileAttributes(name, A));
    }
}

// Cancel at the second row leaves it and every later row as they were, and the window is not
// read again.
TEST_F(AttributesTest, CancelAtTheSecondRowLeavesTheRest) {
    for (const char* name : {"a", "b", "c"}) Make(name, A);
    ShowBoth();
    Select({"a", "b", "c"});
    tree.write("src/new", "made meanwhile");
    int shows = 0;
    ws.OnModal("FormAttrib", [&](ui::Form& f) {
        auto& dialog = static_cast<FormAttrib&>(f);
        if (++shows == 1) {
            dialog.CommandAttrib[0].UserClick();
            dialog.CommandAttribOK.UserClick();
        } else {
            dialog.CommandAttribCancel.UserClick();
        }
    });
    InternalAttributes(app);
    EXPECT_EQ(shows, 2);
    EXPECT_EQ(Bits("S:\\a"), R | A);
    EXPECT_EQ(Bits("S:\\b"), A);
    EXPECT_EQ(Bits("S:\\c"), A);
    EXPECT_EQ(app.Sides[0].LastEntry, 2);  // "new" is not listed: no re-read
}

// A first selected row that is a directory asks once whether to recurse: Yes has each
// selected directory changed with everything below it, an operation of its own, and the
// files changed in place; No changes the selected rows only.
TEST_F(AttributesTest, ADirectoryFirstAsksOnceWhetherToRecurse) {
    for (const int16_t answer : {kRequestYes, kRequestNo}) {
        SCOPED_TRACE(answer);
        std::filesystem::remove_all(tree.path() / "src");
        tree.write("src/d1/x", "x");
        tree.write("src/d1/sub/y", "y");
        tree.write("src/d2/z", "z");
        tree.write("src/f", "f");
        ShowBoth();
        Select({"d1", "d2", "f"});
        requester.Types.clear();
        requester.Answers = {{answer, ""}};
        const int before = FormCopyShows();
        AnswerDialog({Keep, Set, Keep, Keep}, "All");
        InternalAttributes(app);
        EXPECT_EQ(requester.Types, std::vector<int16_t>{7});
        const bool deep = answer == kRequestYes;
        EXPECT_EQ(FormCopyShows() - before, deep ? 2 : 0);
        for (const char* path : {"S:\\d1", "S:\\d2", "S:\\f"}) EXPECT_TRUE(Bits(path) & H) << path;
        for (const char* path : {"S:\\d1\\x", "S:\\d1\\sub", "S:\\d1\\sub\\y", "S:\\d2\\z"}) {
            EXPECT_EQ((Bits(path) & H) != 0, deep) << path;
        }
    }
}

// A first selected row that is a file never asks, and a later directory is changed like a
// file: nothing below it.
TEST_F(AttributesTest, AFileFirstNeverRecurses) {
    tree.write("src/a", "a");
    tree.write("src/b/x", "x");
    app.Sides[0].SortOrder = kFilesFirst;
    ShowBoth();
    Select({"a", "b"});
    AnswerDialog({Keep, Keep, Set, Keep}, "All");
    InternalAttributes(app);
    EXPECT_TRUE(requester.Types.empty());
    EXPECT_TRUE(Bits("S:\\a") & S);
    EXPECT_TRUE(Bits("S:\\b") & S);
    EXPECT_FALSE(Bits("S:\\b\\x") & S);
}

// On a CD-ROM nothing is changed unless writing there is allowed.
TEST_F(AttributesTest, ACdRomIsRefusedUnlessWritingIsAllowed) {
    Make("f", A);
    ShowBoth();
    Select({"f"});
    app.Sides[0].DriveType = 5;
    AnswerDialog({Set, Keep, Keep, Keep});
    InternalAttributes(app);
    ASSERT_EQ(ws.MessageBoxes().size(), 1u);
    EXPECT_EQ(ws.MessageBoxes()[0].Prompt, "Unable to set attributes on CD-Rom !");
    EXPECT_EQ(dialogShows, 0);
    EXPECT_EQ(Bits("S:\\f"), A);
    app.Opt.AllowWriteAccessOnCD = 1;
    app.Sides[0].DriveType = 5;
    Select({"f"});
    InternalAttributes(app);
    EXPECT_EQ(Bits("S:\\f"), R | A);
}

// A row that cannot be changed is told about and the walk goes on; a file system without
// extended attributes is told about once in a command, not for every row.
TEST_F(AttributesTest, FailuresAreToldPerRowAndMissingBitsOnce) {
    for (const char* name : {"a", "b", "c", "d"}) Make(name, A);
    ShowBoth();
    Select({"a", "b", "c", "d"});
    AnswerDialog({Keep, Set, Keep, Keep}, "All");
    std::vector<std::string> set;
    InternalAttributes(app, [&](std::string_view path, uint32_t bits) {
        set.emplace_back(path);
        EXPECT_EQ(bits, H | A);
        if (path == "S:\\a") return platform::AttributeChange::Failed;
        if (path == "S:\\d") return platform::AttributeChange::Done;
        return platform::AttributeChange::DosBitsNotKept;
    });
    EXPECT_EQ(set, (std::vector<std::string>{"S:\\a", "S:\\b", "S:\\c", "S:\\d"}));
    ASSERT_EQ(ws.MessageBoxes().size(), 2u);
    EXPECT_EQ(ws.MessageBoxes()[0].Prompt, "Error setting new attributes. Skipping file !");
    EXPECT_EQ(ws.MessageBoxes()[1].Prompt,
              "The file system of S:\\b keeps no hidden, system or archive attributes; only read-only can change there.");
}

// The operation over a directory: an entry that vanished goes through the error handler and
// is skipped; a link found below is left alone, and so is what it names.
TEST_F(AttributesTest, TheOperationSkipsWhatItCannotChangeAndPassesLinksBy) {
    tree.write("src/d/x", "x");
    tree.write("outside", "o");
    std::filesystem::create_symlink(tree.path() / "outside", tree.path() / "src/d/link");
    const uint32_t outsideBefore = Bits(OnC("outside"));
    auto op = std::make_shared<FileOperation>();
    op->CopyCommand = "Attrib";
    op->AttribModes = {Keep, Set, Keep, Keep};
    for (const char* path : {"S:\\d", "S:\\d\\x", "S:\\d\\gone", "S:\\d\\link"}) {
        CopyListEntry e;
        e.Source = path;
        e.Target = path;
        op->RunningCopyList.push_back(e);
    }
    op->RunningCopyList[0].Size = kDirectorySize;
    op->RunningCopyListLast = 3;
    op->RunningCopyList.resize(9);
    requester.Answers = {{kRequestOk, ""}};
    window.Show(op);
    app.CopyRunning = kFalse;
    EXPECT_EQ(States(*op), (std::vector<int16_t>{0, 0, kStateSkipped, 0}));
    EXPECT_EQ(op->ErrorCount, 1);
    ASSERT_EQ(requester.Types.size(), 1u);  // the question about the entry that is gone
    EXPECT_TRUE(Bits("S:\\d") & H);
    EXPECT_TRUE(Bits("S:\\d\\x") & H);
    EXPECT_EQ(Bits(OnC("outside")), outsideBefore);
}

// Entries swapped since the walk listed them: a file now a link to a file outside, and a folder
// now a link to a folder outside with a file listed below it. Each is named as changed, and
// nothing outside is changed through them.
TEST_F(AttributesTest, AnEntrySwappedForALinkSinceTheListIsNamedAndNotFollowed) {
    tree.write("src/d/x", "x");
    tree.write("outside/x", "o");
    tree.write("outside/y", "o");
    std::filesystem::create_symlink(tree.path() / "outside/x", tree.path() / "src/d/link");
    std::filesystem::create_directory_symlink(tree.path() / "outside", tree.path() / "src/d/sub");
    const uint32_t outsideBefore = Bits(OnC("outside/x"));
    auto op = std::make_shared<FileOperation>();
    op->CopyCommand = "Attrib";
    op->AttribModes = {Keep, Set, Keep, Keep};
    struct Listed {
        const char* Path;
        bool Folder;
    };
    for (const Listed& l : {Listed{"S:\\d", true}, Listed{"S:\\d\\x", false}, Listed{"S:\\d\\link", false},
                            Listed{"S:\\d\\sub", true}, Listed{"S:\\d\\sub\\y", false}}) {
        CopyListEntry e;
        e.Source = l.Path;
        e.Target = l.Path;
        e.Size = l.Folder ? kDirectorySize : 1;
        e.Found = l.Folder ? 0 : kFoundWritable;
        op->RunningCopyList.push_back(e);
    }
    op->RunningCopyList[0].TopLevel = kTrue;
    op->RunningCopyListLast = 4;
    op->RunningCopyList.resize(9);
    window.Show(op);
    app.CopyRunning = kFalse;
    EXPECT_EQ(States(*op), (std::vector<int16_t>{0, 0, kStateChangedKind, kStateChangedKind, kStateChangedKind}));
    EXPECT_TRUE(requester.Types.empty());
    EXPECT_TRUE(Bits("S:\\d\\x") & H);
    for (const char* name : {"outside/x", "outside/y"}) EXPECT_EQ(Bits(OnC(name)), outsideBefore) << name;
    EXPECT_FALSE(Bits(OnC("outside")) & H);
}

}  // namespace
}  // namespace zarvik::test
