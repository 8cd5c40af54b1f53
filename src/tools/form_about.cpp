#include "tools/form_about.h"

#include <array>

#include "app/app.h"
#include "ui/window_system.h"

namespace zarvik {

namespace {

ui::Color Mix(ui::Color a, ui::Color b, double t) {
    auto part = [t](int x, int y) { return static_cast<int>(x + (y - x) * t + 0.5); };
    return ui::RGB(part(ui::RedOf(a), ui::RedOf(b)), part(ui::GreenOf(a), ui::GreenOf(b)),
                   part(ui::BlueOf(a), ui::BlueOf(b)));
}

}  // namespace

void DrawAboutPicture(ui::Canvas& canvas, double tx, double ty) {
    // Everything below is in pixels of the picture.
    auto line = [&](double x1, double y1, double x2, double y2, ui::Color c) { canvas.Line(x1 * tx, y1 * ty, x2 * tx, y2 * ty, c); };
    auto fill = [&](double x1, double y1, double x2, double y2, ui::Color c) {
        canvas.Line(x1 * tx, y1 * ty, x2 * tx, y2 * ty, c, true, true);
    };
    // The sky, from deep blue at the top to a warm glow at the horizon.
    const ui::Color top = ui::RGB(18, 24, 72), glow = ui::RGB(236, 140, 72);
    for (int y = 0; y < kAboutPictureHeight; ++y)
        line(0, y, kAboutPictureWidth - 1, y, Mix(top, glow, static_cast<double>(y) / (kAboutPictureHeight - 1)));
    // Two directory windows side by side, each with a title bar and rows of names and sizes.
    for (int pane = 0; pane < 2; ++pane) {
        const double left = 12 + pane * 92, right = left + 84;
        fill(left + 3, 27, right + 3, 167, ui::RGB(10, 12, 30));  // shadow
        fill(left, 24, right, 164, ui::RGB(250, 250, 244));
        fill(left, 24, right, 34, pane == 0 ? ui::RGB(0, 96, 160) : ui::RGB(112, 112, 120));
        for (int r = 0; r < 11; ++r) {
            const double y = 41 + r * 11;
            const int length = 22 + (r * 37 + pane * 19) % 34;
            const ui::Color ink = r % 4 == 0 ? ui::RGB(0, 0, 160) : ui::RGB(40, 40, 40);
            fill(left + 5, y, left + 5 + length, y + 3, ink);
            fill(right - 20, y, right - 6, y + 3, ui::RGB(150, 150, 150));
        }
    }
    // The cursor row of the left window.
    canvas.Line(14 * tx, 84 * ty, 94 * tx, 92 * ty, ui::RGB(200, 30, 30), true);
    // A piece of the game falling into the right window, and a landed row below it.
    static constexpr std::array<std::array<int, 2>, 4> kPiece = {{{0, 0}, {1, 0}, {2, 0}, {1, 1}}};
    static constexpr std::array<ui::Color, 2> kBlock = {ui::RGB(250, 190, 40), ui::RGB(180, 110, 0)};
    auto block = [&](double x, double y) {
        fill(x, y, x + 10, y + 10, kBlock[0]);
        canvas.Line(x * tx, y * ty, (x + 10) * tx, (y + 10) * ty, kBlock[1], true);
    };
    for (const auto& cell : kPiece) block(130 + cell[0] * 11, 92 + cell[1] * 11);
    for (int c = 0; c < 7; ++c)
        if (c != 3) block(108 + c * 11, 150);
}

FormAbout::FormAbout(App& app, ui::WindowSystem& ws) : Form(ws, "FormAbout"), app_(app) {
    SetCaption("About Zarvik");
    SetBorderStyle(ui::BorderStyle::FixedSingle);
    SetControlBox(false);
    SetMinButton(false);
    SetMaxButton(false);
    SetShowInTaskbar(false);
    // The layout's 5775 x 2730 inside the borders and the caption bar.
    Move(0, 0, 5865, 3105);
    LabelAbout.Move(3240, 120, 2295, 2055);
    LabelAbout.SetWordWrap(true);
    CommandOK.Move(3360, 2280, 2175, 375);
    CommandOK.SetCaption("Thank you !");
    CommandOK.SetCancel(true);
    DrawAboutPicture(Draw, ws.TwipsPerPixelX(), ws.TwipsPerPixelY());

    // Every showing takes the texts anew, so that a language loaded meanwhile shows.
    Activate = [this] {
        const LanguageTable& l = app_.Language;
        SetCaption(l.Text(90));
        CommandOK.SetCaption(l.Text(89));
        CommandOK.SetToolTipText(l.Text(310));
        LabelAbout.SetCaption(app_.VersionCaption);
    };
    CommandOK.Click = [this] { Hide(); };
}

}  // namespace zarvik
