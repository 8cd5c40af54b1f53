#include "shared/stand_ins.h"

#include <algorithm>
#include <array>
#include <string>

#include "app/app.h"
#include "shared/debuglog.h"

namespace zarvik {

namespace {

using G = CommandGuard;
using K = StandInKind;
using P = CommandProvider;

[[maybe_unused]] constexpr StandIn Command(CommandRow row, std::string_view waitsFor) {
    return {.Kind = K::Command, .Name = row.Name, .WaitsFor = waitsFor, .Row = row};
}

[[maybe_unused]] constexpr StandIn StandInRow(K kind, std::string_view name, std::string_view waitsFor) {
    return {.Kind = kind, .Name = name, .WaitsFor = waitsFor};
}

// Commands first, in code order: the dispatcher keeps their rows and says that they are not
// available when one is run. The notes say what the handler is given, so that the provider's
// row, once built, passes it on.
// Every part is built now; the ledger stays the one place for a part still to come.
constexpr std::array<StandIn, 0> kLedger{};

}  // namespace

std::span<const StandIn> StandIns() { return kLedger; }

const StandIn* FindStandIn(std::string_view name) {
    const auto it = std::find_if(kLedger.begin(), kLedger.end(), [&](const StandIn& s) { return s.Name == name; });
    return it != kLedger.end() ? &*it : nullptr;
}

std::string OperationStandInName(std::string_view operation) {
    return "The operation \"" + std::string(operation) + "\"";
}

std::string ReaderStandInName(std::string_view type) { return "The " + std::string(type) + " reader"; }

void NotBuiltYet(App& app, std::string_view name) {
    const StandIn* row = FindStandIn(name);
    const std::string text = std::string(name) + " is not available in this version";
    if (row == nullptr || row->Kind != StandInKind::Step) app.Main->SetStatusText(text);
    if (IsSet(app.Opt.TestMode)) DebugLog(app, text, 0);
}

bool RegisterStandInCommands(CommandRegistry& rows) {
    std::vector<CommandRow> commands;
    for (const StandIn& s : kLedger)
        if (s.Kind == StandInKind::Command) commands.push_back(s.Row);
    return rows.Register(commands);
}

}  // namespace zarvik
