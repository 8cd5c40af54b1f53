// The on/off list of the options window against the definition of the 51 options: their
// English captions, "*!Set" keys, sections and built-in values, the settings file that keeps
// them, and the ticks the list shows and gives back.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "app/app.h"
#include "configedit/option_list.h"
#include "shared/language.h"
#include "shared/option_changes.h"
#include "shared/options.h"
#include "shared/set_option.h"
#include "shared/settings_file.h"
#include "shared/settings_sample.h"
#include "ui/controls.h"
#include "ui/headless.h"
#include "support/test_app.h"

namespace zarvik {
namespace {

// A hand-written table of the options is held against the program's own texts, keys, rows and
// default values. The first test goes through it option by option and uses fresh apps to set each
// one by its key and to send it through a settings file. The fixture below fills a bare list box
// from the settings, changes ticks and reads them back. The option number links everything: it is
// the position in the table, the offset from language text 600 and the data stored with a row. The
// section values are likewise the text numbers of the headers.
enum Section { kGlobal = 160, kDirWindow = 161, kFileOps = 162, kLooks = 163, kArchive = 164, kTest = 165 };

// The number of an option is its position in the table below, so an entry put in the middle would
// renumber all that follow.
struct Defined {
    const char* Caption;
    const char* Key;  // "" when "*!Set" does not reach the option
    Section In;
    // Has to be 0 or 1, because the opposite value is worked out as 1 - BuiltIn.
    int16_t BuiltIn;
};

// The options as defined, by number.
const Defined kDefined[kFlagOptionCount] = {
    {"Cursor follows click", "KEYLINETOCLICK", kDirWindow, 1},
    {"Keypress moves Directorydisplay", "FOLLOWKEYPRESS", kDirWindow, 1},
    {"Use DOS 8+3 Names", "USEDOS83NAMES", kLooks, 0},
    {"Disable Directorybuffering", "DISABLEDIRECTORYBUFFERING", kDirWindow, 0},
    {"Allow SHIFT for multisel.", "USESHIFTFORMULTISELECT", kDirWindow, 0},
    {"Disable Timer", "TIMERDISABLED", kLooks, 0},
    {"Rename to move", "RENAMETOMOVE", kFileOps, 1},
    {"ReRead always", "REREADALWAYS", kDirWindow, 0},
    {"Use Filetype-color", "USEFILETYPECOLOR", kLooks, 1},
    {"Ignore 'Read-Only' flags", "ALWAYSIGNOREREADONLY", kFileOps, 0},
    {"Parent only in Archives", "USEPARENTINARCHIVES", kArchive, 1},
    {"ReRead if same", "REREADIFSAME", kDirWindow, 0},
    {"Keep defective files", "KEEPDEFECTIVEFILES", kFileOps, 0},
    {"Stay in Archive Requester", "STAYINARCHIVEREQUESTER", kArchive, 0},
    {"Parent from Root shows Drives", "PARENTFROMROOTSHOWSDRIVES", kDirWindow, 0},
    {"Save Windowposition", "SAVEWINDOWPOSITION", kLooks, 0},
    {"Keep extracted files", "KEEPEXTRACTED", kArchive, 0},
    {"Stick at position on Reread", "STICKATPOSONREREAD", kDirWindow, 0},
    {"Exit at once", "EXITATONCE", kGlobal, 0},
    {"Delete non empty directories", "DELETENOTEMPTYDIRS", kFileOps, 0},
    {"Replace all files on copy", "REPLACEALL", kFileOps, 0},
    {"Archivet. auto check", "ARCHIVEAUTOCHECK", kArchive, 1},
    {"Autosense Filename length", "AUTOSENSENAMELENGTH", kLooks, 0},
    {"Handle dropped files directly", "DIRECTDRAGDROP", kFileOps, 0},
    {"Auto Notification", "AUTONOTIFICATION", kDirWindow, 0},
    {"Reread drivenames", "REREADDRIVENAMES", kGlobal, 0},
    {"Allow pictures in buttons", "ALLOWPICTURES", kLooks, 0},
    {"'Copy' extracts files directly", "DIRECTEXTRACT", kArchive, 0},
    {"Testmode", "TESTMODE", kTest, 0},
    {"No Tooltips in Dir-Window", "NOTOOLTIPSINDIRWINDOW", kLooks, 1},
    {"Show Bytes/Sec", "", kLooks, 1},
    {"Set 'A'-flag on copied files", "SETAFLAG", kFileOps, 0},
    {"Disable Content-check when displaying", "DISABLECONTENTCHECK", kFileOps, 1},
    {"Right Button activates Pop-Up Menu", "", kDirWindow, 0},
    {"Enable k-Separators in Dir-windows", "ENABLEKSEPARATORS", kLooks, 0},
    {"Disable Path-logging", "", kDirWindow, 0},
    {"Enter invalid archives", "ENTERINVALIDARCHIVES", kArchive, 1},
    {"Autoadjust displaywidth of filenames", "AUTOADJUSTDISPLAYWIDTH", kLooks, 1},
    {"Draw border around buttons", "DRAWBORDER", kLooks, 1},
    {"Use already read Network information on startup", "", kGlobal, 0},
    {"Use Tray when minimized", "USETRAYWHENMINIMIZED", kGlobal, 0},
    {"Allow write access on CD-Drives (for Packet-CD)", "ALLOWWRITEACCESSONCD", kFileOps, 0},
    {"Buttons at top of window", "", kLooks, 0},
    {"Auto Notification: Ignore selected files", "", kDirWindow, 0},
    {"CopyToISO: Do not set new filesize", "DONOTSETNEWSIZEONCOPYTOISO", kArchive, 0},
    {"Hide System and Hidden files in dir-display", "HIDESYSTEMFILES", kFileOps, 0},
    {"Use automatic ISO-Offset calculation", "AUTOISOOFFSETCALCULATION", kGlobal, 1},
    {"Display average data rate for the last 10MB during copy", "SHOWDYNAMICRATE", kFileOps, 1},
    {"Allow comparison of files with different size", "ALLOWCOMPAREOFDIFFERENTSIZES", kFileOps, 0},
    {"Do not use DLL to access files (= filesize limit 2Gig)", "DONOTUSEDLLTOACCESSFILES", kFileOps, 0},
    {"Use Window-Messages (like Mousewheel support). Change requires save+restart !", "", kGlobal, 0},
};

// The option the settings file leaves out.
constexpr int kNotInFile = 12;

// The section header above each option's row.
std::map<int, int> SectionOfRows() {
    // Rows are read from top to bottom and each option gets the last header seen. An option ahead
    // of any header would get -1, which matches no section.
    std::map<int, int> section;
    int header = -1;
    for (const OptionListRow& row : kOptionListRows) {
        if (row.Header >= 0)
            header = row.Header;
        else
            section[row.Option] = header;
    }
    return section;
}

TEST(OptionList, EachOptionAgreesWithItsCaptionKeySectionDefaultAndFileLine) {
    test::TestApp app;
    SetDefaultTexts(app);
    const Options defaults;
    const std::map<int, int> section = SectionOfRows();
    // The map counts distinct option numbers. The test stops here if one is lacking, since the
    // lookup with at() below would throw.
    ASSERT_EQ(section.size(), static_cast<size_t>(kFlagOptionCount)) << "each option has one row";
    for (int i = 0; i < kFlagOptionCount; ++i) {
        const Defined& d = kDefined[i];
        SCOPED_TRACE("option " + std::to_string(i) + " " + d.Caption);
        EXPECT_EQ(app.Language.Text(600 + i), d.Caption);
        EXPECT_EQ(FlagOptions[static_cast<size_t>(i)].Key, d.Key);
        EXPECT_EQ(section.at(i), d.In);
        EXPECT_EQ(GetFlagOption(defaults, i), d.BuiltIn);

        // "*!Set" with the key reaches this option and no other.
        if (*d.Key != '\0') {
            // A new app for each key starts from the built-in values, so any option that differs
            // afterwards was changed by this one call.
            test::TestApp set;
            // The opposite of the built-in value is set: option 0 is 1 and gets
            // "KEYLINETOCLICK=0", option 2 is 0 and gets "USEDOS83NAMES=1".
            SetOptionText(set, std::string(d.Key) + "=" + (d.BuiltIn == 1 ? "0" : "1"));
            for (int j = 0; j < kFlagOptionCount; ++j)
                EXPECT_EQ(GetFlagOption(set.Opt, j), j == i ? 1 - d.BuiltIn : kDefined[j].BuiltIn) << "option " << j;
        }

        // The settings file keeps the option apart from all others.
        test::TestApp written;
        // Only option i is 1 here, so two options sharing one place in the file would show up as a
        // wrong value in the other.
        for (int j = 0; j < kFlagOptionCount; ++j) SetFlagOption(written.Opt, j, j == i ? 1 : 0);
        StoreWindowSize(written.Opt.MainWindowSizes, 15360, 11520, WindowPlace{0, 0, 5000, 5000});
        StoreWindowSize(written.Opt.DriveWindowSizes, 15360, 11520, WindowPlace{0, 0, 500, 11520});
        test::TestApp read;
        // The receiving app starts with every flag the other way round, so a right value after
        // reading can only have come from the file.
        for (int j = 0; j < kFlagOptionCount; ++j) SetFlagOption(read.Opt, j, j == i ? 0 : 1);
        const SettingsReadResult result = ReadSettings(WriteSettings(written), read, test::SampleContext());
        ASSERT_TRUE(result.Complete) << result.Error;
        // Option 12 is not in the file and keeps its starting value: 0 when it is the option under
        // test, 1 in every other round. That is why the loop below passes over it.
        EXPECT_EQ(GetFlagOption(read.Opt, i), i == kNotInFile ? 0 : 1);
        for (int j = 0; j < kFlagOptionCount; ++j) {
            if (j == i || j == kNotInFile) continue;
            EXPECT_EQ(GetFlagOption(read.Opt, j), 0) << "option " << j;
        }
    }
}

// Tests the filling and reading of the list alone, on an empty form, without opening the options
// window.
class OptionListBox : public ::testing::Test {
protected:
    void SetUp() override { SetDefaultTexts(app); }
    // Gives the option numbers of the ticked rows as a set, so a comparison does not depend on the
    // order of the rows.
    std::set<int> Ticked() const {
        std::set<int> ticked;
        for (int r = 0; r < list.ListCount(); ++r)
            if (list.Checked(r)) ticked.insert(static_cast<int>(list.ItemData(r)));
        return ticked;
    }
    int RowOf(int option) const {
        for (int r = 0; r < list.ListCount(); ++r)
            if (list.ItemData(r) == option) return r;
        return -1;
    }

