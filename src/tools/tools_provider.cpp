#include "tools/tools_provider.h"

#include "app/app.h"
#include "shared/form_placement.h"
#include "tools/form_search.h"

namespace zarvik {

ToolsProvider::ToolsProvider(App& app, ui::WindowSystem& ws) : ToolsPort(app, false), ws_(ws) {}

ToolsProvider::~ToolsProvider() = default;

FormSearch& ToolsProvider::Search() {
    if (search_ == nullptr) search_ = std::make_unique<FormSearch>(app_, ws_);
    return *search_;
}

void ToolsProvider::ShowSearchForm() { ShowFormAt(app_, Search(), 1, kPlaceOnMainWindow); }

std::string ToolsProvider::SearchFieldText(int field) const {
    return search_ != nullptr && (field == 0 || field == 1) ? search_->TextSearch[field].Text() : std::string();
}

}  // namespace zarvik
