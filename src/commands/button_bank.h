#pragma once
// The button bank at run time: the labels of the visible grid drawn from `Buttons` (fonts,
// colours, pictures, frames, embedded requesters), the twin sliders that scroll it by rows,
// the splitter that changes its height, clicks on the labels and the buttons' shortcuts.
#include <cstdint>
#include <string>
#include <string_view>

#include "shared/button_def.h"
#include "shared/command_row.h"
#include "shared/ports/button_bank.h"
#include "ui/controls.h"

namespace zarvik {

struct App;

// The main window's controls the bank draws into and takes its input from.
struct BankControls {
    ui::Form& Window;  // the frames are drawn on its surface; its inner height bounds the splitter
    ui::ControlArray<ui::Label>& LabelCommand;
    ui::ControlArray<ui::Image>& ImageLabel;     // the picture behind each label
    ui::ControlArray<ui::VScrollBar>& VSlider;   // 1 left of the grid, 0 right of it
    ui::CommandButton& CommandDragAdd;           // the splitter
    ui::CommandButton& MenuLineFirst;            // the splitter is dropped relative to its top
};

// No requester is embedded into a further cell while this many are.

// -1 when the active side has a selected entry; otherwise selects the entry under the
// cursor, marks the selection changed and returns that entry's index (-1 on an empty side).
int16_t SelectCursorEntryIfNone(App& app);

// Takes the hover frame off the bank label that has it.
void ClearHoveredButton(App& app, ui::ControlArray<ui::Label>& labels);
// The bank is laid out anew: no label counts as hovered, so that the next move over any
// label frames it.
void ForgetHoveredButton(App& app);

// The text of the "Button Information" box for one layer of a button.
std::string ButtonInformationText(const App& app, const ButtonDef& button);

// The bank's own command rows ("Filetype", the action of the current file type).
bool RegisterButtonBankCommands(CommandRegistry& rows);

class ButtonBankProvider final : public ButtonBankPort {
public:
    // Takes over the events of the labels, the sliders and the splitter.
    ButtonBankProvider(App& app, BankControls controls);

    void SetButtons() override;
    void ExecuteHotkey(int shift, int keyCode) override;
    void ClearHoveredButton() override;
    bool FileTypeMatches(int type, std::string_view name, std::string_view directory, int16_t noContentCheck) override;
    void OpenByFileType() override;

    // The frame of one label and the mark of a right layer with a command.
    void DrawButtonBorder(int label);

    void LabelCommandMouseDown(int label, int button, int shift, double x, double y);
    void LabelCommandMouseUp(int label, int button, int shift, double x, double y);
    void LabelCommandMouseMove(int label, int button, int shift, double x, double y);
    void VSliderChange(int slider);
    void VSliderScroll(int slider);
    void CommandDragAddMouseMove(int button, int shift, double x, double y);
    void CommandDragAddMouseUp(int button, int shift, double x, double y);

private:
    // Button b of the label, or -1 when `Buttons` holds no such button.
    int ButtonOfLabel(int label) const;
    // The label shows a layer's caption, font and colours.
    void ShowLayer(int label, const ButtonDef& def);
    void ShowPicture(int label, const ButtonDef& def);
    void EmbedRequester(int label, int button, const ButtonDef& def);
    void RemoveRequester(int cell);
    void RunHotkey(int layer, int button);
    void CloseClick(int button);

    BankControls c_;
};

}  // namespace zarvik
