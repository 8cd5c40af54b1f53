// Design mode: the requester editor's preview, its design operations (each written to the
// file and read back at once) and the Shift-drags that move and resize elements.
#include <gtest/gtest.h>

#include "design_fixture.h"

namespace zarvik::requesters {
namespace {

using test::DesignFixture;

// Drives ControlRequester as the requester editor does and compares three things after each step:
// the model, the headless controls and the text of the file. An element is chosen with
// SetControlIndex and GetProperties_, which puts its values in app_.DesignElement; SaveProperties_
// takes them from there back into the model and the file. AddControl and DeleteControl write the
// file and read it back at once, whereas a drag changes just the control and the model until the
// next save. Positions are twips in the model and pixels in the file, 15 to 1.
class RequesterDesignMode : public DesignFixture {
protected:
    // The block of the file that begins with this line, up to its End.
    std::string Block(const std::string& text, const std::string& opening, int which = 0) const {
        // The argument which counts from 0. Each further search starts one character after the
        // last hit, so the same opening line isn't found twice; an empty string means there are
        // too few blocks.
        size_t at = 0;
        for (int k = 0; k <= which; ++k) {
            at = text.find(opening + "\r\n", k == 0 ? 0 : at + 1);
            if (at == std::string::npos) return {};
        }
        // The added 5 is the length of "End" with its line end, so the block is returned with its
        // closing line.
        return text.substr(at, text.find("End\r\n", at) + 5 - at);
    }
};

// Values left out of a block carry over from the element of the same type before it. Button One
// has just LEFT 80 and so stands at 1200, 150 twips with a size of 900 by 300; L2 stands at 1800,
// 1500 with 750 by 225. The tests below rely on these numbers.
constexpr const char* kThreeButtons =
    "SIZE 300,200\r\nFOREGROUND 0,128,0\r\n"
    "BUTTON\r\nLEFT 10\r\nTOP 10\r\nWIDTH 60\r\nHEIGHT 20\r\nCAPTION Cancel\r\nEND\r\n"
    "BUTTON\r\nLEFT 80\r\nCAPTION One\r\nPICTURE pic.bmp\r\nEND\r\n"
    "BUTTON\r\nLEFT 150\r\nTOP 40\r\nCAPTION Two\r\nEND\r\n"
    "LABEL\r\nLEFT 5\r\nTOP 100\r\nWIDTH 50\r\nHEIGHT 15\r\nCAPTION L0\r\nEND\r\n"
    "LABEL\r\nLEFT 60\r\nCAPTION L1\r\nEND\r\n"
    "LABEL\r\nLEFT 120\r\nCAPTION L2\r\nEND\r\n"
    "COMBOBOX\r\nLEFT 10\r\nTOP 150\r\nWIDTH 80\r\nADD a\r\nEND\r\n";

// A new element takes its top, size and, for a button, its picture from the last one of its type,
// and starts at left 0. A type the file doesn't have yet, such as Check, starts with zeros
// instead.
TEST_F(RequesterDesignMode, EachTypeIsAddedAfterItsLastElementWrittenAndReadBack) {
    struct Case {
        int type;
        const char* block;  // the opening line of the new block, or of the geometry lines
        const char* written;
    } cases[] = {
        // Level with the last one of its type and of its size, at the left edge.
        {1, "Button", "Button\r\n Top 40\r\n Left 0\r\n Height 20\r\n Width 60\r\n Caption none\r\n Function none\r\n"
                      " Default 0\r\n Type none\r\n ID 0\r\n ToolTip \r\n Picture pic.bmp\r\n"},
        {2, "Check", "Check\r\n Top 0\r\n Left 0\r\n Height 0\r\n Width 0\r\n Caption \r\n Default 0\r\n"},
        {3, "Label", "Label\r\n Top 100\r\n Left 0\r\n Height 15\r\n Width 50\r\n Caption none\r\n"},
        {4, "Text", "Text\r\n Top 0\r\n Left 0\r\n Height 0\r\n Width 0\r\n Text \r\n ID 0\r\n"},
        {5, "ComboBox", "ComboBox\r\n Top 150\r\n Left 0\r\n Height 0\r\n Width 80\r\n ID 0\r\n Foreground 0,0,0\r\n"
                        " Background 255,255,255\r\n Shortcut \r\n Default \r\nEnd\r\n"},
        // A flat rectangle that shows as a 30-pixel line, in the drawing colour of the file.
        {6, "Foreground 0,128,0", "Foreground 0,128,0\r\nRectangle 1,1,30,1\r\nForeground 0,128,0\r\n"},
        {7, "Variable", "Variable\r\n ID 0\r\n Value \r\nEnd\r\n"},
    };
    for (const Case& c : cases) {
        // The file is written afresh for each case, so the counts don't depend on the types added
        // before.
        auto control = Design(Write("add.req", kThreeButtons));
        const auto type = static_cast<ElementType>(c.type);
        const int16_t before = control->Model.Count(type);
        control->AddControl(c.type);
        EXPECT_EQ(control->Writes(), 1) << c.type;
        EXPECT_EQ(control->Model.Count(type), before + 1) << "read back with the new element: " << c.type;
        const std::string text = Read("add.req");
        // Indexes start at 0, so the old count is the index of the new block. Geometry has no
        // block with an opening line of its own, and its lines are looked for from the first
        // match.
        const int existing = type == ElementType::Geometry ? 0 : before;
        // Just the beginning is compared, because a block such as the label's goes on with further
        // values after those listed.
        EXPECT_TRUE(Block(text, c.block, existing).starts_with(c.written)) << c.type << "\n" << text;
        // Geometry is drawn on the surface and a variable is never shown, so neither has a control
        // to look for.
        if (type != ElementType::Geometry && type != ElementType::Variable) {
            EXPECT_TRUE(control->Has(type, before)) << c.type;
        }
    }
}

TEST_F(RequesterDesignMode, DeletingMovesTheLaterElementsUpAndLeavesNoneCurrent) {
    auto control = Design(Write("del.req", kThreeButtons));
    // The index has to be set before GetProperties_ and DeleteControl, which are told the type
    // alone and act on the current index.
    control->SetControlIndex(1);
    control->GetProperties_(static_cast<int32_t>(ElementType::Label));
    EXPECT_EQ(app_.DesignElement.Caption, "L1");
    control->DeleteControl(static_cast<int32_t>(ElementType::Label));
    ASSERT_EQ(control->Model.NumLabels, 2);
    EXPECT_EQ(control->Model.LabelElements[0].Caption, "L0");
    EXPECT_EQ(control->Model.LabelElements[1].Caption, "L2");
    EXPECT_EQ(control->Label(1).Caption(), "L2");
    // The highest index, not the count: two labels are left, so it is 1.
    EXPECT_EQ(control->GetMaxNumber(static_cast<int32_t>(ElementType::Label)), 1);

    // The fields still hold the deleted label; taking them now must not overwrite L2.
    int32_t type = 0;
    int32_t index = 0;
    control->GetControlIndexAndType(type, index);
    EXPECT_EQ(type, static_cast<int32_t>(ElementType::Label));
    // The type stays but the index is -1, which marks that no element is chosen. Had it stayed at
    // 1, it would now mean L2, which moved up into that place.
    EXPECT_EQ(index, -1);
    control->SaveProperties_();
    EXPECT_EQ(control->Model.LabelElements[1].Caption, "L2");
    const std::string text = Read("del.req");
    EXPECT_EQ(text.find("L1"), std::string::npos);
    EXPECT_NE(text.find(" Caption L2\r\n"), std::string::npos);
}

TEST_F(RequesterDesignMode, TheEditedElementIsWrittenAndShownAsTheEditorGaveIt) {
    auto control = Design(Write("edit.req", kThreeButtons));
    control->SetControlIndex(2);
    control->GetProperties_(static_cast<int32_t>(ElementType::Button));
    // The editor's fields are in twips, so 10 * 15 is 150 here and on the control, and is written
    // to the file as Left 10.
    app_.DesignElement.Left = 10 * 15;
    app_.DesignElement.Caption = "Three";
    control->SaveProperties_();
    EXPECT_EQ(control->Command(2).Left(), 150);
    EXPECT_EQ(control->Command(2).Caption(), "Three");
    EXPECT_NE(Block(Read("edit.req"), "Button", 2).find(" Left 10\r\n"), std::string::npos);
}

// The result is the count less one, so a type without elements gives -1. Numbers outside the types
// 1 to 7 give 0, which therefore doesn't prove that an element exists.
TEST_F(RequesterDesignMode, HighestIndexes) {
    auto control = Design(Write("max.req", kThreeButtons));
    EXPECT_EQ(control->GetMaxNumber(1), 2);
    EXPECT_EQ(control->GetMaxNumber(3), 2);
    EXPECT_EQ(control->GetMaxNumber(2), -1);
    EXPECT_EQ(control->GetMaxNumber(6), -1);
    EXPECT_EQ(control->GetMaxNumber(0), 0);
    EXPECT_EQ(control->GetMaxNumber(8), 0);
}

// A path without a file leaves the control invalid but still open to design operations. The first
// AddControl creates the file and reads it back, which is what makes the control valid.
TEST_F(RequesterDesignMode, AFileStillToBeMadeGetsItsFirstElements) {
    auto control = Design("T:\\new.req");
    EXPECT_EQ(control->IsValid(), 0);
    EXPECT_FALSE(control->Command(0).Visible()) << "the preview shows no element the file does not have";
    control->AddControl(static_cast<int32_t>(ElementType::Label));
    EXPECT_EQ(control->IsValid(), -1);
    EXPECT_EQ(control->Model.NumLabels, 1);
    EXPECT_NE(Read("new.req").find("Label\r\n Top 0\r\n"), std::string::npos);
}

TEST_F(RequesterDesignMode, AFailedWriteIsReportedAndNotReadBack) {
    auto control = Design(Write("ro.req", kThreeButtons));
    const auto file = tmp_.path() / "ro.req";
    // Taking away the write permission makes the save fail while the file can still be read.
    std::filesystem::permissions(file, std::filesystem::perms::owner_read);
    control->AddControl(static_cast<int32_t>(ElementType::Check));
    // Given back before the checks, so that the file is an ordinary one again whatever they find.
    std::filesystem::permissions(file, std::filesystem::perms::owner_all);
    EXPECT_EQ(ws_.MessageBoxes().size(), 1u);
    // The file has to be unchanged to the last byte: a failed save may not leave it cut short or
    // half written.
    EXPECT_EQ(Read("ro.req"), std::string("ZARVIK REQUESTER\r\n") + kThreeButtons);
    // The preview keeps what the user did, so that a later save can still write it.
    EXPECT_EQ(control->Model.NumChecks, 1);
    EXPECT_TRUE(control->Check(0).Visible());
}

// A requester the control could not read to its end shows only its first part: an edit
// saved over it would keep nothing of the rest. The file is replaced only when the user says so.
TEST_F(RequesterDesignMode, ARequesterReadOnlyInPartIsNotWrittenOverUnasked) {
    // 3000000000 is above 2147483647, the largest signed 32-bit number, so reading stops in the
    // fourth button and the label after it never reaches the model.
    const std::string text = std::string("ZARVIK REQUESTER\r\n") + kThreeButtons +
                             "BUTTON\r\nLEFT 3000000000\r\nCAPTION Far\r\nEND\r\nLABEL\r\nCAPTION Kept\r\nEND\r\n";
    // Write adds the header itself, so it is cut off here; otherwise the file would hold it twice
    // and differ from text.
    const std::string path = Write("part.req", text.substr(std::string("ZARVIK REQUESTER\r\n").size()));
    // No has to come first. Yes replaces the file with one that can be read to its end, and after
    // that there would be nothing left to ask about.
    for (const int answer : {ui::mb::No, ui::mb::Yes}) {
        SCOPED_TRACE(answer);
        ws_.AnswerMessageBoxes(answer);
        const size_t asked = ws_.MessageBoxes().size();
        auto control = Design(path);
        EXPECT_EQ(control->IsValid(), 0);
        control->AddControl(static_cast<int32_t>(ElementType::Check));
        ASSERT_EQ(ws_.MessageBoxes().size(), asked + 1);
        if (answer == ui::mb::No) {
            EXPECT_EQ(Read("part.req"), text);
        } else {
            // The label behind the unreadable number was never loaded, so a confirmed save loses
            // it. That loss is what the question is about.
            EXPECT_EQ(Read("part.req").find("Kept"), std::string::npos);
            EXPECT_NE(Read("part.req").find("Check"), std::string::npos);
        }
    }
}

TEST_F(RequesterDesignMode, RequesterWideValuesGoBothWays) {
    auto control = Design(Write("glob.req", "TITLE Ask\r\nSIZE 100,50\r\nFILE ask.state\r\nNORESIZE\r\n"));
    RequesterGlobals g = control->GetGlobalValues();
    EXPECT_EQ(g.Title, "Ask");
    // A relative FILE name is placed in a folder below the temporary directory.
    EXPECT_EQ(g.File, "T:\\tmp\\000Zarvik\\ask.state");
    // These flags use -1 for yes and 0 for no, in both directions.
    EXPECT_EQ(g.NoResize, -1);
    EXPECT_EQ(g.TypePosMix, 0);
    // A requester without colours of its own shows what it is drawn in, not a system index.
    EXPECT_EQ(g.BackColor, static_cast<int32_t>(ui::ResolveColor(ui::kSysButtonFace)));
    EXPECT_EQ(g.ForeColor, 0);
    control->SetGlobalValues(g);  // taken back unchanged: the requester still has no colour of its own
    ASSERT_TRUE(control->SaveRequester());
    EXPECT_EQ(Read("glob.req").find("Background"), std::string::npos);

    g.Title = "Other";
    g.TypePosMix = -1;
    g.Center = -1;
    // Black is 0 but still counts as a colour of its own, so the save has to write it as
    // Background 0,0,0 and not treat it as unset.
    g.BackColor = 0;
    // The top byte is dropped when the colour is taken over, which leaves 1,2,3 in the file.
    g.ForeColor = RGB(1, 2, 3) | 0x7F000000;  // only the colour counts
    control->SetGlobalValues(g);
    ASSERT_TRUE(control->SaveRequester());
    const std::string text = Read("glob.req");
    EXPECT_NE(text.find("CenterUnderMouse 1\r\n"), std::string::npos);
    // Title has to be written ahead of Size, because a modal window adds the room for its title
    // bar just when the title is known as SIZE is read.
    EXPECT_NE(text.find("Title Other\r\nSize 100,50\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("ControlTypePosMix Yes\r\nBackground 0,0,0\r\nForeground 1,2,3\r\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(window_.Caption(), "Other");
}

// ---- dragging

class RequesterDrags : public DesignFixture {
protected:
    void SetUp() override {
        // The override replaces the base version, so that one is called by hand, and first, before
        // a file is written and a control is built.
        DesignFixture::SetUp();
        control_ = Design(Write("drag.req", kThreeButtons));
        // Stores a copy of the editor's fields at each notification, so a test can check both how
        // often the editor was told and what it was given at that moment.
        control_->EditorNotify = [this] { notified_.push_back(app_.DesignElement); };
    }
    std::unique_ptr<ControlRequester> control_;
    std::vector<RequesterElement> notified_;
};

// The control moves by the pointer's position less the grabbed point 100, 50. At x 400 that is
// 300, so left goes from 1200 to 1500.
TEST_F(RequesterDrags, AMoveKeepsTheGrabbedPointUnderThePointer) {
    ui::CommandButton& b = control_->Command(1);  // at (1200, 150), 900 x 300
    b.UserMouseDown(ui::kLeftButton, ui::kShiftMask, 100, 50);
    ASSERT_EQ(notified_.size(), 1u);
    EXPECT_EQ(notified_[0].Caption, "One");
    // Each step's position is relative to where the button stands by then.
    b.UserMouseMove(ui::kLeftButton, ui::kShiftMask, 400, 50);
    EXPECT_EQ(b.Left(), 1500);
    // The button has followed, so x 100 is the grabbed point again and left stays. Down, -250 - 50
    // is -300, which takes the top from 150 to -150; a place above the surface is allowed.
    b.UserMouseMove(ui::kLeftButton, 0, 100, -250);  // Shift let go: the drag goes on
    EXPECT_EQ(b.Left(), 1500);
    EXPECT_EQ(b.Top(), -150);
    EXPECT_EQ(control_->Model.ButtonElements[1].Left, 1200) << "the element takes its place at the release";
    EXPECT_EQ(notified_.size(), 1u);
    b.UserMouseUp(ui::kLeftButton, 0, 130, 50);
    EXPECT_EQ(b.Left(), 1530);
    EXPECT_EQ(control_->Model.ButtonElements[1].Left, 1530);
    EXPECT_EQ(control_->Model.ButtonElements[1].Top, -150);
    // The editor is told twice in a drag, at the press and at the release, and not for the steps
    // between.
    ASSERT_EQ(notified_.size(), 2u);
    EXPECT_EQ(notified_[1].Left, 1530);
    EXPECT_EQ(control_->Writes(), 0) << "a drag writes nothing";
    // The middle button moves too.
    control_->Label(0).UserMouseDown(ui::kMiddleButton, ui::kShiftMask, 0, 0);
    control_->Label(0).UserMouseUp(ui::kMiddleButton, ui::kShiftMask, 15, 30);
    // L0 starts at 5 by 100 pixels, or 75 by 1500 twips, and the release adds the 15 and 30.
    EXPECT_EQ(control_->Model.LabelElements[0].Left, 75 + 15);
    EXPECT_EQ(control_->Model.LabelElements[0].Top, 1500 + 30);
}

// The pointer keeps its distance from the lower right corner. It grabs 700, 200 in a label of 750
// by 225, so that distance is 50 and 25, and the pointer at 800, 260 gives 850 by 285.
TEST_F(RequesterDrags, AResizeKeepsTheCornerAndIgnoresSizesOfZeroOrLess) {
    ui::Label& l = control_->Label(2);  // at (1800, 1500), 750 x 225
    l.UserMouseDown(ui::kRightButton, ui::kShiftMask, 700, 200);
    l.UserMouseMove(ui::kRightButton, ui::kShiftMask, 800, 260);
    EXPECT_EQ(l.Width(), 850);
    EXPECT_EQ(l.Height(), 285);
    // The width would be -200 + 50 = -150. The whole step is dropped, so the height stays at 285
    // although 125 would have been possible.
    l.UserMouseMove(ui::kRightButton, ui::kShiftMask, -200, 100);  // width below 0: no step
    EXPECT_EQ(l.Width(), 850);
    EXPECT_EQ(l.Height(), 285);
    l.UserMouseMove(ui::kRightButton, ui::kShiftMask, 40, 10);  // 90 x 35: positive again
    EXPECT_EQ(l.Width(), 90);
    EXPECT_EQ(l.Height(), 35);
    l.UserMouseUp(ui::kRightButton, ui::kShiftMask, 40, 10);
    EXPECT_EQ(l.Left(), 1800);
    EXPECT_EQ(l.Top(), 1500);
    EXPECT_EQ(control_->Model.LabelElements[2].Width, 90);
    // The drag also makes the label the current element, so a save that follows applies to it.
    EXPECT_EQ(control_->Model.CurrentType, static_cast<int32_t>(ElementType::Label));
    EXPECT_EQ(control_->Model.CurrentIndex, 2);
}

// Shift together with Ctrl or Alt starts no drag, nor does Ctrl alone or no key. The full press,
// move and release is sent each time, so a drag begun by mistake would show in the position or the
// size.
TEST_F(RequesterDrags, OnlyShiftAloneDragsAndCombosNever) {
    struct Case {
        int shift;
        int button;
    } cases[] = {{0, ui::kLeftButton}, {ui::kShiftMask | ui::kCtrlMask, ui::kLeftButton},
                 {ui::kShiftMask | ui::kAltMask, ui::kRightButton}, {ui::kCtrlMask, ui::kRightButton}};
    for (const Case& c : cases) {
        ui::CommandButton& b = control_->Command(2);
        b.UserMouseDown(c.button, c.shift, 0, 0);
        b.UserMouseMove(c.button, c.shift, 300, 300);
        b.UserMouseUp(c.button, c.shift, 300, 300);
        EXPECT_EQ(b.Left(), 2250) << c.shift;
        EXPECT_EQ(b.Width(), 900) << c.shift;
    }
    ui::ComboBox& combo = control_->Combo(0);
    const double left = combo.Left();
    combo.UserMouseDown(ui::kLeftButton, ui::kShiftMask, 0, 0);
    combo.UserMouseUp(ui::kLeftButton, ui::kShiftMask, 300, 300);
    EXPECT_EQ(combo.Left(), left);
    // The editor hears nothing either, so its fields keep the element they had.
    EXPECT_TRUE(notified_.empty());

    // Outside design mode a Shift-press is an ordinary press.
    ControlRequester modal(app_, window_, &window_);
    modal.MyInitialize(Write("modal.req", kThreeButtons), kModalHost);
    modal.Command(2).UserMouseDown(ui::kLeftButton, ui::kShiftMask, 0, 0);
    modal.Command(2).UserMouseUp(ui::kLeftButton, ui::kShiftMask, 300, 300);
    EXPECT_EQ(modal.Command(2).Left(), 2250);
}

TEST_F(RequesterDrags, ADraggedElementIsWrittenWithTheNextSave) {
    ui::CommandButton& b = control_->Command(1);
    b.UserMouseDown(ui::kLeftButton, ui::kShiftMask, 0, 0);
    b.UserMouseUp(ui::kLeftButton, ui::kShiftMask, 150, 30);
    // The drag has to have refreshed the editor's fields by now, because this call writes what
    // they hold; stale ones would put the button back at its old place.
    control_->SaveProperties_();  // the editor's Update Control with the fields it was given
    const std::string text = Read("drag.req");
    // In twips the top is 150 + 30 = 180 and the left 1200 + 150 = 1350; divided by 15 they are
    // written as 12 and 90.
    EXPECT_NE(text.find("Button\r\n Top 12\r\n Left 90\r\n"), std::string::npos) << text;
}

}  // namespace
}  // namespace zarvik::requesters
