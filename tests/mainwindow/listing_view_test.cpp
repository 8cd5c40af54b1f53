// The main window as the view of the listings: commands change the listings and are done; the
// window draws each changed side once when the pass of the event loop ends, and its rows, bars
// and path boxes show what the commands left.
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "app/app.h"
#include "archives/archive_view.h"
#include "archives/read_archive.h"
#include "commands/dispatcher.h"
#include "dirwindows/buffer_ring.h"
#include "dirwindows/listing_access.h"
#include "dirwindows/read_directory.h"
#include "mainwindow/draw_rows.h"
#include "mainwindow/form_main.h"
#include "platform/filesystem.h"
#include "shared/button_def.h"
#include "shared/command_row.h"
#include "shared/language.h"
#include "shared/requester_api.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "ui/headless.h"

namespace zarvik {
namespace {

// A TAR member with its header's checksum, as archivers check it.
std::string TarFile(const std::string& name, const std::string& content) {
    std::string header(512, '\0');
    header.replace(0, name.size(), name);
    header.replace(100, 7, "0000644");
    char size[12];
    std::snprintf(size, sizeof size, "%011o", static_cast<unsigned>(content.size()));
    header.replace(124, 11, size);
    header.replace(136, 11, "00000000000");
    header[156] = '0';
    header.replace(148, 8, "        ");
    unsigned sum = 0;
    for (char c : header) sum += static_cast<unsigned char>(c);
    char field[8];
    std::snprintf(field, sizeof field, "%06o", sum);
    header.replace(148, 7, std::string(field, 6) + '\0');
    return header + content + std::string((512 - content.size() % 512) % 512, '\0');
}

// Answers each request with the next text; past the end it cancels.
class Answers final : public Requester {
public:
    std::deque<std::string> Texts;
    void Show(App& app) override {
        if (Texts.empty()) {
            app.RequestResult = kRequestCancel;
            return;
        }
        app.RequestText = Texts.front();
        Texts.pop_front();
        app.RequestResult = kRequestOk;
    }
    void ClearBoxes() override {}
};

class ListingView : public ::testing::Test {
protected:
    ListingView() {
        tmp.write("left/a.txt", "aaaa");
        tmp.write("left/b.txt", "bb");
        tmp.write("left/c.log", "c");
        tmp.write("left/sub/inner.txt", "i");
        tmp.write("right/r.txt", "r");
        tmp.mkdir("temp");
        platform::SetDriveMap("C=/;T=" + tmp.str());
        SetDefaultTexts(app);
        CreateDirLines(form);
        app.VisibleRows = 10;
        app.Opt.TempDir = "T:\\temp";
        app.Opt.DeleteNotEmptyDirs = 1;
        app.StandardRequester = &answers;
        ws.AnswerMessageBoxes(ui::mb::OK);
        ws.OnModal("FormCopy", [](ui::Form&) {});
        InitDirectoryBuffers(app);
        app.ActiveSide = kRightSide;
        ReadDirectory(app, "T:\\right");
        app.ActiveSide = kLeftSide;
        ReadDirectory(app, "T:\\left");
        ws.RunDeferred();
    }
    ~ListingView() override { platform::SetDriveMap(""); }

    // The names the side's rows show, as a user reads them.
    std::vector<std::string> Rows(int side) {
        std::vector<std::string> names;
        for (int r = 0; r < app.VisibleRows; ++r) {
            const std::string& caption = form.LRLine[r + 100 * side].Caption();
            const std::string name = caption.substr(0, caption.find(' '));
            if (!name.empty()) names.push_back(name);
        }
        return names;
    }
    void Select(std::initializer_list<const char*> names) {
        SideState& s = app.Sides[0];
        for (const char* name : names)
            for (int32_t i = 0; i <= s.LastEntry; ++i)
                if (s.DirEntries[static_cast<size_t>(i)].Name == name) SetEntrySelected(app, 0, i, kTrue);
        MarkSelectionChanged(app);
        ws.RunDeferred();
    }

