#pragma once
// The one place that connects every provider to the interfaces App holds for it.
namespace zarvik {

struct App;
class FormMain;

// Providers that need no window: the directory windows, the commands and their rows.
void ConnectCoreProviders(App& app);

// Everything: the core providers and the main window's view. Called once, after the main
// window is made and before it is shown.
void ConnectProviders(App& app, FormMain& form);

}  // namespace zarvik
