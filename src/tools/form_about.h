#pragma once
// `FormAbout`: the About box of the configuration menu: a picture, the version text and one
// button.
#include "ui/controls.h"

namespace zarvik {

struct App;

// The picture's size, in pixels.
inline constexpr int kAboutPictureWidth = 200;
inline constexpr int kAboutPictureHeight = 183;

// Draws the About picture at the surface's top left: two directory windows of rows with a
// falling piece over them, on an evening sky. Units are twips, the factors twips per pixel.
void DrawAboutPicture(ui::Canvas& canvas, double twipsPerPixelX, double twipsPerPixelY);

class FormAbout : public ui::Form {
public:
    FormAbout(App& app, ui::WindowSystem& ws);

    ui::Label LabelAbout{*this, "LabelAbout"};
    ui::CommandButton CommandOK{*this, "CommandOK"};

private:
    App& app_;
};

}  // namespace zarvik
