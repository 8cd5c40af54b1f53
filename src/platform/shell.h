#pragma once
// What the Windows shell does for the program, on a freedesktop.org desktop: the trash
// (the recycle bin), the programs the desktop associates with a file, shell links and a
// plain file copy.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarvik::platform {

// Moves a file, a directory or a link (as a link) to the freedesktop.org trash: the home
// trash ($XDG_DATA_HOME/Trash) when the entry lies on its file system, else the trash at the
// top directory of the entry's own file system. It is renamed there, never copied across
// file systems; errno tells why it stays.
bool MoveToTrash(std::string_view windowsPath);

// One application of the desktop (a .desktop file).
struct DesktopApplication {
    std::string Id;    // the desktop file's name, "org.example.Editor.desktop"
    std::string Name;
    std::string Exec;  // the Exec line with its field codes
    bool Terminal = false;  // "Terminal=true": a program that needs a terminal to be seen
};

// The terminal a program is run in so that the user sees it (ZARVIK_TERMINAL, else
// x-terminal-emulator) with the option that takes the command; nullopt when none is installed.
std::optional<std::vector<std::string>> TerminalCommand();

// The MIME type of a host file as the desktop sees it ("inode/directory" for a directory);
// empty when no tool could tell.
std::string MimeTypeOf(const std::string& hostPath);
// The applications of the desktop that open this MIME type, the default one first; one that
// runs in a terminal only when there is a terminal.
std::vector<DesktopApplication> ApplicationsFor(std::string_view mimeType);
// The program and arguments that open a host file with the application: its Exec line split
// by the freedesktop.org desktop-entry rules, the file as an argument of its own in place of
// the field code (or after the last argument when there is none); inside the terminal when
// the application asks for one.
std::vector<std::string> ApplicationCommand(const DesktopApplication& application, const std::string& hostPath);

// The program that opens any file or directory with its associated application
// ("xdg-open", else "gio open"), the file to be appended; nullopt when there is none.
std::optional<std::vector<std::string>> SystemOpener();

// Makes a symbolic link at `linkPath` that names `target` as written (a name relative to the
// link's directory stays relative). Fails when anything of that name exists.
bool CreateSymbolicLink(std::string_view linkPath, std::string_view target);

}  // namespace zarvik::platform
