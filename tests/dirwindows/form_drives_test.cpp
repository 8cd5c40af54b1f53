// The drive pop-up: its buttons and columns, the extra rows, and how a row is chosen or the
// list is dismissed.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "dirwindows/drive_table.h"
#include "dirwindows/drive_table_provider.h"
#include "dirwindows/form_drives.h"
#include "platform/filesystem.h"
#include "shared/clock.h"
#include "shared/language.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "ui/headless.h"

namespace zarvik {
namespace {

// These tests open the drive pop-up over a table of known rows and act on it as a user would. The
// pop-up is modal: the function given to Open runs while the list is shown, and the choice is read
// afterwards from app.RequestText, where an empty text means that nothing was chosen. The same
// form serves one opening after another, so closing has to bring it back to its small size with a
// single button. The screen height set here decides where a new column of buttons begins.
class DrivePopup : public ::testing::Test {
protected:
    void SetUp() override {
        dir.mkdir("d");
        platform::SetDriveMap("C=/;D=" + dir.str() + "/d");
        SetDefaultTexts(app);
        app.Clock = std::make_unique<ManualClock>(3600.5);
        // 837 pixels of 15 twips: 30 buttons of 25 pixels fit below a main window at the top.
        ws.SetScreenSizePx(1024, 837);
        app.Form.Move(app.Form.Left(), 0, app.Form.Width(), app.Form.Height());
        SetRows(12);
    }
    void TearDown() override { platform::SetDriveMap(""); }

    // count rows: C:\, D:\, then user rows.
    void SetRows(int count) {
        for (int i = 0; i < count; ++i)
            app.Opt.DriveList[static_cast<size_t>(i)] = {"C:\\dir" + std::to_string(i), "Dir" + std::to_string(i)};
        // The loop has filled rows 0 and 1 as well, and these lines overwrite them. The count must
        // therefore be at least 2, and the first user row is Dir2.
        app.Opt.DriveList[0] = {"C:\\", "[system]"};
        app.Opt.DriveList[1] = {"D:\\", "[data]"};
        app.Opt.DriveListCount = static_cast<int16_t>(count);
    }

    // Opens the pop-up; `act` runs while it is shown and must close it.
    void Open(const std::function<void(FormDrives&)>& act) {
        // The hook receives the general form type. The cast holds because the hook is registered
        // under the name of this form.
        ws.OnModal("FormDrives", [&](ui::Form& f) { act(static_cast<FormDrives&>(f)); });
        drives.ShowDrivePopup(7000, 3000);
    }

