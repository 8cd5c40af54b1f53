#pragma once
// "*!Touch" gives the selected files one typed date and time; "*!ReadFiles" reads every
// selected file to the end, to find those that can no longer be read, and leaves them
// selected.
namespace zarvik {

struct App;
class FormCopy;

void InternalTouch(App& app);      // "*!Touch"
void InternalReadFiles(App& app);  // "*!ReadFiles"

// The progress window's routine of "TOUCH": the command's time on every file of the list;
// directories keep theirs.
void TouchFiles(FormCopy& window);
// The progress window's routine of "READONLY": an unreadable file gets the state of the
// open or the read that failed.
void ReadFiles(FormCopy& window);

}  // namespace zarvik
