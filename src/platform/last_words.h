#pragma once
// The program ends only when it is asked to; when it must end otherwise (a library calls
// exit, as Qt's X11 plugin does when the connection to the display breaks; an exception or an
// abort nothing reports; a crash), it says why: a line on the error output and, where a display
// is up, a box. The box is shown by a new run of the program (this process may no longer be
// able to draw): the file it was started from, opened when the words were installed, never
// what stands at its path by the time it ends. Only the process that installed the words
// starts one, never a child; where none can be started, the error output says so.
#include <string>
#include <string_view>
#include <sys/types.h>

namespace zarvik::platform {

// The environment variable that makes the program file show a box with its text and end.
inline constexpr const char* kLastWordsBoxVariable = "ZARVIK_LAST_WORDS_BOX";

// Installs the handlers of the ways out (exit, std::terminate, fatal signals) for this process.
void InstallLastWords();
// From now on the program ends as asked (the user's quit, the session's end): its exit says
// nothing.
void EndsAsAsked();
// Whether a box may be shown: true once the window system runs on a display.
void SetBoxesShown(bool shown);
// The last thing a library said (a Qt warning), named in the line of an end nobody asked for.
void NoteLibraryMessage(std::string_view text);
// A line on the error output ("zarvik: " and the text) and, where a display is up, a box; the
// program goes on. Returns the process that shows the box, or -1.
pid_t SayWhy(std::string_view text);
// A line on the error output alone ("zarvik: " and the text), beside a box the program shows
// itself.
void SayOnErrorOutput(std::string_view text);
// The program ends, as asked but not by the user (the self-replace, a command of the watch
// folder): a line saying why; the exit that follows says nothing more.
void SayWhyItEnds(std::string_view text);

}  // namespace zarvik::platform
