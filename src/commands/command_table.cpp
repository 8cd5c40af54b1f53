/*
 * Turns command text into a code and an argument, then hands both to the dispatcher. The lookup
 * only reads the registry; the argument travels through fields of the shared App, so it must be
 * stored before ExecuteCommand runs.
 */
#include "commands/command_table.h"

#include <algorithm>
#include <utility>

#include "commands/dispatcher.h"
#include "dirwindows/listing_access.h"
#include "app/app.h"
#include "shared/window_services.h"
#include "shared/strings.h"

namespace zarvik {

std::optional<CommandLookup> LookupCommandName(const CommandRegistry& rows, int count, std::string_view text) {
    const CommandRow* best = nullptr;
    // The longest name wins: "*!DeleteMissing" must not run "*!Delete" with "Missing".
    for (const CommandRow& row : rows.Rows()) {
        // Leaving the loop here relies on rows in ascending code order; a lower code after a
        // higher one would be missed.
        if (row.Code > count) break;
        if (row.Name.empty() || !StartsWithNoCase(text, row.Name)) continue;
        if (best == nullptr || row.Name.size() > best->Name.size()) best = &row;
    }
    if (best == nullptr) return std::nullopt;
    CommandLookup found;
    found.Code = best->Code;
    if (text.size() > best->Name.size()) {
        std::string_view rest = text.substr(best->Name.size());
        // Only one blank goes: "*!GotoDir " yields an empty argument, yet HasArgument is true.
        if (rest.front() == ' ') rest.remove_prefix(1);
        found.Argument = std::string(rest);
        found.HasArgument = true;
    }
    return found;
}

void ExecuteInternalCommand(App& app, std::string_view text) {
    // Cleared before the early returns, so empty or unknown text leaves no earlier argument
    // behind.
    app.CommandArgument.clear();
    app.CommandHasArgument = kFalse;
    if (text.empty() || text == "*!*NOCOMMAND") return;

    const auto found = LookupCommandName(app.CommandRows, app.Language.CommandCount, text);
    if (!found) {
        MessageBox(app, app.Language.Text(498));
        return;
    }
    if (found->HasArgument) {
        app.CommandArgument = found->Argument;
        if (RemoveSpaces(app.CommandArgument) == "{f}") {
            // With nothing selected, the argument stays "{f}".
            const int32_t first = FirstSelected(app, 0);
            if (first >= 0) app.CommandArgument = EntryName(app, first);
        }
        app.CommandHasArgument = kTrue;
    }
    ExecuteCommand(app, found->Code, 0);
}

bool CommandNeedsSelection(const App& app, int code) {
    const CommandRow* row = app.CommandRows.Find(code);
    return row == nullptr || row->NeedsSelection;
}

// Replaces the whole registry; nothing is merged.
void SetCommandRows(App& app, CommandRegistry rows) { app.CommandRows = std::move(rows); }

}  // namespace zarvik
