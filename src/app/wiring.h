#pragma once
// The one place that connects every provider to the interfaces App holds for it.
#include <vector>

namespace zarvik {

class Port;

struct App;
class FormMain;
class CommandRegistry;
struct ToolsControls;

// The rows of every command, each from the subsystem that provides its handler.
void RegisterCommandRows(CommandRegistry& rows);

// Providers that need no window: the directory windows, the drive rows, the commands and
// their rows. A second call finds the rows registered and changes nothing.
void ConnectCoreProviders(App& app);

// Every provider interface App holds, lowest floor first.
std::vector<const Port*> ProviderInterfaces(const App& app);

// The main window's controls the tools play and draw in.
ToolsControls MainWindowToolsControls(FormMain& form);

// Everything: the core providers and the main window's view. Called once, after the main
// window is made and before it is shown.
void ConnectProviders(App& app, FormMain& form);

}  // namespace zarvik
