#pragma once
// The tools behind their interface. Built so far: the byte-pattern window of the search
// inside files; the other tools answer as the interface's stand-ins do.
#include <memory>
#include <string>

#include "shared/ports/tools.h"

namespace zarvik {

namespace ui {
class WindowSystem;
}
class FormSearch;

class ToolsProvider final : public ToolsPort {
public:
    ToolsProvider(App& app, ui::WindowSystem& ws);
    ~ToolsProvider() override;
    void ShowSearchForm() override;
    std::string SearchFieldText(int field) const override;

    // The search window, made on first use and afterwards only hidden.
    FormSearch& Search();

private:
    ui::WindowSystem& ws_;
    std::unique_ptr<FormSearch> search_;
};

}  // namespace zarvik
