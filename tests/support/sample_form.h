/*
 * Sets up one control of each kind a test needs and attaches handlers that turn events into text
 * lines. A test loads or shows the form, raises events through the window system and then looks
 * for the lines with Logged, or reads Answer and Loads.
 */
#pragma once
// A small form exercised through both the headless window system and the Qt binder: every
// event it receives is written to Log as one line.
#include <string>
#include <vector>

#include "ui/controls.h"

namespace zarvik::test {

struct FormSample : ui::Form {
    ui::Label LabelTitle{*this, "LabelTitle"};
    ui::TextBox TextName{*this, "TextName"};
    ui::CheckBox CheckOption{*this, "CheckOption"};
    ui::ListBox ListItems{*this, "ListItems"};
    ui::HScrollBar HScroll{*this, "HScroll"};
    ui::ControlArray<ui::CommandButton> CommandAnswer{*this, "CommandAnswer", 2};  // 0 OK, 1 Cancel
    ui::ControlArray<ui::Label> LabelRow{*this, "LabelRow"};
    ui::Timer TimerTick{*this, "TimerTick"};

    std::vector<std::string> Log;
    // 0 until a button is clicked, then its index plus one: OK gives 1, Cancel 2.
    int Answer = 0;
    int Loads = 0;

    explicit FormSample(ui::WindowSystem& ws) : Form(ws, "FormSample") {
        SetCaption("Sample");
        SetBorderStyle(ui::BorderStyle::FixedSingle);
        Move(1500, 1500, 6000, 4500);
        LabelTitle.Move(120, 120, 4000, 400);
        LabelTitle.SetFont({"Arial", 14, true});
        LabelTitle.SetBackColor(ui::RGB(255, 255, 255));
        LabelTitle.SetForeColor(ui::RGB(0, 0, 0));
        LabelTitle.SetCaption("HELLO");
        TextName.Move(120, 600, 3000, 360);
        CheckOption.Move(120, 1080, 2000, 300);
        CheckOption.SetCaption("Option");
        ListItems.Move(3300, 600, 2400, 1200);
        // Filled before the handlers below are attached, so nothing the setup raises can reach
        // Log.
        for (const char* s : {"alpha", "beta", "gamma"}) ListItems.AddItem(s);
        HScroll.Move(120, 1500, 3000, 255);
        HScroll.SetMax(100);
        HScroll.SetLargeChange(10);
        CommandAnswer[0].Move(1200, 3300, 1200, 375);
        CommandAnswer[0].SetCaption("&OK");
        CommandAnswer[0].SetDefault(true);
        CommandAnswer[1].Move(3000, 3300, 1200, 375);
        CommandAnswer[1].SetCaption("&Cancel");
        CommandAnswer[1].SetCancel(true);
        LabelRow[0].Move(120, 2000, 2000, 255);
        LabelRow[0].SetCaption("row 0");
        TimerTick.SetInterval(100);
        // Off at the start, so that Tick lines do not mix into the log of a test that has not
        // enabled the timer.
        TimerTick.SetEnabled(false);

        // The handlers capture `this`, so they are good only while the form stays at its address.
        Load = [this] {
            ++Loads;
            Log.push_back("Load");
        };
        Activate = [this] { Log.push_back("Activate"); };
        Deactivate = [this] { Log.push_back("Deactivate"); };
        CheckOption.Click = [this] { Log.push_back("CheckOption.Click " + std::to_string(CheckOption.Value())); };
        TextName.Change = [this] { Log.push_back("TextName.Change " + TextName.Text()); };
        // The key comes by reference and could be changed here; it is only logged, so the control
        // gets it as typed.
        TextName.KeyDown = [this](int& k, int shift) {
            Log.push_back("TextName.KeyDown " + std::to_string(k) + " " + std::to_string(shift));
        };
        TextName.KeyPress = [this](int& c) { Log.push_back("TextName.KeyPress " + std::to_string(c)); };
        ListItems.Click = [this] { Log.push_back("ListItems.Click " + std::to_string(ListItems.ListIndex())); };
        HScroll.Change = [this] { Log.push_back("HScroll.Change " + std::to_string(HScroll.Value())); };
        LabelTitle.MouseDown = [this](int b, int s, double x, double y) {
            // Coordinates lose their fraction, so 12.7 is logged as 12 and a test can compare
            // whole lines.
            Log.push_back("LabelTitle.MouseDown " + std::to_string(b) + " " + std::to_string(s) + " " +
                          std::to_string(static_cast<int>(x)) + " " + std::to_string(static_cast<int>(y)));
        };
        CommandAnswer.Click = [this](int index) {
            Log.push_back("CommandAnswer.Click " + std::to_string(index));
            // Stored before Hide, so that the answer is there when a modal caller goes on.
            Answer = index + 1;
            Hide();
        };
        LabelRow.MouseUp = [this](int index, int b, int, double, double) {
            Log.push_back("LabelRow.MouseUp " + std::to_string(index) + " " + std::to_string(b));
        };
        TimerTick.Tick = [this] { Log.push_back("Tick"); };
    }

    // Compares whole lines: "CheckOption.Click" does not find "CheckOption.Click 1". It tells
    // neither how often nor in which order lines came; for that a test reads Log itself.
    bool Logged(const std::string& line) const {
        for (auto& l : Log)
            if (l == line) return true;
        return false;
    }
};

}  // namespace zarvik::test
