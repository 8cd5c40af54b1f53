#pragma once
// The hosts of the scripted requesters: the modal window `FormRequester` behind
// "*!Requester", and the requesters laid over bank cells.
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "requesters/requester_control.h"
#include "requesters/requester_editor.h"
#include "shared/command_row.h"
#include "shared/ports/requester_dialogs.h"
#include "ui/controls.h"

namespace zarvik {

class FormRequester final : public ui::Form {
public:
    FormRequester(App& app, ui::WindowSystem& ws);
    // The control of the current show; null between shows.
    requesters::ControlRequester* ControlRequester() const { return control_.get(); }
    // Drops the control of the show that ended.
    void Release() { control_.reset(); }

private:
    void Cancel();
    App& app_;
    std::unique_ptr<requesters::ControlRequester> control_;
};

class RequesterDialogsProvider final : public RequesterDialogsPort {
public:
    explicit RequesterDialogsProvider(App& app) : RequesterDialogsPort(app) {}
    void PlaceEmbeddedRequester(int cell, double left, double top, double width, double height) override;
    void ShowRequesterDesign() override;
    void RunRequester(int16_t button) override;
    // The bank's cell by cell calls, as its redraw meets each cell.
    void CreateEmbeddedRequester(int cell) override;
    void InitializeEmbeddedRequester(int cell, int16_t button, const std::string& path) override;
    void RemoveEmbeddedRequester(int cell) override;
    bool EmbeddedRequesterShortcut(int cell, std::string_view keyName) override;

    FormRequester& Window();
    // The requester editor while it is shown, else null.
    requesters::RequesterDesign* Editor() const { return editor_.get(); }
    // The requester over bank cell k, or null.
    requesters::ControlRequester* Embedded(int cell) const;
    int EmbeddedRequesterCount() const { return static_cast<int>(embedded_.size()); }

private:
    // Takes the cell's control away; one whose button runs a command waits in `retired_`.
    void RemoveEmbedded(int cell);
    void DropRetired();
    std::unique_ptr<FormRequester> window_;
    std::unique_ptr<requesters::RequesterDesign> editor_;
    std::map<int, std::unique_ptr<requesters::ControlRequester>> embedded_;
    // Removed while their own button ran the command that removed them; they go once it ends.
    std::vector<std::unique_ptr<requesters::ControlRequester>> retired_;
};

// The file "*!Requester" shows for button `button`: its argument, else its first command
// line, else the first selected file; a name without a drive letter is looked for in the
// active directory, then in the program directory. "" when there is none.
std::string RequesterFileFor(App& app, int16_t button);

bool RegisterRequesterCommands(CommandRegistry& rows);

}  // namespace zarvik
