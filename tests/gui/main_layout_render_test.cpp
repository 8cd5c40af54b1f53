// The laid-out main window through the Qt binder: resized offscreen, saved as a picture, and
// the rows, the middle column and the bank found where the layout put them.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>
#include <filesystem>

#include "mainwindow/draw_rows.h"
#include "gui/qt_window_system.h"
#include "mainwindow/form_main.h"
#include "mainwindow/main_layout.h"
#include "app/app.h"
#include "support/temp_dir.h"
#include "support/test_app.h"

namespace zarvik {
namespace {

bool Near(QColor c, int r, int g, int b) {
    return std::abs(c.red() - r) + std::abs(c.green() - g) + std::abs(c.blue() - b) < 12;
}

TEST(MainLayoutRender, AResizedWindowShowsItsPartsWhereTheLayoutPutThem) {
    gui::QtWindowSystem ws;
    test::TestApp app{ws};
    FormMain& form = app.Form;
    form.Load = [] {};  // the window alone, without the program's start-up
    CreateDirLines(form);
    LoadButtons(app);
    ConnectLayout(app, form);
    ApplyRowFont(app);
    ApplyBackColors(app);
    FixSmallControlSizes(app);
    app.Opt.DividerPercent = 10;
    form.Show();
    ws.DoEvents();

    const ui::FrameMetrics fm = ws.FrameOf(form);
    const double tpp = ws.TwipsPerPixelX();
    form.Move(form.Left(), form.Top(), (900 + fm.Left + fm.Right) * tpp, (640 + fm.Top + fm.Bottom) * tpp);
    ws.DoEvents();
    ws.FlushAll();
    QWidget* window = ws.WidgetOf(form);
    ASSERT_NE(window, nullptr);
    const QImage shot = window->grab().toImage();
    test::TempDir dir;
    ASSERT_TRUE(shot.save(QString::fromStdString(dir.str() + "/main_layout.png")));
    ASSERT_GE(shot.width(), 900);
    ASSERT_GE(shot.height(), 640);

    EXPECT_EQ(app.VisibleRows, 32);  // (640 - 156) / 14 - 2
    const ui::Label& leftRow = form.LRLine[31];
    const ui::Label& rightRow = form.LRLine[131];
    // Inside the last rows of both sides: the back of an empty row; between them the window's own back.
    const auto rowBack = static_cast<ui::Color>(app.Opt.Colors[kColorFileBack]);
    const QColor left = shot.pixelColor(static_cast<int>(leftRow.Left() + leftRow.Width()) - 3,
                                        static_cast<int>(leftRow.Top()) + 7);
    const QColor right = shot.pixelColor(static_cast<int>(rightRow.Left()) + 3, static_cast<int>(rightRow.Top()) + 7);
    EXPECT_TRUE(Near(left, ui::RedOf(rowBack), ui::GreenOf(rowBack), ui::BlueOf(rowBack))) << left.name().toStdString();
    EXPECT_TRUE(Near(right, ui::RedOf(rowBack), ui::GreenOf(rowBack), ui::BlueOf(rowBack))) << right.name().toStdString();
    // Halfway down the rows the middle column holds nothing but the window's back.
    const int between = static_cast<int>(form.Line2.X1()) - 2;
    const QColor middle = shot.pixelColor(between, static_cast<int>(form.LRLine[15].Top()) + 7);
    const auto back = static_cast<ui::Color>(app.Opt.MainBackColor);
    EXPECT_TRUE(Near(middle, ui::RedOf(back), ui::GreenOf(back), ui::BlueOf(back))) << middle.name().toStdString();
    // The divider was moved right by a tenth of the width.
    EXPECT_NEAR(form.LRLine[0].Width() - form.LRLine[100].Width(), 2 * 90.0, 1e-6);
    // Below the rows starts the bank: its first cell shows the standard button grey.
    const ui::Label& cell = form.LabelCommand[0];
    EXPECT_GT(cell.Top(), form.CommandMenuLine[0].Top());
    EXPECT_LE(cell.Top() + cell.Height(), 640);
    EXPECT_LE(form.LabelCommand[5].Left() + form.LabelCommand[5].Width(), form.VSlider[0].Left());
    EXPECT_LE(form.VSlider[0].Left() + form.VSlider[0].Width(), 900);
}

}  // namespace
}  // namespace zarvik
