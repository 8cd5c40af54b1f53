/*
 * Checks the requester model on its own, with no requester text involved: type names, the defaults
 * a new element gets, growth of the element arrays, what a reset clears, and the text of cycle
 * items. NewElement takes the place in the array and the element before it, and the arrays use it
 * to fill the slot after the last counted one. A caller fills that slot and then has
 * CompleteElement count it, so ResetForLoad must run first to lay out the arrays.
 */
#include <gtest/gtest.h>

#include "requesters/requester_model.h"

namespace zarvik::requesters {
namespace {

// Numbers start at 1. 0 and 8 lie just outside the named ones and give an empty name instead of
// failing.
TEST(RequesterElements, TypeNamesFollowTheTypeNumbers) {
    EXPECT_EQ(ElementTypeName(1), "Button");
    EXPECT_EQ(ElementTypeName(5), "Combo");
    EXPECT_EQ(ElementTypeName(7), "Variable");
    EXPECT_EQ(ElementTypeName(0), "");
    EXPECT_EQ(ElementTypeName(8), "");
}

TEST(RequesterElements, LaterElementsInheritFromThePreviousOneOfTheirType) {
    RequesterElement prev;
    prev.Left = 10;
    prev.Top = 20;
    prev.Width = 30;
    prev.Height = 40;
    prev.Picture = "go.bmp";
    prev.Caption = "prev";

    // Index 0 means there is no previous element, so the values in prev must not show up here. The
    // type text is empty for this first button but "none" for later ones.
    const auto first = NewElement(ElementType::Button, 0, prev);
    EXPECT_EQ(first.Left + first.Top + first.Width + first.Height, 0);
    EXPECT_EQ(first.Picture, "");
    EXPECT_EQ(first.Type, "");
    EXPECT_EQ(first.Caption, "none");
    EXPECT_EQ(first.Function, "none");
    EXPECT_EQ(first.Default, "0");
    EXPECT_EQ(first.BackColor, RGB(192, 192, 192));

    // From index 1 on, position, size and picture are carried over. The caption is not: "prev"
    // gives way to "none".
    const auto second = NewElement(ElementType::Button, 1, prev);
    EXPECT_EQ(second.Left, 10);
    EXPECT_EQ(second.Top, 20);
    EXPECT_EQ(second.Width, 30);
    EXPECT_EQ(second.Height, 40);
    EXPECT_EQ(second.Picture, "go.bmp");
    EXPECT_EQ(second.Type, "none");
    EXPECT_EQ(second.Caption, "none");

    // These types take over the height as buttons do, but not the picture.
    for (auto type : {ElementType::Label, ElementType::Text, ElementType::Check}) {
        const auto e = NewElement(type, 3, prev);
        EXPECT_EQ(e.Height, 40) << ElementTypeName(static_cast<int>(type));
        EXPECT_EQ(e.Picture, "") << ElementTypeName(static_cast<int>(type));
    }
    const auto combo = NewElement(ElementType::Combo, 1, prev);
    EXPECT_EQ(combo.Left, 10);
    EXPECT_EQ(combo.Width, 30);
    EXPECT_EQ(combo.Height, 0) << "a combo box never inherits a height";
    EXPECT_EQ(combo.BackColor, RGB(255, 255, 255));

    EXPECT_EQ(NewElement(ElementType::Label, 0, prev).Caption, "none");
    EXPECT_EQ(NewElement(ElementType::Check, 0, prev).Caption, "");
    // Geometry and variables inherit nothing, even at index 2, and equal a default-constructed
    // element.
    EXPECT_EQ(NewElement(ElementType::Geometry, 2, prev), RequesterElement{});
    EXPECT_EQ(NewElement(ElementType::Variable, 2, prev), RequesterElement{});
}

TEST(RequesterElements, ArraysGrowInStepsAndKeepTheNextSlotFilled) {
    RequesterModel m;
    m.ResetForLoad();
    EXPECT_EQ(m.ButtonElements.size(), 11u);
    EXPECT_EQ(m.ButtonElements[0].Caption, "none");
    EXPECT_EQ(m.GeometryElements[0], RequesterElement{});

    // Each pass writes into the slot at NumButtons before counting it. The size check stops the
    // test before the next pass could write past the end.
    for (int i = 0; i < 25; ++i) {
        m.ButtonElements[static_cast<size_t>(m.NumButtons)].Caption = "b" + std::to_string(i);
        ASSERT_TRUE(m.CompleteElement(ElementType::Button));
        ASSERT_LT(static_cast<size_t>(m.NumButtons), m.ButtonElements.size());
    }
    EXPECT_EQ(m.NumButtons, 25);
    EXPECT_EQ(m.ButtonElements.size(), 31u);  // highest index 10, 20, 30
    EXPECT_EQ(m.ButtonElements[24].Caption, "b24");
    // The slot after the last button already holds defaults, not the caption "b24".
    EXPECT_EQ(m.ButtonElements[25].Caption, "none");
    EXPECT_EQ(m.ButtonElements[0].Caption, "b0");

    for (int i = 0; i < 11; ++i) {
        RequesterElement g;
        g.Left = i;
        ASSERT_TRUE(m.AddGeometry(g));
    }
    EXPECT_EQ(m.GeometryElements.size(), 22u);  // new count 11 plus 10
    EXPECT_EQ(m.GeometryElements[10].Left, 10);

    // 32767 is the largest signed 16-bit count, so completing one more must be refused and leave
    // the count alone.
    m.NumTexts = 32767;
    EXPECT_FALSE(m.CompleteElement(ElementType::Text));
    EXPECT_EQ(m.NumTexts, 32767);
}

TEST(RequesterElements, ResetForLoadStartsAfreshButKeepsHostValues) {
    RequesterModel m;
    m.ResetForLoad();
    m.NumLabels = 3;
    m.CenterUnderMouse = -1;
    m.BGPicturePath = "bg.bmp";
    m.NoTypePosMix = 0;
    m.StateFile = "x";
    m.LastTop = 50;
    m.DrawColor = 255;
    m.ScaleX = 30;
    m.ResetForLoad();
    EXPECT_EQ(m.NumLabels, 0);
    EXPECT_EQ(m.NoTypePosMix, -1);
    EXPECT_EQ(m.StateFile, "");
    EXPECT_EQ(m.LastTop, 0);
    EXPECT_EQ(m.DrawColor, 0);
    EXPECT_EQ(m.ClearComboLists, -1);
    EXPECT_EQ(m.CenterUnderMouse, -1) << "not changed by a load";
    EXPECT_EQ(m.BGPicturePath, "bg.bmp") << "not changed by a load";
    EXPECT_EQ(m.ScaleX, 30) << "not changed by a load";
}

TEST(RequesterElements, InitForgetsTheLoadedPathOnly) {
    RequesterModel m;
    m.LoadedPath = "C:\\a.req";
    m.Valid = -1;
    m.NumButtons = 2;
    // Init also clears the valid flag, but the elements stay counted until ResetForLoad.
    m.Init();
    EXPECT_EQ(m.LoadedPath, "");
    EXPECT_EQ(m.IsValid(), 0);
    EXPECT_EQ(m.NumButtons, 2);
}

// An item is split at its first slash. For display the part before it is returned after "@";
// otherwise the rest is returned with its slash, so "Yes/1/2" gives "@Yes" or "/1/2". An item
// without a slash gives "@" and its text both ways. An index that is negative, fractional or past
// the end gives an empty text.
TEST(RequesterElements, CycleItemText) {
    struct Case {
        const char* list;
        const char* index;
        bool display;
        const char* expected;
    } cases[] = {
        {"Low/1,High/2", "1", true, "@High"},
        {"Low/1,High/2", "1", false, "/2"},
        {"Low/1,High/2", "0", true, "@Low"},
        {"Low/1,High/2", "2", true, ""},
        {"Low/1,High/2", "-1", true, ""},
        {"Low/1,High/2", "0.5", false, ""},
        {"Low/1,High/2", " 1 ", true, "@High"},
        {"Low/1,High/2", "x", false, "/1"},  // no number reads as 0
        {"Red,Green", "0", true, "@Red"},
        {"Red,Green", "0", false, "@Red"},
        {"Red,Green", "1", false, "@Green"},
        {"Yes/1/2", "0", true, "@Yes"},
        {"Yes/1/2", "0", false, "/1/2"},
        {"a,,c", "1", true, ""},
        {"a,,c", "2", true, "@c"},
        {"", "0", true, ""},
        {"", "1", false, ""},
        {"", "-3", true, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CycleItemText(c.list, c.index, c.display), c.expected)
            << c.list << " [" << c.index << "] display=" << c.display;
    }
}

}  // namespace
}  // namespace zarvik::requesters
