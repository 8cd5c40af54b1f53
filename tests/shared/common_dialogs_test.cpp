/*
 * Runs the colour, font and file dialog functions against a headless window system whose handlers
 * play the user. A handler records what the dialog was offered and returns the chosen value, or
 * nullopt for cancel. The test then compares the result, the in-out arguments and the recorded
 * offer with the case's expected values. The window system and the app belong to the fixture and
 * serve all cases of a test.
 */
#include "shared/common_dialogs.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/app.h"
#include "ui/headless.h"
#include "support/test_app.h"

namespace zarvik {
namespace {

class CommonDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        // An inch has 1440 twips, so 15 twips per pixel gives 1440 / 15 = 96. The font sizes
        // expected below depend on this.
        ws.SetTwipsPerPixel(15, 15);  // 96 dots per inch
    }
    // Must stay above app: members are built in declaration order, and app is constructed from ws.
    ui::HeadlessWindowSystem ws;
    test::TestApp app{ws};
};

TEST_F(CommonDialogs, TheColourDialogOpensOnThePassedColourAndCancelKeepsIt) {
    struct Case {
        std::optional<ui::Color> answer;
        int16_t result;
        int32_t after;
    } cases[] = {{ui::RGB(1, 2, 3), -1, static_cast<int32_t>(ui::RGB(1, 2, 3))},
                 {std::nullopt, 0, static_cast<int32_t>(ui::RGB(200, 100, 50))}};
    for (const Case& c : cases) {
        int32_t colour = static_cast<int32_t>(ui::RGB(200, 100, 50));
        // Differs from the passed colour, so the check on it fails if the handler never runs.
        ui::Color offered = 0;
        ws.OnColorDialog([&](ui::Color initial) {
            offered = initial;
            return c.answer;
        });
        EXPECT_EQ(ShowColorDialog(app, nullptr, colour), c.result);
        EXPECT_EQ(offered, ui::RGB(200, 100, 50));
        EXPECT_EQ(colour, c.after);
    }
}

TEST_F(CommonDialogs, FontSizesGoThroughWholePixelsAndWeightsFromMediumAreBold) {
    struct Case {
        const char* what;
        std::optional<ui::Font> answer;
        int16_t result;
        std::string name;
        // Flags use -1 for true and 0 for false. The 9.75 points of the bold case are exactly 13
        // pixels (9.75 * 96 / 72) and are expected back as the whole number 10. The cancelled case
        // expects the starting values unchanged.
        int16_t size, italic, bold;
    } cases[] = {
        {"chosen as offered", ui::Font{"Arial", 12, false, true}, -1, "Arial", 12, -1, 0},
        {"a bold one", ui::Font{"Courier New", 9.75, true, false}, -1, "Courier New", 10, 0, -1},
        {"cancelled", std::nullopt, 0, "Tahoma", 12, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string name = "Tahoma";
        int16_t size = 12, italic = -1, bold = 0;
        std::optional<ui::Font> offered;
        ws.OnFontDialog([&](const ui::Font& initial) {
            offered = initial;
            return c.answer;
        });
        EXPECT_EQ(ShowFontDialog(app, nullptr, name, size, 257, italic, bold), c.result);
        // Stops the test here if the handler never ran, since reading an empty optional below
        // would be undefined.
        ASSERT_TRUE(offered);
        EXPECT_EQ(offered->Name, "Tahoma");
        EXPECT_DOUBLE_EQ(offered->Size, 12);  // 16 pixels at 96 dots per inch
        EXPECT_TRUE(offered->Italic);
        EXPECT_FALSE(offered->Bold);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(italic, c.italic);
        EXPECT_EQ(bold, c.bold);
    }
}

TEST_F(CommonDialogs, TheFileDialogGetsTheRequestAndCancelGivesTheEmptyText) {
    struct Case {
        int16_t save;
        int32_t flags;
        std::optional<std::string> answer;
        std::string result;
    } cases[] = {{0, 4096, "C:\\cfg\\Zarvik.cfg", "C:\\cfg\\Zarvik.cfg"}, {-1, 0, std::nullopt, ""}};
    for (const Case& c : cases) {
        ui::FileDialogRequest seen;
        ws.OnFileDialog([&](const ui::FileDialogRequest& r) {
            seen = r;
            return c.answer;
        });
        int32_t flags = c.flags;
        int16_t save = c.save;
        EXPECT_EQ(ShowFileDialog(app, nullptr, "Load", "C:\\cfg", "Zarvik.cfg",
                                 "Config Files (*.cfg)|*.cfg|All Files (*.*)|*.*", "cfg", flags, save),
                  c.result);
        EXPECT_EQ(seen.Title, "Load");
        EXPECT_EQ(seen.InitialDir, "C:\\cfg");
        EXPECT_EQ(seen.FileName, "Zarvik.cfg");
        EXPECT_EQ(seen.Filter, "Config Files (*.cfg)|*.cfg|All Files (*.*)|*.*");
        EXPECT_EQ(seen.DefaultExt, "cfg");
        EXPECT_EQ(seen.Flags, c.flags);
        // The request carries a plain bool, so the -1 of the save case has to arrive as true.
        EXPECT_EQ(seen.Save, c.save != 0);
    }
}

}  // namespace
}  // namespace zarvik
