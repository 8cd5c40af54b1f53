#include "dirwindows/selection_provider.h"

#include <array>

#include "app/app.h"
#include "dirwindows/dir_sizes.h"
#include "dirwindows/form_select.h"
#include "dirwindows/form_sort.h"
#include "dirwindows/listing_filter.h"

namespace zarvik {

SelectionProvider::SelectionProvider(App& app) : SelectionPort(app) {}

SelectionProvider::~SelectionProvider() = default;

void SelectionProvider::ShowSelectDialog() { zarvik::ShowSelectDialog(app_); }

void SelectionProvider::ByteCount() { zarvik::ByteCount(app_); }

void SelectionProvider::ReselectRememberedNames() { zarvik::ReselectRememberedNames(app_); }

void SelectionProvider::ShowSortDialog() {
    if (app_.Windows == nullptr) return;
    if (!sortDialog_) sortDialog_ = std::make_unique<FormSort>(app_, *app_.Windows);
    zarvik::ShowSortDialog(app_, *sortDialog_);
}

namespace {

using G = CommandGuard;
using P = CommandProvider;

void SelectRow(App& app, int16_t /*index*/) { app.Selection->ShowSelectDialog(); }
void ReselectRow(App& app, int16_t /*index*/) { app.Selection->ReselectRememberedNames(); }
void SortOrderRow(App& app, int16_t /*index*/) { app.Selection->ShowSortDialog(); }

// Reselect and the sort order are buttons of the menu line, which returns at once while a
// command runs: they run free.
constexpr std::array kRows = {
    CommandRow{.Code = 1, .Name = "*!Select", .NeedsSelection = false, .Provider = P::Selection, .Handler = SelectRow},
    CommandRow{.Code = 44, .Name = "*!Reselect", .RunsFree = true, .Provider = P::Selection, .Handler = ReselectRow},
    CommandRow{.Code = 46, .Name = "*!Filter", .Provider = P::Selection, .Handler = FilterDisplay},
    CommandRow{.Code = 47, .Name = "*!SortOrder", .NeedsSelection = false, .RunsFree = true,
               .Provider = P::Selection, .Handler = SortOrderRow},
    CommandRow{.Code = 67, .Name = "*!Batchselect", .Guard = G::NotInArchive, .Provider = P::Selection,
               .Handler = BatchSelect},
};

}  // namespace

bool RegisterSelectionCommands(CommandRegistry& rows) { return rows.Register(kRows); }

}  // namespace zarvik