    // A command given as the user gives it: one pass of the event loop. Returns how often each
    // side's rows were drawn meanwhile.
    std::pair<int, int> Run(int16_t code, std::string argument = {}) {
        const auto before = app.ListingView.Draws;
        {
            ui::InputPass pass(ws);
            if (argument.empty())
                ExecuteCommand(app, code, 0);
            else
                ExecuteCommandWithArgument(app, code, argument);
        }
        return {app.ListingView.Draws[0] - before[0], app.ListingView.Draws[1] - before[1]};
    }

    test::TempDir tmp;
    ui::HeadlessWindowSystem ws;
    test::TestApp app{ws};
    FormMain& form = app.Form;
    Answers answers;
};

using Names = std::vector<std::string>;

// Each command changes what it changes and is done; the window draws a side it changed once, at
// the end of the pass, and leaves a side it did not change alone.
TEST_F(ListingView, EachCommandDrawsAChangedSideOnceAndTheRowsShowWhatItLeft) {
    EXPECT_EQ(Rows(0), (Names{"sub", "a.txt", "b.txt", "c.log"}));
    EXPECT_EQ(Rows(1), (Names{"r.txt"}));

    Select({"a.txt"});
    EXPECT_EQ(Run(6), std::make_pair(1, 1));  // copy
    EXPECT_EQ(Rows(1), (Names{"a.txt", "r.txt"}));
    EXPECT_EQ(Rows(0), (Names{"sub", "a.txt", "b.txt", "c.log"}));

    Select({"b.txt"});
    EXPECT_EQ(Run(7), std::make_pair(1, 1));  // move
    EXPECT_EQ(Rows(0), (Names{"sub", "a.txt", "c.log"}));
    EXPECT_EQ(Rows(1), (Names{"a.txt", "b.txt", "r.txt"}));

    Select({"c.log"});
    answers.Texts = {""};
    EXPECT_EQ(Run(8).first, 1);  // delete
    EXPECT_EQ(Rows(0), (Names{"sub", "a.txt"}));

    Select({"a.txt"});
    answers.Texts = {"renamed.txt"};
    EXPECT_EQ(Run(5).first, 1);
    EXPECT_EQ(Rows(0), (Names{"sub", "renamed.txt"}));

    answers.Texts = {"made"};
    EXPECT_EQ(Run(3), std::make_pair(1, 0));  // a new directory; the other side is left alone
    EXPECT_EQ(Rows(0), (Names{"made", "sub", "renamed.txt"}));
    EXPECT_EQ(Rows(1), (Names{"a.txt", "b.txt", "r.txt"}));

    EXPECT_EQ(Run(46, "*.txt"), std::make_pair(1, 0));  // the display filter
    EXPECT_EQ(Rows(0), (Names{"renamed.txt"}));

    ReadDirectory(app, "T:\\left");
    ws.RunDeferred();
    EXPECT_EQ(Run(74), std::make_pair(1, 0));  // the tree
    EXPECT_EQ(form.LRLine[0].Caption().substr(0, 7), "T:\\left");
    EXPECT_NE(form.LRLine[1].Caption().find("+-made"), std::string::npos);
    EXPECT_NE(form.LRLine[2].Caption().find("+-sub"), std::string::npos);
    EXPECT_EQ(form.LRLine[3].Caption(), "");
}

// Members copied out of an archive: the other side lists them, the archive side shows the
// archive again.
TEST_F(ListingView, AnExtractedMemberShowsOnTheOtherSide) {
    tmp.write("left/pack.tar", TarFile("m1.txt", "one") + TarFile("m2.txt", "two!!") + std::string(1024, '\0'));
    std::string file = "T:\\left\\pack.tar";
    ReadArchive(app, file);
    SetArchiveFile(app, 0, file);
    SetArchivePath(app, 0, "");
    DisplayArchiveInWindow(app, "");
    ws.RunDeferred();
    EXPECT_EQ(Rows(0), (Names{"m1.txt", "m2.txt"}));
    Select({"m2.txt"});

    const int passesBefore = ws.DoEventsCount();
    const auto draws = Run(6);
    // The extraction let events run while the side pointed at the extracted copies: nothing the
    // window shows had changed then.
    EXPECT_GT(ws.DoEventsCount(), passesBefore);
    EXPECT_EQ(draws, std::make_pair(1, 1));
    EXPECT_EQ(Rows(1), (Names{"m2.txt", "r.txt"}));
    EXPECT_EQ(Rows(0), (Names{"m1.txt", "m2.txt"}));
    EXPECT_EQ(form.TextCurDir[0].Text(), "T:\\left");
}

// Many changes to one side in one pass give one drawing, from where the last change asked;
// the bars and the path box follow the side's state.
TEST_F(ListingView, ChangesOfAPassAreDrawnOnceWithTheBarsAndThePathBox) {
    const auto before = app.ListingView.Draws;
    {
        ui::InputPass pass(ws);
        for (int i = 0; i < 3; ++i) {
            SetEntrySelected(app, 0, i, kTrue);
            MarkSelectionChanged(app);
        }
        ScrollListingTo(app, 0, 2);
        EXPECT_EQ(app.ListingView.Draws, before);  // nothing drawn while the handler runs
    }
    EXPECT_EQ(app.ListingView.Draws[0], before[0] + 1);
    EXPECT_EQ(app.ListingView.Draws[1], before[1]);
    EXPECT_EQ(Rows(0), (Names{"b.txt", "c.log"}));  // from the top line
    EXPECT_EQ(app.Sides[0].SelectedCount, 3);
    EXPECT_EQ(form.TextStatusbar.Text().substr(0, 19), "Selected:  3 /  4  ");

    // A listing longer than the window: the bar reaches its last full page; a new place
    // shows in the path box and starts the bar at the top.
    for (int i = 0; i < 30; ++i) tmp.write("right/many/f" + std::to_string(100 + i), "x");
    {
        ui::InputPass pass(ws);
        app.ActiveSide = kRightSide;
        ReadDirectory(app, "T:\\right\\many");
        app.ActiveSide = kLeftSide;
    }
    EXPECT_EQ(form.VerticalScroll[1].Max(), 30 - app.VisibleRows);
    EXPECT_EQ(form.VerticalScroll[1].Value(), 0);
    EXPECT_EQ(form.TextCurDir[1].Text(), "T:\\right\\many");
    {
        ui::InputPass pass(ws);
        ScrollListingTo(app, 1, 7);
    }
    EXPECT_EQ(form.VerticalScroll[1].Value(), 7);
    EXPECT_EQ(Rows(1).front(), "f107");
    EXPECT_EQ(app.ActiveSide, kLeftSide);  // the window's own bar setting is no scroll by the user
}

// A button that reads the other side again when its command is done ("Pack ZIP" of the
// example settings): the status line no longer says that a directory is being read, it shows
// the figures of the side read, as the drawing of that side leaves them.
TEST_F(ListingView, AfterAButtonReadsTheOtherSideTheStatusLineShowsItsFigures) {
    ButtonDef& button = app.Opt.Buttons[0][0];  // the button Run gives the command
    button = {};
    button.Command = kExternalCommandCode;
    button.Lines[0] = "echo packed > " + tmp.str() + "/right/pack.zip";
    button.Flags = kButtonWait | kButtonReReadDestination;
    app.Opt.DOSDelay = 20;
    app.Opt.WINDelay = 20;
    Run(kExternalCommandCode);
    ASSERT_EQ(Rows(1), (Names{"pack.zip", "r.txt"}));
    EXPECT_EQ(form.TextStatusbar.Text(), app.StatusText[1]);
    EXPECT_EQ(form.TextStatusbar.Text().substr(0, 19), "Selected:  0 /  2  ");
}

// A size count shows the row it counts: the side is drawn from there while the count lets
// events run, and from its own top line once done.
TEST_F(ListingView, ADrawingStartsWhereTheLatestChangeAskedFor) {
    {
        ui::InputPass pass(ws);
        ListingShown(app, 0, 2);
    }
    EXPECT_EQ(Rows(0), (Names{"b.txt", "c.log"}));
    {
        ui::InputPass pass(ws);
        ListingShown(app, 0, 2);
        AnnounceChange(app, 0, ListingChange::Rows);
    }
    EXPECT_EQ(Rows(0), (Names{"sub", "a.txt", "b.txt", "c.log"}));
}

}  // namespace
}  // namespace zarvik
