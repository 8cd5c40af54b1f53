#pragma once
// The small controls around the two directory windows: the parent bars at their outer edges,
// the ":\" and "R" buttons, the side-copy button, "V", the scroll bars and the output list.
// The commands "*!!CopySide", "*!ReRead", "*!Parent" and "*!Root" run the same handlers for
// the active side.
#include <string>

#include "shared/command_row.h"
#include "shared/ports/main_controls.h"

namespace zarvik {

class FormMain;

class MainControlsProvider final : public MainControlsPort {
public:
    MainControlsProvider(App& app, FormMain& form) : MainControlsPort(app), form_(form) {}
    void CloseOutputList() override;
    void StartRowDrag(int labelIndex) override;
    void CommandSideCopy() override;

private:
    FormMain& form_;
};

// Right press on a parent bar while the mouse is held inside the window: the pointer leaves
// over that edge.
void LabelParentMouseDown(App& app, int side, int button);
// A left release climbs one level (out of archive folders too); any other button goes to
// the drive root.
void LabelParentMouseUp(App& app, int side, int button);
// The "P" button of a side: its parent directory, or in an archive view the folder above
// and at the archive's top the directory that holds it; the active side stays.
void CommandParentBClick(App& app, int side);
void CommandRootClick(App& app, int side);
void CommandReReadClick(App& app, int side);
// The active side's listing is copied onto the other side, which becomes an identical view.
void CommandSideCopyClick(App& app);
void ScrollBarGotFocus(App& app, int side);
// A press on the output list hides it; a buffer-list line restores that buffer, a result
// line offers to go to the file it names.
void OutputListMouseDown(App& app, int button, double y);

// The line of the output list a press at y (twips from its top) lands on.
int OutputListLineAt(App& app, double y);

// The directory and name of an output-list line: the text before " : " split at its last
// "\" (a line without one is all directory).
struct OutputListTarget {
    std::string Directory;
    std::string Name;
};
OutputListTarget SplitOutputListLine(std::string_view line);

// Connects the controls' events.
void ConnectMainControls(App& app, FormMain& form);

// The rows of the commands these controls provide.
bool RegisterMainControlsCommands(CommandRegistry& rows);

}  // namespace zarvik
