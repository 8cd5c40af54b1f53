/*
 * Puts the histories, the drive window and the menu button behind one port, mostly by passing
 * calls on. It owns the path histories and the drive table for its own lifetime but only refers to
 * the main form, so the form must outlive it. The side number becomes a history list here.
 */
#include "mainwindow/histories_provider.h"

#include "app/app.h"
#include "mainwindow/form_main.h"
#include "mainwindow/menu_line.h"

namespace zarvik {

HistoriesProvider::HistoriesProvider(App& app, FormMain& form)
    : HistoriesPort(app), form_(form), histories_(app), drives_(app) {}

// Side 1 picks the second list and every other number the first, so the index stays within the two
// sides.
void HistoriesProvider::AddToHistory(int side, std::string_view path) {
    histories_.AddToHistory(path, app_.Sides[side == 1 ? 1 : 0].PathHistory);
}
// Without the namespace in front, the name would find this method itself, which takes no
// arguments.
void HistoriesProvider::RunMenuButton() { zarvik::RunMenuButton(app_, form_); }
WindowPlace HistoriesProvider::PlaceDriveWindow(const WindowPlace& wanted) { return drives_.Place(wanted); }
void HistoriesProvider::ShowDriveWindow() { drives_.Show(); }
bool HistoriesProvider::DriveWindowIsVisible() { return drives_.IsVisible(); }
void HistoriesProvider::UnloadDriveWindow() { drives_.Unload(); }
bool HistoriesProvider::PathLogWindowVisible() { return histories_.PathLogWindowVisible(); }
void HistoriesProvider::ShowPathLogWindow(bool show) { histories_.ShowPathLogWindow(show); }
void HistoriesProvider::ShowPathHistory(int side) { histories_.ShowPathHistory(side); }
void HistoriesProvider::EditFileFilter(int button) { histories_.EditFileFilter(button); }

}  // namespace zarvik
