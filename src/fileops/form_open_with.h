#pragma once
// The small chooser that stands in for the system's open-with dialog: the desktop's
// applications for the file's type, one to pick.
#include <string>
#include <string_view>
#include <vector>

#include "platform/shell.h"
#include "ui/controls.h"

namespace zarvik {

struct App;

class FormOpenWith : public ui::Form {
public:
    FormOpenWith(ui::WindowSystem& ws, std::string_view fileName, const std::vector<platform::DesktopApplication>& apps);

    ui::Label LabelOpenWith{*this, "LabelOpenWith"};
    ui::ListBox ListOpenWith{*this, "ListOpenWith"};
    ui::CommandButton CommandOpenWithOk{*this, "CommandOpenWithOk"};
    ui::CommandButton CommandOpenWithCancel{*this, "CommandOpenWithCancel"};

    // The index of the application chosen, -1 when none.
    int Chosen = -1;
};

// Says that no program of the desktop opens the host file, of that MIME type ("" unknown).
void TellNoProgramOpens(App& app, const std::string& hostPath, std::string_view type);

// Offers the applications for a host file and starts the one the user picks with the file.
// A type that no application opens is said in a message box.
void OpenWithChooser(App& app, const std::string& hostPath);

}  // namespace zarvik