    test::TempDir dir;
    ui::HeadlessWindowSystem ws;
    test::TestApp app{ws};
    DriveTableProvider drives{app};
};

TEST_F(DrivePopup, ButtonsForTheRowsThenTheNetworkAndBufferRowsInColumns) {
    const std::string network = "<Network>";
    const std::string buffers = "<Available Buffers>";
    struct Case {
        int rows;
        Flag read, read2;
        int buttons;
        int columns;
        std::vector<std::string> lastCaptions;
    };
    // Two extra rows follow the table, so 12 rows give 14 buttons. With neither flag set the
    // network row stands in parentheses, with both it stands plain, and with the first alone it is
    // left out, which makes Dir11 the last but one. At 30 buttons a column, 42 need two columns
    // and 92 need four, the last holding two.
    const std::vector<Case> cases = {
        {12, kFalse, kFalse, 14, 1, {"(" + network + ")", buffers}},
        {12, kTrue, kTrue, 14, 1, {network, buffers}},
        {12, kTrue, kFalse, 13, 1, {"Dir11", buffers}},
        {40, kTrue, kTrue, 42, 2, {network, buffers}},
        {90, kTrue, kTrue, 92, 4, {network, buffers}},
    };
    for (const Case& c : cases) {
        SetRows(c.rows);
        app.NetworkInfoRead = c.read;
        app.NetworkInfoRead2 = c.read2;
        // Taken before opening, because the form grows by 2900 for each column after the first.
        const double closedWidth = drives.Popup().Width();
        Open([&](FormDrives& f) {
            ASSERT_EQ(f.RowCount(), c.buttons) << c.rows;
            EXPECT_EQ(f.CommandDriveList.UBound(), c.buttons - 1);
            EXPECT_EQ(f.CommandDriveList[c.buttons - 2].Caption(), c.lastCaptions[0]);
            EXPECT_EQ(f.CommandDriveList[c.buttons - 1].Caption(), c.lastCaptions[1]);
            EXPECT_EQ(f.Width(), closedWidth + 2900 * (c.columns - 1)) << c.rows;
            const int shownRows = std::min(c.buttons, 30);
            // A button and its gap take 26 pixels and the form 8 more, at 15 twips a pixel: 14
            // buttons give (364 + 8) * 15 = 5580.
            EXPECT_EQ(f.Height(), (26 * shownRows + 8) * 15) << c.rows;
            const ui::CommandButton& first = f.CommandDriveList[0];
            if (c.columns > 1) {
                // Button 30 is the first of the second column, level with button 0 and 3 beyond
                // its right edge.
                EXPECT_EQ(f.CommandDriveList[30].Top(), first.Top());
                EXPECT_EQ(f.CommandDriveList[30].Left(), first.Left() + first.Width() + 3);
                EXPECT_EQ(f.CommandDriveList[31].Top(), first.Top() + 26);
            }
            if (c.buttons > 30) {
                EXPECT_EQ(f.CommandDriveList[29].Top(), first.Top() + 29 * 26);
            }
            f.CommandDriveList[0].UserKey(ui::vk::Escape);
        });
        EXPECT_EQ(app.RequestText, "");
        // The extra rows stood in the scratch rows: a full table has them at 91 and 92.
        if (c.rows == 90) {
            EXPECT_EQ(app.Opt.DriveList[90].Root, network);
        }
        // The extra rows are not counted, so the table is as long as before the pop-up was opened.
        EXPECT_EQ(app.Opt.DriveListCount, c.rows);
    }
}

TEST_F(DrivePopup, CaptionsShowRootsWithLabelsAndUserRowsByName) {
    // A root without a label is shown as the root alone, while a user row without a name falls
    // back to its path.
    app.Opt.DriveList[2] = {"A:\\", ""};
    app.Opt.DriveList[3] = {"C:\\unnamed", ""};
    // With 0 the caption uses the label kept in the table, with 1 the label is read from the drive
    // again.
    for (int16_t reread : {0, 1}) {
        app.Opt.ReReadDriveNames = reread;
        Open([&](FormDrives& f) {
            EXPECT_EQ(f.CommandDriveList[0].Caption(), reread ? "C:\\ " + GetDriveName("C:\\") : "C:\\ [system]");
            EXPECT_EQ(f.CommandDriveList[2].Caption(), "A:\\");
            EXPECT_EQ(f.CommandDriveList[3].Caption(), "C:\\unnamed");
            EXPECT_EQ(f.CommandDriveList[4].Caption(), "Dir4");
            f.CommandDriveList[0].UserKey(ui::vk::Escape);
        });
    }
}

TEST_F(DrivePopup, ALetterChoosesItsDriveAndAClickItsRow) {
    // Marks D: as a share whose label has not been read. Choosing it in the first case below
    // replaces the mark.
    app.Opt.DriveList[1].Name = "~Remote~";
    struct Case {
        std::function<void(FormDrives&)> act;
        std::string answer;
    };
    // A letter chooses its drive whichever button receives the key: D on button 5 still gives D:\.
    // A click or the left mouse button takes the button's own row. The right button, on a row or
    // on the form, and a double click on the form close the list without a choice.
    const std::vector<Case> cases = {
        {[](FormDrives& f) { f.CommandDriveList[5].UserKey('D'); }, "D:\\"},
        {[](FormDrives& f) { f.CommandDriveList[5].UserClick(); }, "C:\\dir5"},
        {[](FormDrives& f) { f.CommandDriveList[0].UserMouseUp(ui::kLeftButton, 0, 5, 5); }, "C:\\"},
        {[](FormDrives& f) { f.CommandDriveList[3].UserMouseUp(ui::kRightButton, 0, 5, 5); }, ""},
        {[](FormDrives& f) { f.UserMouseUp(ui::kRightButton, 0, 5, 5); }, ""},
        {[](FormDrives& f) { f.UserDblClick(); }, ""},
        {[](FormDrives& f) {
             f.CommandDriveList[0].UserKey('Q');  // no such drive: the list stays
             EXPECT_TRUE(f.Visible());
             f.CommandDriveList[0].UserKey(ui::vk::Escape);
         },
         ""},
    };
    for (const Case& c : cases) {
        // An old text is put in first, so that a dismissed list is seen to empty the answer and
        // not merely to leave it alone.
        app.RequestText = "stale";
        Open(c.act);
        EXPECT_EQ(app.RequestText, c.answer);
    }
    // The share chosen had its label looked up, and the table keeps it.
    EXPECT_EQ(app.Opt.DriveList[1].Name, GetDriveName("D:\\"));
}

TEST_F(DrivePopup, ARightClickWhileOpeningDoesNotCloseItAndClosingRecordsTheTime) {
    FormDrives& form = drives.Popup();
    bool stayed = false;
    ws.OnDoEvents([&] {
        // Events run at other times too. Only the moment counts when the form is visible but
        // Activating is still set.
        if (!form.Visible() || form.Activating == 0) return;
        // The same right click closes the list once it is fully open, so here Activating must hold
        // it off.
        form.CommandDriveList[0].UserMouseUp(ui::kRightButton, 0, 5, 5);
        stayed = form.Visible();
    });
    Open([&](FormDrives& f) {
        EXPECT_EQ(f.Activating, 0);
        f.CommandDriveList[1].UserKey('C');
    });
    // It starts as false, so this also fails if the hook never met the form while it was opening.
    EXPECT_TRUE(stayed);
    EXPECT_EQ(app.RequestText, "C:\\");
    // Closed: back to its small size with only the design button, and the bank told when.
    EXPECT_EQ(form.CommandDriveList.UBound(), 0);
    EXPECT_EQ(form.Width(), 2970);
    EXPECT_EQ(form.Height(), 2640);
    // The clock stands at 3600.5, and the time is kept as a whole number.
    EXPECT_EQ(app.DriveDialogClosedTime, 3600);
}

}  // namespace
}  // namespace zarvik
