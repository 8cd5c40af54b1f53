#pragma once
// The selection window, directory sizes, the sort dialog and reselecting, as the rest of
// the program reaches them; and the commands they answer.
#include <memory>

#include "shared/command_row.h"
#include "shared/ports/selection.h"

namespace zarvik {

class FormSort;

class SelectionProvider final : public SelectionPort {
public:
    explicit SelectionProvider(App& app);
    ~SelectionProvider() override;
    void ShowSelectDialog() override;
    void ByteCount() override;
    void ReselectRememberedNames() override;
    void ShowSortDialog() override;

private:
    std::unique_ptr<FormSort> sortDialog_;  // made on first use, kept between uses
};

// False when one of the codes already had a row (nothing is registered then).
bool RegisterSelectionCommands(CommandRegistry& rows);

}  // namespace zarvik
