/*
 * Passes calls made through the selection port on to the free functions that do the work, with the
 * App the object was built with. The sort dialog is the only state it adds. The command table at
 * the end ties codes to handlers, and its Select row comes back in through the port.
 */
#include "dirwindows/selection_provider.h"

#include <array>

#include "app/app.h"
#include "dirwindows/dir_sizes.h"
#include "dirwindows/form_select.h"
#include "dirwindows/form_sort.h"
#include "dirwindows/listing_filter.h"

namespace zarvik {

SelectionProvider::SelectionProvider(App& app) : SelectionPort(app) {}

// Defined here because the header only declares FormSort, and unique_ptr needs the whole type to
// delete it.
SelectionProvider::~SelectionProvider() = default;

// The zarvik:: is needed: inside the class the bare name finds the member instead.
void SelectionProvider::ShowSelectDialog() { zarvik::ShowSelectDialog(app_); }

void SelectionProvider::ByteCount() { zarvik::ByteCount(app_); }

void SelectionProvider::ReselectRememberedNames() { zarvik::ReselectRememberedNames(app_); }

void SelectionProvider::ShowSortDialog() {
    // The dialog is built from *app_.Windows, so it must not be null.
    if (app_.Windows == nullptr) return;
    if (!sortDialog_) sortDialog_ = std::make_unique<FormSort>(app_, *app_.Windows);
    zarvik::ShowSortDialog(app_, *sortDialog_);
}

namespace {

using G = CommandGuard;
using P = CommandProvider;

void SelectRow(App& app, int16_t /*index*/) { app.Selection->ShowSelectDialog(); }

// "*!Reselect" and "*!SortOrder" are rows of the menu line, whose buttons reach them.
constexpr std::array kSelectionCommands = {
    CommandRow{.Code = 1, .Name = "*!Select", .NeedsSelection = false, .Provider = P::Selection, .Handler = SelectRow},
    CommandRow{.Code = 46, .Name = "*!Filter", .Provider = P::Selection, .Handler = FilterDisplay},
    CommandRow{.Code = 67, .Name = "*!Batchselect", .Guard = G::NotInArchive, .Provider = P::Selection,
               .Handler = BatchSelect},
};

}  // namespace

bool RegisterSelectionCommands(CommandRegistry& rows) { return rows.Register(kSelectionCommands); }

}  // namespace zarvik
