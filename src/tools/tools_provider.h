#pragma once
// The tools behind their interface: the falling-blocks game in the rows of a directory window,
// the decimal and hexadecimal converter, the icon extraction, the About window and the
// byte-pattern window of the search inside files.
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "shared/command_row.h"
#include "shared/ports/tools.h"
#include "tools/tetris.h"
#include "ui/controls.h"

namespace zarvik {

class FormDezHex;
class FormAbout;
class FormSearch;

// The main window's controls the tools use.
struct ToolsControls {
    ui::Form& Window;  // its caption shows the game's state
    ui::ControlArray<ui::Label>& LRLine;  // the rows the game plays in
    ui::ControlArray<ui::VScrollBar>& VerticalScroll;
    ui::ControlArray<ui::HScrollBar>& HorizontalScroll;
    ui::Timer& TetrisTimer;
    ui::PictureBox& Picture1;  // the icons are drawn into it and saved from it
};

// The rows of "*!Tetris", "*!DezHexConversion", "*!ExtractIcons", "*!HuntPattern",
// "*!FindLongNames", "*!VerifyMameRoms", "*!PDFDestream" and "*!CDXAConvert".
bool RegisterToolsCommands(CommandRegistry& rows);

class ToolsProvider final : public ToolsPort, private TetrisView {
public:
    // Takes over the game's timer.
    ToolsProvider(App& app, ToolsControls controls);
    ~ToolsProvider() override;
    ToolsProvider(const ToolsProvider&) = delete;
    ToolsProvider& operator=(const ToolsProvider&) = delete;

    void ToggleTetris() override;
    void TetrisKey(int keyCode) override;
    void TetrisTick() override;
    void ShowDezHex() override;
    void HideConverterWindow() override;
    void ExtractIcons() override;
    void ShowAboutWindow() override;
    void ShowCPBackupDirectory(const std::string& path) override;
    void ShowSearchForm() override;
    std::string SearchFieldText(int field) const override;

    // Where the game's pieces come from (0 to 6); a test puts in its own.
    void SetPieceSource(std::function<int16_t()> next) { nextPiece_ = std::move(next); }
    // The windows, made on first use.
    FormDezHex& DezHex();
    FormAbout& About();
    // The search window, made on first use and afterwards only hidden.
    FormSearch& Search();

private:
    void StartTetris();
    void StopTetris();
    ui::Label* Row(int row) const;
    // TetrisView
    void RowsChanged(int first, int last) override;
    bool Pause(int milliseconds) override;
    void SetClock(bool enabled, int32_t interval) override;
    void LinesChanged(int16_t lines) override;
    void GameOver() override;
    int16_t NextPieceType() override;

    ToolsControls c_;
    TetrisEngine engine_;
    std::mt19937 random_{std::random_device{}()};
    std::function<int16_t()> nextPiece_;
    std::unique_ptr<FormDezHex> dezHex_;
    std::unique_ptr<FormAbout> about_;
    std::unique_ptr<FormSearch> search_;
};

}  // namespace zarvik
