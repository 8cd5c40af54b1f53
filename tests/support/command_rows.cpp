#include "support/command_rows.h"

#include <map>
#include <span>

#include "app/app.h"
#include "app/wiring.h"

namespace zarvik::test {

namespace {

// The fakes of each App; a plain function pointer in a row cannot carry its fixture.
std::map<const App*, FakeCommandRows*>& FakesByApp() {
    static std::map<const App*, FakeCommandRows*> fakes;
    return fakes;
}

}  // namespace

std::vector<CommandRow> AllCommandRows() {
    CommandRegistry rows;
    zarvik::RegisterCommandRows(rows);
    return {rows.Rows().begin(), rows.Rows().end()};
}

FakeCommandRows::FakeCommandRows(App& app) : app_(app) { FakesByApp()[&app] = this; }

FakeCommandRows::~FakeCommandRows() { FakesByApp().erase(&app_); }

void FakeCommandRows::Set(int16_t code, Handler handler) {
    handlers_[code] = std::move(handler);
    unbuilt_.erase(code);
    Reregister();
}

void FakeCommandRows::Unbuilt(int16_t code) {
    handlers_.erase(code);
    unbuilt_.insert(code);
    Reregister();
}

void FakeCommandRows::Reregister() {
    std::vector<CommandRow> rows = AllCommandRows();
    for (CommandRow& row : rows) {
        if (unbuilt_.contains(row.Code)) row.Handler = nullptr;
        if (!handlers_.contains(row.Code)) continue;
        row.Handler = Run;
        row.Provider = CommandProvider::Dispatcher;  // always built
    }
    app_.CommandRows = CommandRegistry();
    app_.CommandRows.Register(rows);
}

// The dispatcher sets `LastCommandCode` just before it calls the handler.
void FakeCommandRows::Run(App& app, int16_t index) {
    FakeCommandRows* fakes = FakesByApp().at(&app);
    fakes->handlers_.at(static_cast<int16_t>(app.LastCommandCode))(app, index);
}

}  // namespace zarvik::test
