#pragma once
// The path histories of the two sides, the filter history, the path log window and the
// history window that the "O" buttons open.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "shared/history_list.h"
#include "ui/controls.h"

namespace zarvik {

struct App;

// The history window: the visited paths of both sides and the filter patterns. Its texts
// are fixed, not taken from the language table.
class FormAdditional : public ui::Form {
public:
    explicit FormAdditional(ui::WindowSystem& ws);
    ui::ListBox ListPathes{*this, "ListPathes"};
    ui::CommandButton CommandClearList{*this, "CommandClearList"};
    ui::CommandButton CommandExit{*this, "CommandExit"};
    ui::Frame Frame1{*this, "Frame1"};
    ui::ComboBox ComboFilters{*this, "ComboFilters"};
    ui::CheckBox CheckFilters{*this, "CheckFilters"};
    ui::CommandButton CommandClearFilter{*this, "CommandClearFilter"};
};

// The path log: every visited path once, at the place of its latest visit.
class FormLogPath : public ui::Form {
public:
    explicit FormLogPath(ui::WindowSystem& ws);
    ui::ListBox List1{*this, "List1"};
};

class PathHistories {
public:
    explicit PathHistories(App& app);
    ~PathHistories();
    PathHistories(const PathHistories&) = delete;
    PathHistories& operator=(const PathHistories&) = delete;

    // Adds the text as the newest entry (an entry equal but for case goes), at most 49 kept,
    // and logs it in the path log unless the history keeps out of it.
    void AddToHistory(std::string_view text, HistoryList& history);
    // The pattern becomes the file filter ("*" for an empty one, in the caller's text too)
    // and joins the filter history when it is not in it yet.
    void SetFileFilter(std::string& pattern);
    // A right release on the filter box asks for a new filter for the next read.
    void EditFileFilter(int button);
    // The "O" button of the side: the history window, then the chosen path or the changed
    // filter shown.
    void ShowPathHistory(int side);

    void ShowPathLogWindow(bool show);
    bool PathLogWindowVisible() const;

    // The windows, made on first use (for tests and the window system's binder).
    FormAdditional& Additional();
    FormLogPath& LogWindow();
    bool LogListUpdating() const { return logListUpdating_; }

private:
    void LogPath(std::string_view text);
    void ConnectAdditional(FormAdditional& f);
    void ConnectLogWindow(FormLogPath& f);
    void FillAdditional(FormAdditional& f);

    App& app_;
    std::unique_ptr<FormAdditional> additional_;
    std::unique_ptr<FormLogPath> log_;
    bool logListUpdating_ = false;  // `LogListUpdating`: the log list's clicks wait
};

}  // namespace zarvik
