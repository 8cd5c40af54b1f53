// The state file of a requester: what the user chose comes back at the next build, as long
// as the requester file is the one the state was saved for.
#include <gtest/gtest.h>

#include <fstream>

#include "requesters/requester_fixture.h"
#include "requesters/requester_state_file.h"
#include "shared/textfile.h"

namespace zarvik::requesters {
namespace {

// Changes the controls of a requester, then builds it again from the same path to see which values
// return. The state file opens with the stamp of the requester file, and its values are taken over
// only when that stamp still matches. Otherwise the controls start from the defaults in the
// requester file. Other tests write damaged state files by hand or leave out the FILE line.
class RequesterState : public test::RequesterFixture {
protected:
    // Gives "(none)" for a file that can't be read, which keeps that case apart from an empty
    // file.
    std::string StateFileText() const {
        const auto bytes = platform::ReadWholeFile("T:\\tmp\\000Zarvik\\ask.sta");
        return bytes ? *bytes : std::string("(none)");
    }
    // The requester file's last-write time moved by `ticks` (100 ns), its content kept.
    void Touch(const std::string& path, int64_t ticks) {
        const auto info = platform::GetFileInfo(path);
        ASSERT_TRUE(info);
        ASSERT_TRUE(platform::SetFileTimes(path, std::nullopt, std::nullopt,
                                           static_cast<platform::FileTime>(static_cast<int64_t>(info->LastWriteTime) + ticks)));
    }
    // The first line names the state file. The label is there to show a kind of element whose text
    // is not saved.
    const std::string body_ = R"(FILE ask.sta
BUTTON
END
BUTTON
TYPE CYCLE
CAPTION Small/s,Large/l
END
BUTTON
TYPE COMMAND
FUNCTION go
END
TEXT
TEXT first
END
TEXT
END
CHECK
END
CHECK
DEFAULT 1
END
COMBOBOX
DEFAULT red
END
LABEL
CAPTION not kept
END
)";
};

TEST_F(RequesterState, EveryKindOfChoiceComesBackAtTheNextBuild) {
    const std::string path = Write("ask.req", body_);
    {
        auto control = Modal(path);
        EXPECT_EQ(StateFileText(), "(none)");  // nothing is written before the user acts
        control->Command(1).UserClick();
        control->Text(0).SetText("typed");
        control->Text(1).SetText("");
        control->Check(0).SetValue(1);
        control->Check(1).SetValue(0);
        control->Combo(0).SetText("blue");
        control->Command(2).UserClick();
    }
    const std::string stamp = StateStamp(path);
    ASSERT_FALSE(stamp.empty());
    // After the stamp come the buttons, texts, boxes and combo boxes, one line per element. Each
    // button has a line, so the cycle's index 1 sits between two zeros; the emptied second text
    // leaves a blank line, and box values carry a leading space.
    EXPECT_EQ(StateFileText(), stamp + "\r\n0\r\n1\r\n0\r\ntyped\r\n\r\n 1\r\n 0\r\nblue\r\n");

    auto again = Modal(path);
    EXPECT_EQ(again->Command(1).Caption(), "@Large");
    EXPECT_EQ(again->Model.ButtonElements[1].Default, "1");
    EXPECT_EQ(again->Text(0).Text(), "typed");
    EXPECT_EQ(again->Text(1).Text(), "");
    EXPECT_EQ(again->Check(0).Value(), 1);
    EXPECT_EQ(again->Check(1).Value(), 0);
    EXPECT_EQ(again->Combo(0).Text(), "blue");
    EXPECT_EQ(again->Label(0).Caption(), "not kept");
}

TEST_F(RequesterState, AnEditedRequesterFileIgnoresTheOldState) {
    const std::string path = Write("ask.req", body_);
    // The requester is a temporary, gone at the end of the statement, so the next build can get
    // the tick only from the state file. A click on a box is enough to write it.
    Modal(path)->Check(0).UserClick();
    // Without this check, the 0 expected after the change could also mean that nothing had been
    // saved.
    ASSERT_EQ(Modal(path)->Check(0).Value(), 1);
    // Saved again within the same second, or to the same second with another size.
    Touch(path, 1);
    // One tick is 100 ns, so the stamp must be finer than whole seconds.
    EXPECT_EQ(Modal(path)->Check(0).Value(), 0);
    Modal(path)->Check(0).UserClick();
    ASSERT_EQ(Modal(path)->Check(0).Value(), 1);
    // Taken before the rewrite and put back after it, so that the size alone tells the two files
    // apart.
    const auto info = platform::GetFileInfo(path);
    Write("ask.req", body_ + "\n");
    ASSERT_TRUE(platform::SetFileTimes(path, std::nullopt, std::nullopt, info->LastWriteTime));
    EXPECT_EQ(Modal(path)->Check(0).Value(), 0);
}

TEST_F(RequesterState, AShortOrForeignStateFileRestoresWhatItCan) {
    const std::string path = Write("ask.req", body_);
    const std::string stamp = StateStamp(path);
    // Restoring goes line by line and stops at the first line it can't use. In the second row the
    // 7 ends it: the text "kept" is already in, but the combo box stays "red" although an "x"
    // follows. The last row gives its length because a plain literal would end at the first zero
    // byte.
    struct Case {
        std::string state;
        const char* text0;
        int check0;
        const char* combo;
    } cases[] = {
        {stamp + "\r\n0\r\n1\r\n0\r\nkept\r\n", "kept", 0, "red"},                // ends in the texts
        {stamp + "\r\n0\r\n1\r\n0\r\nkept\r\n\r\n 7\r\n 1\r\nx\r\n", "kept", 0, "red"},  // 7: no box value
        {"another stamp\r\n0\r\n1\r\n0\r\nforeign\r\n\r\n 1\r\n 1\r\nx\r\n", "first", 0, "red"},
        {"", "first", 0, "red"},
        {std::string("\xff\xfe\0\0", 4), "first", 0, "red"},
    };
    for (const Case& c : cases) {
        // Must come before Modal, since the state is read during the build.
        tmp_.write("tmp/000Zarvik/ask.sta", c.state);
        auto control = Modal(path);
        EXPECT_EQ(control->Text(0).Text(), c.text0) << c.state;
        EXPECT_EQ(control->Check(0).Value(), c.check0) << c.state;
        EXPECT_EQ(control->Combo(0).Text(), c.combo) << c.state;
        // The loading mark has to be back at 0 even when restoring broke off early.
        EXPECT_EQ(control->Model.Loading, 0);
    }
}

TEST_F(RequesterState, ARequesterWithoutFileKeepsNothing) {
    auto control = Modal(Write("plain.req", "BUTTON\nEND\nCHECK\nEND\nBUTTON\nTYPE COMMAND\nEND\n"));
    control->Check(0).UserClick();
    control->Command(1).UserClick();
    // Neither the click nor the command press may create even the folder for state files.
    EXPECT_FALSE(platform::PathExists("T:\\tmp\\000Zarvik"));
}

TEST(RequesterStateStamp, AMissingFileHasTheEmptyStamp) { EXPECT_EQ(StateStamp("Q:\\nowhere.req"), ""); }

}  // namespace
}  // namespace zarvik::requesters
