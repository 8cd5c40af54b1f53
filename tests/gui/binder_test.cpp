#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <cctype>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPointer>
#include <QCloseEvent>
#include <QScrollBar>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <cstdlib>

#include "gui/convert.h"
#include "gui/qt_window_system.h"
#include "support/hermetic_environment.h"
#include "support/sample_form.h"

namespace zarvik::gui {
namespace {

using test::FormSample;

void SendKey(QWidget* w, int key, Qt::KeyboardModifiers mods, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(w, &release);
}

void SendMouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers mods) {
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button), mods);
    QApplication::sendEvent(w, &e);
}

// Pixels darker than mid-grey inside a rectangle of an image.
int DarkPixels(const QImage& img, QRect r) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom() && y < img.height(); ++y)
        for (int x = r.left(); x <= r.right() && x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 100) ++n;
    return n;
}

struct Binder : ::testing::Test {
    QtWindowSystem ws;
    FormSample form{ws};
    void SetUp() override {
        form.Show();
        ws.DoEvents();
    }
    QWidget* W(const ui::Control& c) { return ws.WidgetOf(c); }
};

// A long run of small steps lets events run after each: a click waiting there is taken at
// every call (Cancel answers at once), while what the steps change reaches the widgets only
// as often as a person can see it, and at once with the next plain DoEvents.
TEST_F(Binder, WorkThatLetsEventsRunTakesInputAtOnceAndDrawsAtItsOwnPace) {
    auto* name = qobject_cast<QLineEdit*>(W(form.TextName));
    ASSERT_NE(name, nullptr);
    const QString before = name->text();
    int clicks = 0;
    form.CommandAnswer[1].Click = [&] { ++clicks; };
    QWidget* cancel = W(form.CommandAnswer[1]);
    ws.DoEventsWhileWorking();
    const auto drawn = std::chrono::steady_clock::now();
    form.TextName.SetText("step 2");
    const QPointF at(5, 5);
    QCoreApplication::postEvent(cancel, new QMouseEvent(QEvent::MouseButtonPress, at, cancel->mapToGlobal(at),
                                                        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(cancel, new QMouseEvent(QEvent::MouseButtonRelease, at, cancel->mapToGlobal(at),
                                                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    ws.DoEventsWhileWorking();
    const bool soon = std::chrono::steady_clock::now() - drawn < std::chrono::milliseconds(20);
    EXPECT_EQ(clicks, 1) << "the click waiting was taken";
    if (soon) {
        EXPECT_EQ(name->text(), before) << "a step right after the last drawing is not drawn";
    }
    ws.DoEvents();
    EXPECT_EQ(name->text(), "step 2");
}

TEST_F(Binder, PropertyChangesReachTheWidgetsInPixels) {
    ASSERT_NE(W(form.LabelTitle), nullptr);
    // 120 twips at 15 twips per pixel.
    ASSERT_DOUBLE_EQ(ws.TwipsPerPixelX(), 15);
    EXPECT_EQ(W(form.LabelTitle)->geometry(), QRect(8, 8, 267, 27));
    form.TextName.SetText("typed by code");
    form.CheckOption.SetValue(1);
    form.ListItems.SetListIndex(1);
    form.HScroll.SetValue(42);
    form.CommandAnswer[0].SetCaption("&Fine");
    form.CheckOption.SetVisible(false);
    form.LabelTitle.Move(300, 150);
    ws.DoEvents();
    EXPECT_EQ(static_cast<QLineEdit*>(W(form.TextName))->text(), "typed by code");
    EXPECT_EQ(static_cast<QCheckBox*>(W(form.CheckOption))->checkState(), Qt::Checked);
    EXPECT_FALSE(W(form.CheckOption)->isVisible());
    EXPECT_EQ(static_cast<QListWidget*>(W(form.ListItems))->currentRow(), 1);
    EXPECT_EQ(static_cast<QScrollBar*>(W(form.HScroll))->value(), 42);
    EXPECT_EQ(static_cast<QAbstractButton*>(W(form.CommandAnswer[0]))->text(), "&Fine");
    EXPECT_EQ(W(form.LabelTitle)->pos(), QPoint(20, 10));
    // Setting the properties raised their events once, as in the headless system.
    EXPECT_TRUE(form.Logged("TextName.Change typed by code"));
    EXPECT_TRUE(form.Logged("CheckOption.Click 1"));
    EXPECT_TRUE(form.Logged("ListItems.Click 1"));
    EXPECT_TRUE(form.Logged("HScroll.Change 42"));
}

TEST_F(Binder, InputReachesHandlersWithTwipsAndVirtualKeys) {
    SendMouse(W(form.LabelTitle), QEvent::MouseButtonPress, {10, 5}, Qt::RightButton, Qt::ShiftModifier);
    EXPECT_EQ(form.Log.back(), "LabelTitle.MouseDown 2 1 150 75");

    form.Log.clear();
    QWidget* edit = W(form.TextName);
    SendKey(edit, Qt::Key_A, Qt::ShiftModifier, "A");
    SendKey(edit, Qt::Key_F5, Qt::NoModifier, "");
    SendKey(edit, Qt::Key_4, Qt::KeypadModifier, "4");
    EXPECT_EQ(form.TextName.Text(), "A4");
    EXPECT_EQ(form.Log, (std::vector<std::string>{"TextName.KeyDown 65 1", "TextName.KeyPress 65", "TextName.Change A",
                                                  "TextName.KeyDown 116 0", "TextName.KeyDown 100 0",
                                                  "TextName.KeyPress 52", "TextName.Change A4"}));

    // A user's click on the check box goes through the model.
    static_cast<QAbstractButton*>(W(form.CheckOption))->click();
    EXPECT_EQ(form.CheckOption.Value(), 1);
    EXPECT_EQ(form.Log.back(), "CheckOption.Click 1");
    // A user's pick in the list.
    static_cast<QListWidget*>(W(form.ListItems))->setCurrentRow(2);
    EXPECT_EQ(form.ListItems.ListIndex(), 2);
    EXPECT_EQ(form.Log.back(), "ListItems.Click 2");

    // Enter in the text box presses the default button, which hides the form.
    SendKey(edit, Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(form.Answer, 1);
    EXPECT_FALSE(W(form)->isVisible());
}

TEST_F(Binder, ArrayElementsLoadedAtRunTimeGetWidgets) {
    form.LabelRow.Load(1);
    form.LabelRow[1].SetTop(2300);
    form.LabelRow[1].SetVisible(true);
    ws.DoEvents();
    QWidget* row = W(form.LabelRow[1]);
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->isVisible());
    EXPECT_EQ(row->y(), 153);
    SendMouse(row, QEvent::MouseButtonRelease, {3, 3}, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(form.Log.back(), "LabelRow.MouseUp 1 1");
    form.LabelRow.Unload(1);
    ws.DoEvents();
    EXPECT_EQ(form.LabelRow.Count(), 1);
}

// A list shown over rows of labels covers them, whether the labels were loaded later or
// raised among themselves.
TEST_F(Binder, WindowedControlsStayAboveLabelsLoadedOrRaisedLater) {
    form.ListItems.Move(120, 2000, 3000, 900);
    form.ListItems.SetVisible(true);
    form.LabelRow.Load(1);
    form.LabelRow[1].Move(120, 2300, 2000, 255);
    form.LabelRow[1].SetVisible(true);
    form.LabelRow[0].ZOrder(0);
    ws.DoEvents();
    QWidget* list = W(form.ListItems);
    for (int i : {0, 1}) {
        QWidget* row = W(form.LabelRow[i]);
        const QPoint inRow = row->geometry().center();
        ASSERT_TRUE(list->geometry().contains(inRow)) << i;
        QWidget* top = list->parentWidget()->childAt(inRow);
        EXPECT_TRUE(top == list || list->isAncestorOf(top)) << "row " << i << " covers the list";
    }
}

TEST_F(Binder, GrabbedWindowShowsTheLabelText) {
    QRect title = W(form.LabelTitle)->geometry();
    QImage shot = W(form)->grab().toImage();
    EXPECT_GT(DarkPixels(shot, title), 40);
    form.LabelTitle.SetCaption("");
    ws.DoEvents();
    EXPECT_EQ(DarkPixels(W(form)->grab().toImage(), title), 0);
    form.LabelTitle.SetCaption("HELLO");
    form.LabelTitle.SetBackColor(ui::RGB(0, 0, 0));
    ws.DoEvents();
    EXPECT_GT(DarkPixels(W(form)->grab().toImage(), title), title.width() * title.height() * 9 / 10);
}

TEST_F(Binder, ModalShowRunsUntilTheFormIsHidden) {
    form.Hide();
    QTimer::singleShot(0, [this] {
        QWidget* edit = W(form.TextName);
        edit->setFocus();
        SendKey(edit, Qt::Key_Z, Qt::NoModifier, "z");
        static_cast<QAbstractButton*>(W(form.CommandAnswer[1]))->click();
    });
    form.Show(true);
    EXPECT_EQ(form.Answer, 2);
    EXPECT_EQ(form.TextName.Text(), "z");
    EXPECT_FALSE(form.Visible());
    EXPECT_FALSE(W(form)->isVisible());
}

// While a modal window is shown, the windows under it are not activated: an activation the
// system delivers late (from before the modal window came up) leaves the modal window the
// active one, so a Deactivate that closes it does not run.
TEST_F(Binder, ALateActivationUnderAModalWindowLeavesItActive) {
    FormSample dialog{ws};
    QTimer::singleShot(0, [&] {
        ws.DoEvents();
        dialog.Log.clear();
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(W(form), &activate);
        ws.DoEvents();
        EXPECT_EQ(ws.ActiveForm(), &dialog);
        EXPECT_EQ(dialog.Log, std::vector<std::string>{});
        dialog.Hide();
    });
    dialog.Show(true);
    EXPECT_FALSE(dialog.Visible());
    // Once it is gone, the window under it is activated again.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(W(form), &activate);
    EXPECT_EQ(ws.ActiveForm(), &form);
}

TEST_F(Binder, MessageBoxReturnsTheButtonPressed) {
    QTimer::singleShot(0, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        box->button(QMessageBox::No)->click();
    });
    EXPECT_EQ(ws.MsgBox("Replace?", ui::mb::YesNo | ui::mb::Question, "Request"), ui::mb::No);
}

// A "\\" inside a name (a private-use stand-in, which fonts draw as nothing) is drawn as its
// look-alike in a line of text and in a message box; what the user types in the line comes
// back with the stand-in where it stood, and a look-alike typed as the character typed.
TEST_F(Binder, AStandInIsDrawnAsItsLookAlikeAndComesBackAsItself) {
    const std::string shown = "T:\\b.tar\\c\xEF\x81\x9C" "d";  // U+F05C
    const QString drawn = QString::fromUtf8("T:\\b.tar\\c\u2572d");
    auto* line = qobject_cast<QLineEdit*>(W(form.TextName));
    ASSERT_NE(line, nullptr);
    form.TextName.SetText(shown);
    ws.DoEvents();
    EXPECT_EQ(line->text(), drawn);
    line->setFocus();
    line->end(false);
    SendKey(line, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    line->setCursorPosition(0);
    SendKey(line, 0, Qt::NoModifier, QString::fromUtf8("\u2572"));
    EXPECT_EQ(form.TextName.Text(), "\u2572" + shown + "x");
    EXPECT_EQ(line->text(), QString::fromUtf8("\u2572") + drawn + "x");
    QString boxText;
    QTimer::singleShot(0, [&boxText] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        boxText = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    ws.MsgBox("Hard Error\r" + shown, ui::mb::OK, "");
    EXPECT_EQ(boxText, "Hard Error\n" + drawn);
}

TEST_F(Binder, TimersTickInTheEventLoopAndUnloadDropsTheWindow) {
    form.TimerTick.SetInterval(5);
    form.TimerTick.SetEnabled(true);
    QElapsedTimer clock;
    clock.start();
    while (!form.Logged("Tick") && clock.elapsed() < 2000) ws.DoEvents();
    EXPECT_TRUE(form.Logged("Tick"));
    EXPECT_TRUE(ui::Unload(form));
    EXPECT_EQ(ws.WidgetOf(form), nullptr);
    form.Log.clear();
    clock.restart();
    while (clock.elapsed() < 30) ws.DoEvents();
    EXPECT_FALSE(form.Logged("Tick"));
}

// A check box without a caption, as small as the main window's, shows its tick.
TEST_F(Binder, ASmallCheckBoxWithoutCaptionShowsItsTick) {
    form.CheckOption.SetCaption("");
    form.CheckOption.Move(120, 1080, 195, 195);  // 13 x 13 pixels
    form.CheckOption.SetValue(0);
    ws.DoEvents();
    QWidget* box = W(form.CheckOption);
    ASSERT_NE(box, nullptr);
    const QImage unticked = box->grab().toImage();
    form.CheckOption.SetValue(1);
    ws.DoEvents();
    const QImage ticked = box->grab().toImage();
    EXPECT_GT(DarkPixels(ticked, ticked.rect()), DarkPixels(unticked, unticked.rect()) + 3);
    // A click anywhere in the box toggles it.
    SendMouse(box, QEvent::MouseButtonPress, QPoint(1, 1), Qt::LeftButton, Qt::NoModifier);
    SendMouse(box, QEvent::MouseButtonRelease, QPoint(1, 1), Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(form.CheckOption.Value(), 0);
}

// A check list shows the model's ticks, and a tick the user sets in the widget reaches the
// model as a tick of its own, apart from the selection.
TEST_F(Binder, ACheckListShowsAndTakesItsTicks) {
    form.ListItems.SetCheckBoxes(true);
    form.ListItems.SetChecked(1, true);
    ws.DoEvents();
    auto* list = static_cast<QListWidget*>(W(form.ListItems));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(1)->checkState(), Qt::Checked);
    EXPECT_EQ(list->item(0)->checkState(), Qt::Unchecked);
    list->item(2)->setCheckState(Qt::Checked);
    EXPECT_TRUE(form.ListItems.Checked(2));
    EXPECT_EQ(form.ListItems.ListIndex(), 2);
    form.ListItems.SetChecked(1, false);
    ws.DoEvents();
    EXPECT_EQ(list->item(1)->checkState(), Qt::Unchecked);
    EXPECT_TRUE(form.ListItems.Checked(2));
}

// A family name that differs from an installed one only in letter case is not that font.
TEST_F(Binder, FontNamesMatchInLetterCase) {
    const QStringList families = QFontDatabase::families();
    ASSERT_FALSE(families.isEmpty());
    const std::string name = families.front().toStdString();
    EXPECT_TRUE(ws.FontAvailable(name));
    std::string changed = name;
    for (char& c : changed) c = static_cast<char>(std::islower(static_cast<unsigned char>(c)) ? std::toupper(c) : std::tolower(c));
    ASSERT_FALSE(families.contains(QString::fromStdString(changed)));
    EXPECT_FALSE(ws.FontAvailable(changed)) << changed;
}

// The Windows faces the layouts were measured for are drawn in their metric twins, so a
// caption is as wide in pixels as its twips allow; other names stay as they are.
TEST_F(Binder, WindowsFacesAreDrawnInTheirMetricTwins) {
    if (!QFontDatabase::families().contains(QStringLiteral("Liberation Sans")))
        GTEST_SKIP() << "fonts-liberation2 is not installed";
    const std::pair<const char*, const char*> cases[] = {
        {"Arial", "Liberation Sans"},       {"MS Sans Serif", "Liberation Sans"}, {"ms sans serif", "Liberation Sans"},
        {"Courier", "Liberation Mono"},     {"Courier New", "Liberation Mono"},   {"Times", "Liberation Serif"},
        {"Times New Roman", "Liberation Serif"}, {"DejaVu Sans", "DejaVu Sans"},
    };
    for (const auto& [name, family] : cases) {
        SCOPED_TRACE(name);
        ui::Font f;
        f.Name = name;
        f.Size = 8;
        const QFont q = ToQFont(f);
        EXPECT_EQ(q.family().toStdString(), family);
        if (std::string_view(name) != "DejaVu Sans") {
            EXPECT_EQ(QFontInfo(q).family().toStdString(), family);
        }
    }
    // A control in the default face (MS Sans Serif) is drawn in the twin.
    form.LabelTitle.SetFont(ui::Font{});
    ws.DoEvents();
    EXPECT_EQ(W(form.LabelTitle)->font().family().toStdString(), "Liberation Sans");
}

// A font taller than its label (the fonts standing in for the classic ones are) keeps the
// bottom of its letters: an underscore stays visible.
TEST_F(Binder, TextTallerThanItsLabelKeepsItsDescenders) {
    form.LabelTitle.Move(120, 120, 4000, 195);  // 13 pixels for a 14-point font
    form.LabelTitle.SetCaption("____");
    ws.DoEvents();
    QWidget* label = W(form.LabelTitle);
    ASSERT_NE(label, nullptr);
    ASSERT_LT(label->height(), QFontMetrics(label->font()).height());
    const QImage img = label->grab().toImage();
    EXPECT_GT(DarkPixels(img, img.rect()), 10);
}

// Qt deletes an unloaded form's widgets later; window events still queued for them must not
// reach the model, which may already be gone (a closed splash window crashed the start-up).
TEST_F(Binder, WidgetsOfAnUnloadedFormNoLongerReachTheModel) {
    QWidget* const window = W(form);
    auto* const check = static_cast<QAbstractButton*>(W(form.CheckOption));
    ASSERT_TRUE(window != nullptr && check != nullptr);
    QPointer<QWidget> watch = window;
    ASSERT_TRUE(ui::Unload(form));
    form.Log.clear();
    ASSERT_TRUE(watch) << "the widgets are expected to linger until the event loop runs";
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(window, &activate);
    QCloseEvent close;
    QApplication::sendEvent(window, &close);
    window->resize(window->width() + 40, window->height());
    check->click();
    SendMouse(check, QEvent::MouseButtonPress, QPoint(3, 3), Qt::LeftButton, Qt::NoModifier);
    EXPECT_TRUE(form.Log.empty()) << form.Log.front();
    EXPECT_FALSE(form.IsLoaded());
}

// While the program is busy in the middle of its work (a directory read that keeps its
// windows drawn), window events reach none of its handlers: a resize, a repaint and a close
// wait, timer ticks go. Once it is free, the resize arrives once with the final size, the
// form's Paint runs and the close counts.
TEST_F(Binder, KeepDrawnRunsNoHandlerAndDeliversWindowEventsAfterwards) {
    QWidget* const window = W(form);
    ASSERT_NE(window, nullptr);
    form.SetBorderStyle(ui::BorderStyle::Sizable);
    ws.DoEvents();
    for (const char* event : {"Resize", "Paint", "Unload"}) {
        ui::Handler<>& h = event[0] == 'R' ? form.Resize : event[0] == 'P' ? form.Paint : form.Unload;
        h = [this, event] { form.Log.push_back(event); };
    }
    auto logged = [this] {
        std::vector<std::string> events;
        for (const std::string& l : form.Log)
            if (l != "Activate" && l != "Deactivate") events.push_back(l);
        return events;
    };
    // Runs `during` inside a hold, as the window system would deliver its events there, and
    // holds once more after the events are looked at again.
    auto holdWhile = [&](const std::function<void()>& during) {
        form.Log.clear();
        form.TimerTick.SetInterval(1);
        form.TimerTick.SetEnabled(true);
        bool ran = false;
        QTimer::singleShot(0, window, [&] {
            during();
            ran = true;
        });
        QThread::msleep(5);  // the timer is due
        ws.KeepDrawn();
        EXPECT_TRUE(ran);
        QThread::msleep(20);
        ws.KeepDrawn();
        form.TimerTick.SetEnabled(false);
        EXPECT_TRUE(form.Log.empty()) << form.Log.front();
    };
    auto runUntil = [&](const std::function<bool()>& done) {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < 2000) ws.DoEvents();
    };

    const int width = window->width();
    holdWhile([&] {
        window->resize(width + 40, window->height());
        window->resize(width + 80, window->height());
        QPaintEvent paint(window->rect());  // the whole form uncovered
        QApplication::sendEvent(window, &paint);
    });
    runUntil([&] { return logged().size() >= 2; });
    EXPECT_EQ(logged(), (std::vector<std::string>{"Resize", "Paint"}));
    const ui::FrameMetrics fm = ws.FrameOf(form);
    EXPECT_DOUBLE_EQ(form.Width(), (width + 80 + fm.Left + fm.Right) * ws.TwipsPerPixelX());

    holdWhile([&] {
        QCloseEvent close;
        QApplication::sendEvent(window, &close);
    });
    EXPECT_TRUE(form.IsLoaded());
    runUntil([&] { return !form.IsLoaded(); });
    EXPECT_EQ(logged(), (std::vector<std::string>{"Unload"}));
}

}  // namespace
}  // namespace zarvik::gui

namespace {
// A test whose program ends asks the application to leave its event loop; outside a running
// loop Qt keeps that request, and every modal loop of the tests after would end at once.
// Running the main loop once takes the request back.
class DropPendingExit : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override {
        QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }
};
}  // namespace

int main(int argc, char** argv) {
    zarvik::test::MakeEnvironmentHermetic();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new DropPendingExit);
    return RUN_ALL_TESTS();
}
