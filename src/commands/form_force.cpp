/*
 * Sets up a small fixed window whose one button only raises a flag, which the waiting code has to
 * poll.
 */
#include "commands/form_force.h"

#include "app/app.h"

namespace zarvik {

FormForce::FormForce(App& /*app*/, ui::WindowSystem& ws) : ui::Form(ws, "FormForce") {
    SetBorderStyle(ui::BorderStyle::FixedSingle);
    SetControlBox(false);
    SetMinButton(false);
    SetMaxButton(false);
    SetShowInTaskbar(false);
    Move(0, 0, 3000, 750);
    CommandReactivate.Move(120, 120, 2775, 495);
    CommandReactivate.SetFont(ui::Font{"MS Sans Serif", 12});
    CommandReactivate.Click = [this] { Reactivated = true; };
}

// Captions are set here, not in the constructor, so calling it again before a wait picks up the
// current language.
void FormForce::Prepare(App& app) {
    SetCaption(app.Language.Text(214));
    CommandReactivate.SetCaption(app.Language.Text(215));
    Reactivated = false;
    SetHeight(1155);
}

}  // namespace zarvik
