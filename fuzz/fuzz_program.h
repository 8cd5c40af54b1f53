#pragma once
// The program as a fuzz target starts it: its state with every provider connected by the
// program's own wiring, on a headless window system whose message boxes answer OK, and the
// built-in texts on the main window's controls. What reads or runs text reports through the
// providers (the main view, the requesters), so a bare App would stop at its first input.
#include <memory>

#include "app/app.h"
#include "app/wiring.h"
#include "mainwindow/form_main.h"
#include "shared/language.h"
#include "ui/headless.h"

struct FuzzProgram {
    zarvik::ui::HeadlessWindowSystem Windows;
    zarvik::App State;
    std::unique_ptr<zarvik::FormMain> Form;
};

// Started on the first call and kept for the life of the process. `beforeWiring` sees the state
// first (a target puts its own command rows there, which the wiring then keeps).
inline zarvik::App& FuzzProgramState(void (*beforeWiring)(zarvik::App&) = nullptr) {
    static FuzzProgram* const program = [beforeWiring] {
        auto* p = new FuzzProgram;
        p->Windows.AnswerMessageBoxes(zarvik::ui::mb::OK);
        p->State.Windows = &p->Windows;
        if (beforeWiring != nullptr) beforeWiring(p->State);
        p->Form = std::make_unique<zarvik::FormMain>(p->Windows, p->State);
        zarvik::ConnectProviders(p->State, *p->Form);
        zarvik::SetDefaultTexts(p->State);
        return p;
    }();
    return program->State;
}
