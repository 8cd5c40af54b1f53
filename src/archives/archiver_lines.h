#pragma once
// The command lines of the external archiver programs: which program handles a type, the
// switches of each archiver, and the lines gathered up to the 126-character limit.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zarvik {

struct App;

// One row of the archiver table: the program and switches used for a type. The defaults are
// the DOS archivers' names and switches; a line "TYPE;unpack program;pack program;extract
// switches;add switches;folders" in the file "archivers.txt" beside the settings file (the
// program's directory without one) replaces the fields it fills (an empty field keeps the default), so that Debian's programs
// and their switches can be named. "folders" is "name" when the packer takes a folder by its
// name rather than as its name and "\*.*".
struct ArchiverRow {
    std::string Type;
    int Configured = -1;       // the `CommandPaths` entry of the program; -1 none
    std::string Unpack;        // the program that extracts
    std::string Pack;          // the program that adds
    std::string Switches;      // what follows the program when members are extracted
    std::string AddSwitches;   // replaces the switches the requester's boxes give for adding
    bool FoldersByName = false;
};
std::vector<ArchiverRow> ArchiverTable(const App& app);
// Where that file is read from (a Windows path).
std::string ArchiverTableFile(const App& app);
// The file's lines over the defaults (the parsing, for the table above and its test).
std::vector<ArchiverRow> ArchiverTableWith(std::string_view fileText);

// The program that handles the type (compared in upper case): a configured path when that
// file exists, else the table's name ("PKZIP", or "ZIP" with the option `NoPKZip`).
std::string ArchiverProgram(const App& app, std::string_view type, bool unpack);
// The switches that extract members of the type in a batch (" -a1 -r -y -p1 x " for ARJ ...).
std::string ArchiverSwitches(const App& app, std::string_view type);
// The switches for adding: the table's, where it has them, else those the boxes gave.
std::string ArchiverAddSwitches(const App& app, std::string_view type, std::string built);
// The packer takes a folder by its name.
bool AddsFoldersByName(const App& app, std::string_view type);
// The command head that extracts single files without their folders (the archive follows).
std::string ExtractCommand(const App& app, std::string_view archivePath, std::string_view type);

// The program word as a batch line gives it to the shell: the name as written when the
// system has it, else in lower case when that is there ("ARJ" is Debian's "arj").
std::string ProgramWord(std::string_view program);
// The system has the program a batch line starts with that word: a path that exists, or a
// name (the word's first, where the table gives the program arguments) on the search path.
bool ProgramFound(std::string_view word);

// Lines of one program gathered until the next name would reach 126 characters; every line
// starts with the head. Names are marked arguments; lengths count their visible text.
struct CommandLineBuilder {
    std::string BatchLinePrefix;
    std::string BatchLine;
    std::string BatchLineNext;
    bool BatchLineFull = false;

    void Start(std::string head) {
        BatchLinePrefix = head;
        BatchLine = head;
        BatchLineNext = std::move(head);
        BatchLineFull = false;
    }
    // Appends the text and a blank; when it does not fit, BatchLineNext is the head with it
    // and BatchLineFull is set (the caller writes BatchLine and goes on with BatchLineNext).
    void AppendCommandLine(std::string_view text);
};

// The requester's option boxes `CheckArchive` 0 to 8 (1 ticked), the volume size and the
// free options text.
struct ArchiveOptionBoxes {
    std::array<int16_t, 9> Box{};
    std::string VolumeSize = "1440";
    std::string FreeOptions;
    bool Ticked(int box) const { return Box[static_cast<size_t>(box)] == 1; }
};

// Switches for testing (action 0), listing (1) and extracting (2); the type in any case.
std::string BuildExtractOptions(const ArchiveOptionBoxes& boxes, std::string_view type, int action);
// Switches for adding; NoPKZip chooses between the two ZIP packers.
std::string BuildAddOptions(const ArchiveOptionBoxes& boxes, std::string_view type, bool noPkZip);

// The boxes 0 to 7 that mean something for an archiver of the requester's list.
std::array<bool, 8> MeaningfulBoxes(std::string_view archiver);

// The default extension an added archive gets for the type ("" none).
std::string DefaultArchiveExtension(std::string_view type);

}  // namespace zarvik