    // The order matters: the form is built on ws and the list on the form, and they are destroyed
    // in reverse.
    test::TestApp app;
    ui::HeadlessWindowSystem ws;
    ui::Form form{ws, "FormOptions"};
    ui::ListBox list{form, "ListOptions"};
};

TEST_F(OptionListBox, TheBuiltInValuesTickTheirOptionsUnderSixHeaders) {
    list.SetCheckBoxes(true);
    FillOptionList(list, app.Language, app.Opt);
    ASSERT_EQ(list.ListCount(), kOptionListRowCount);
    EXPECT_EQ(list.ListIndex(), 0);
    EXPECT_EQ(list.List(0), app.Language.Text(160));
    // Six headers and 51 options make 57 rows, so row 56 is the last.
    EXPECT_EQ(list.List(56), "Testmode");
    // These are the fourteen options whose built-in value is 1 in the table above.
    EXPECT_EQ(Ticked(), (std::set<int>{0, 1, 6, 8, 10, 21, 29, 30, 32, 36, 37, 38, 46, 47}));
}

TEST_F(OptionListBox, OnlyAOneIsTickedAndTheTicksComeBackAsOnesAndZeros) {
    // Both values are nonzero but not 1. A plain test for nonzero would tick them.
    SetFlagOption(app.Opt, 3, -1);
    SetFlagOption(app.Opt, 4, 2);
    SetFlagOption(app.Opt, 50, 1);
    FillOptionList(list, app.Language, app.Opt);
    EXPECT_FALSE(list.Checked(RowOf(3)));
    EXPECT_FALSE(list.Checked(RowOf(4)));
    EXPECT_TRUE(list.Checked(RowOf(50)));
    list.SetChecked(0, true);                 // a header: nothing reads it
    list.SetChecked(RowOf(28), true);         // Testmode, the last row
    list.SetChecked(RowOf(0), false);
    // The result is indexed by option number and not by row. Option 3 went in as -1 and comes back
    // as 0, while option 1, left alone, keeps its 1.
    const auto flags = OptionListFlags(list);
    EXPECT_EQ(flags[3], 0);
    EXPECT_EQ(flags[28], 1);
    EXPECT_EQ(flags[0], 0);
    EXPECT_EQ(flags[1], 1);
    // Reading the ticks left the settings as they were, and filling again starts from those, so
    // the tick on the header is gone.
    FillOptionList(list, app.Language, app.Opt);
    EXPECT_FALSE(list.Checked(0));
}

// Two options with one caption each keep their own tick: rows are tied to option numbers.
TEST_F(OptionListBox, TwoEqualCaptionsKeepTheirOptionsApart) {
    // The two options lie in different sections. A search by caption would find the same row for
    // both, and one tick would overwrite the other.
    app.Language.LanguageText[600 + 5] = "Same";
    app.Language.LanguageText[600 + 9] = "Same";
    SetFlagOption(app.Opt, 5, 1);
    SetFlagOption(app.Opt, 9, 0);
    FillOptionList(list, app.Language, app.Opt);
    EXPECT_TRUE(list.Checked(RowOf(5)));
    EXPECT_FALSE(list.Checked(RowOf(9)));
    // The ticks are swapped before reading, so the way back is tested with values other than those
    // the list was filled with.
    list.SetChecked(RowOf(9), true);
    list.SetChecked(RowOf(5), false);
    const auto flags = OptionListFlags(list);
    EXPECT_EQ(flags[5], 0);
    EXPECT_EQ(flags[9], 1);
}

// While the configuration menu holds change notification off, option 24 shows it as it was.
TEST_F(OptionListBox, ChangeNotificationShowsAsTheMenuFoundIt) {
    app.Opt.AutoRefresh = 1;
    // The hold must come after the 1 is set, since the list has to show the value found at that
    // moment and not the held one.
    HoldChangeNotification(app.Opt);
    FillOptionList(list, app.Language, app.Opt);
    EXPECT_TRUE(list.Checked(RowOf(kAutoNotificationOption)));
}

}  // namespace
}  // namespace zarvik
