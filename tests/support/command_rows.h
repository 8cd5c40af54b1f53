#pragma once
// Every command row the program registers, and handlers that
// a test puts in the place of a row's real one.
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "shared/command_row.h"

namespace zarvik {
struct App;
}

namespace zarvik::test {

// Every row the program registers at start-up.
std::vector<CommandRow> AllCommandRows();

// Runs the test's functions instead of the handlers of chosen codes. The rows keep their
// facts (name, guard, free running, extraction) and count as built. While it lives, the
// App's registry holds every row with the chosen handlers in place.
class FakeCommandRows {
public:
    using Handler = std::function<void(App& app, int16_t index)>;

    explicit FakeCommandRows(App& app);
    ~FakeCommandRows();
    FakeCommandRows(const FakeCommandRows&) = delete;
    FakeCommandRows& operator=(const FakeCommandRows&) = delete;

    void Set(int16_t code, Handler handler);
    // The row of the code stands for a command not built yet: it keeps its facts and loses its
    // handler, until Set gives it one.
    void Unbuilt(int16_t code);

private:
    static void Run(App& app, int16_t index);
    void Reregister();

    App& app_;
    std::map<int16_t, Handler> handlers_;
    std::set<int16_t> unbuilt_;
};

}  // namespace zarvik::test
