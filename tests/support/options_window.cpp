/*
 * Scripts two modal windows by form name, so the code under test can open them without a user.
 */
#include "support/options_window.h"

#include <utility>

#include "configedit/form_menue.h"
#include "configedit/form_options.h"
#include "ui/headless.h"

namespace zarvik::test {

void AnswerWithOptionsWindow(ui::HeadlessWindowSystem& ws, std::function<void(FormOptions&)> act) {
    // `act` is moved into the stored answer, which outlives this call; OK is clicked after it.
    ws.OnModal("FormOptions", [act = std::move(act)](ui::Form& f) {
        auto& w = static_cast<FormOptions&>(f);
        act(w);
        w.cmdOK.UserClick();
    });
    ws.OnModal("FormMenue", [](ui::Form& f) {
        auto& menu = static_cast<FormMenue&>(f);
        menu.MenuConfiguration.UserClick();
        menu.MenuExit.UserClick();
    });
}

}  // namespace zarvik::test
