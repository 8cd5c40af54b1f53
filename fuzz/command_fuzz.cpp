// libFuzzer target for command texts ("*!GotoDir C:\Temp"): any text is looked up among the
// names of every command row, and run through the dispatcher with rows that have no handler,
// so that only the lookup, the argument and the guards run, never a file operation.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/app.h"
#include "app/wiring.h"
#include "commands/command_table.h"

#include "fuzz_program.h"
#include "fuzz_reached.h"

namespace {

// The program's rows without their handlers, in place before the wiring, which keeps them.
void InertRows(zarvik::App& app) {
    using namespace zarvik;
    CommandRegistry rows;
    RegisterCommandRows(rows);
    std::vector<CommandRow> inert(rows.Rows().begin(), rows.Rows().end());
    for (CommandRow& row : inert) row.Handler = nullptr;
    CommandRegistry kept;
    if (!kept.Register(inert)) std::abort();
    SetCommandRows(app, std::move(kept));
}

zarvik::App& FuzzApp() { return FuzzProgramState(InertRows); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zarvik;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    App& app = FuzzApp();
    if (const auto found = LookupCommandName(app.CommandRows, app.Language.CommandCount, text)) {
        FuzzReached();
        if (found->Code < 1 || found->Code > kLastInternalCommand) std::abort();
        if (found->Argument.size() > text.size()) std::abort();
    }
    ExecuteInternalCommand(app, text);
    return 0;
}
