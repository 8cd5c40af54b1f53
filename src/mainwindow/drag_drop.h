#pragma once
// Drags that end on the directory windows: the selection dragged from a row (copied to the
// other window, moved into a directory or the parent, added to an archive, each after a
// question) and files dropped from the desktop (their directory is shown, and with "Handle
// dropped files directly" the first file is opened).
#include "ui/controls.h"

namespace zarvik {

struct App;
class FormMain;

// Starts the drag of the source side's selection from the row label.
void StartSelectionDrag(App& app, int labelIndex);
// The selection dropped on a row label, or on a parent bar.
void RowDragDrop(App& app, int labelIndex);
void ParentBarDragDrop(App& app, int side);
// Files from the desktop dropped on a row label.
void ShellDrop(App& app, int labelIndex, const ui::FileList& files, int shift);

// Connects the drops on the rows and on the parent bars.
void ConnectDragDrop(App& app, FormMain& form);

}  // namespace zarvik
