/*
 * Turns an archive type such as "RAR" and the ticked option boxes into the pieces of a packer's
 * command line: the program, its switches, and a line kept under a length limit. Built-in rows are
 * overlaid with the user's archivers.txt, and the lookups by type read that merged table afresh on
 * each call. A program path configured in the settings is preferred to a name from the table,
 * provided its file exists. ExtractCommand works from its own fixed rows and asks the table only
 * for 7Z, while the option builders depend on nothing but the type, the boxes and their arguments.
 * No program is started here.
 */
#include "archives/archiver_lines.h"

#include <algorithm>
#include <cctype>

#include "app/app.h"
#include "platform/filesystem.h"
#include "platform/process.h"
#include "platform/environment.h"
#include "shared/marked_arguments.h"
#include "shared/paths.h"
#include "shared/strings.h"
#include "shared/textfile.h"

namespace zarvik {

namespace {

constexpr size_t kLineLimit = 126;
constexpr std::string_view kTableFile = "archivers.txt";

// Leaves AddSwitches and FoldersByName as ArchiverRow initialises them; of the code here, only a
// line of the table file sets those two.
ArchiverRow Row(std::string type, int configured, std::string unpack, std::string pack, std::string switches) {
    ArchiverRow r;
    r.Type = std::move(type);
    r.Configured = configured;
    r.Unpack = std::move(unpack);
    r.Pack = std::move(pack);
    r.Switches = std::move(switches);
    return r;
}

// Built once, on the first call, and shared after that, so callers that want changes must work on
// a copy. Types are written in upper case because lookups compare them exactly with an upper-cased
// key. A -1 means that no settings slot can replace the program. LHA and LZH are separate rows:
// changing one through the table file leaves the other as it was.
const std::vector<ArchiverRow>& DefaultTable() {
    static const std::vector<ArchiverRow> rows = {
        Row("ARJ", kPathArj, "ARJ", "ARJ", " -a1 -r -y -p1 x "),
        Row("ZIP", kPathUnZip, "PKUNZIP", "PKZIP", " -d -o "),
        Row("LHA", kPathLha, "LHA", "LHA", " -r -a -x x "),
        Row("LZH", kPathLha, "LHA", "LHA", " -r -a -x x "),
        Row("Z", -1, "ICOMP", "ICOMP", " -i -o -d "),
        Row("I5C", -1, "I5COMP", "I5COMP", " x -r -d "),
        Row("UHA", -1, "UHARC", "UHARC", " x -r+ -y+ -o+ "),
        Row("7Z", -1, "7Z", "7Z", " x -r -y "),
        Row("I6C", -1, "I6COMP", "I6COMP", " x -r -d "),
        Row("ADF", -1, "UNADF", "UNADF", " "),
        Row("TAR", -1, "TAR", "TAR", ""),
        Row("ACE", kPathAce, "ACE", "ACE", " -r -y -o x "),
        Row("RAR", kPathRar, "RAR", "RAR", " -r -y -o+ x "),
        Row("CAB", -1, "EXTRACT", "EXTRACT", " /Y /L "),
        Row("JAR", kPathJar, "JAR", "JAR", " -r -y x "),
    };
    return rows;
}

// The result points into `table`, so the table must outlive it; the callers keep theirs in a local
// variable for this reason.
const ArchiverRow* RowOf(const std::vector<ArchiverRow>& table, std::string_view type) {
    const std::string upper = UpperCase(type);
    for (const ArchiverRow& r : table)
        if (r.Type == upper) return &r;
    return nullptr;
}

// A configured program, used only when its file exists.
std::string Configured(const App& app, int slot) {
    // Rows without a slot pass -1, which has to be turned away before the cast to size_t makes it
    // a huge index.
    if (slot < 0 || slot >= kCommandPathSlots) return {};
    const std::string& path = app.Opt.CommandPaths[static_cast<size_t>(slot)];
    return !path.empty() && platform::PathExists(path) ? path : std::string();
}

// Splits at every ";" and keeps empty fields, so positions stay fixed: "RAR;;;" gives four fields,
// the last three empty. Even an empty line gives one field, which is why f[0] can be read without
// a check.
std::vector<std::string> Fields(std::string_view line) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        const size_t stop = line.find(';', start);
        out.emplace_back(line.substr(start, stop == std::string_view::npos ? std::string_view::npos : stop - start));
        if (stop == std::string_view::npos) return out;
        start = stop + 1;
    }
}

// The switches of the box rows, in order: the text, and the box whose tick adds it.
struct BoxSwitch {
    // Only a view: the text behind it must live until Gather has returned.
    std::string_view Text;
    int Box;          // -1 always
    bool Unticked = false;  // added when the box is NOT ticked
};

std::string Gather(const ArchiveOptionBoxes& b, std::initializer_list<BoxSwitch> rows) {
    std::string out;
    for (const BoxSwitch& r : rows) {
        // The comparison serves both kinds of row: a normal switch is added when its box is
        // ticked, an Unticked one when it is not. The test for a negative box comes first so that
        // Ticked is never asked about -1.
        if (r.Box < 0 || b.Ticked(r.Box) != r.Unticked) out += r.Text;
    }
    return out;
}

}  // namespace

// Overlays the file's lines on a copy of the built-in rows, field by field: type, unpacker,
// packer, switches, add switches, folder mode. A blank or absent text field keeps what the row
// had, so "rar;;; -y x " changes nothing but the switches of RAR. It follows that a file cannot
// empty a built-in value. Lines apply in order, and a later line for the same type wins.
std::vector<ArchiverRow> ArchiverTableWith(std::string_view fileText) {
    std::vector<ArchiverRow> table = DefaultTable();
    for (const std::string& raw : DecodeTextLines(fileText)) {
        const std::string_view line = raw;
        if (std::string(TrimBlanks(line)).empty() || std::string(TrimBlanks(line)).starts_with("#")) continue;
        const std::vector<std::string> f = Fields(line);
        const std::string type = UpperCase(std::string(TrimBlanks(f[0])));
        if (type.empty()) continue;
        auto row = std::find_if(table.begin(), table.end(), [&](const ArchiverRow& r) { return r.Type == type; });
        // insert may move the rows, so the iterator is taken from its result. A new type starts
        // with no settings slot and empty texts, and has only the programs its line names.
        if (row == table.end()) row = table.insert(table.end(), Row(type, -1, "", "", ""));
        if (f.size() > 1 && !std::string(TrimBlanks(f[1])).empty()) row->Unpack = std::string(TrimBlanks(f[1]));
        if (f.size() > 2 && !std::string(TrimBlanks(f[2])).empty()) row->Pack = std::string(TrimBlanks(f[2]));
        // The switches keep their blanks: they stand between the program and the archive.
        if (f.size() > 3 && !std::string(TrimBlanks(f[3])).empty()) row->Switches = f[3];
        if (f.size() > 4 && !std::string(TrimBlanks(f[4])).empty()) row->AddSwitches = f[4];
        // Unlike the text fields, this one takes effect whenever it is present: a sixth field that
        // is empty or holds another word sets the flag to false.
        if (f.size() > 5) row->FoldersByName = UpperCase(TrimBlanks(f[5])) == "NAME";
    }
    return table;
}

std::string ArchiverTableFile(const App& app) {
    // Beside the settings file in use, else in the program's directory.
    const std::string& settings = app.Opt.ConfigFile;
    return JoinPath(settings.empty() ? platform::ProgramDirectory() : ParentPath(settings), kTableFile);
}

// A table file that cannot be read counts as an empty one, which leaves the built-in rows. Nothing
// is cached, so an edit to the file is seen by the next call.
std::vector<ArchiverRow> ArchiverTable(const App& app) {
    const auto text = platform::ReadWholeFile(ArchiverTableFile(app));
    return ArchiverTableWith(text ? *text : std::string());
}

std::string ArchiverProgram(const App& app, std::string_view type, bool unpack) {
    const std::vector<ArchiverRow> table = ArchiverTable(app);
    const ArchiverRow* row = RowOf(table, type);
    if (row == nullptr) return {};
    const bool zipPacker = row->Type == "ZIP" && !unpack;
    // The ZIP row's own slot belongs to the unpacker, so packing has to look in the PKZIP slot
    // instead. A configured path is tried before the table and therefore also overrides a name
    // given in the table file.
    if (std::string path = Configured(app, zipPacker ? kPathPkZip : row->Configured); !path.empty()) return path;
    // The replacement applies only while the packer is still the built-in name; another packer
    // named in the table file is kept.
    if (zipPacker && app.Opt.NoPKZip == 1 && row->Pack == "PKZIP") return "ZIP";
    return unpack ? row->Unpack : row->Pack;
}

std::string ArchiverSwitches(const App& app, std::string_view type) {
    const std::vector<ArchiverRow> table = ArchiverTable(app);
    const ArchiverRow* row = RowOf(table, type);
    return row != nullptr ? row->Switches : std::string();
}

// Switches from the table file replace the built ones entirely; the two are not combined.
std::string ArchiverAddSwitches(const App& app, std::string_view type, std::string built) {
    const std::vector<ArchiverRow> table = ArchiverTable(app);
    const ArchiverRow* row = RowOf(table, type);
    return row != nullptr && !row->AddSwitches.empty() ? row->AddSwitches : built;
}

bool AddsFoldersByName(const App& app, std::string_view type) {
    const std::vector<ArchiverRow> table = ArchiverTable(app);
    const ArchiverRow* row = RowOf(table, type);
    return row != nullptr && row->FoldersByName;
}

std::string ExtractCommand(const App& app, std::string_view archivePath, std::string_view type) {
    struct Row {
        std::string_view Type;
        int Slot;
        std::string_view Switches;
        std::string_view Default;
    };
    // Switches follows a configured path, while Default is a whole command including the program
    // name. Rows with slot -1 can leave Switches empty because Configured never returns a path for
    // them. Each text ends in a blank so that the next argument can follow directly.
    static constexpr Row kRows[] = {
        {"ARJ", kPathArj, " -a1 -y -r -e e ", "ARJ -a1 -y -r -e e "},
        {"ACE", kPathAce, " -y -r -ep e ", "ACE -y -r -ep e "},
        {"Z", -1, "", "ICOMP "},
        {"I6C", -1, "", "I6COMP x -r -d "},
        {"UHA", -1, "", "uharc x -r+ "},
        {"TAR", -1, "", "TAR -x -f "},
        {"ZIP", kPathUnZip, " -o ", "PKUNZIP -o "},
        {"LZH", kPathLha, " -r e ", "LHA -r e "},
        {"LHA", kPathLha, " -r e ", "LHA -r e "},
        {"RAR", kPathRar, " -o+ -r -e e ", "RAR -o+ -r -e e "},
        {"JAR", kPathJar, " -m4 -y -r -e e ", "JAR -m4 -y -r -e e "},
    };
    const std::string upper = UpperCase(type);
    (void)archivePath;  // the I5C test of `testArchive` for 910 has no archive of that kind here
    if (upper == "I5C") return "I5COMP x -r -d ";
    if (upper == "7Z") return ArchiverProgram(app, "7Z", true) + " x -r ";
    for (const Row& r : kRows) {
        if (r.Type != upper) continue;
        // With an existing C:\RAR.EXE in the RAR slot the result is "C:\RAR.EXE -o+ -r -e e ";
        // without it, "RAR -o+ -r -e e ".
        if (std::string path = Configured(app, r.Slot); !path.empty()) return path + std::string(r.Switches);
        return std::string(r.Default);
    }
    return {};
}

// Tries the name as spelled before its lower-case form, which matters where file names are told
// apart by case: "RAR" becomes "rar" only if the first is not found and the second is. A name
// holding a folder is returned untouched, and so is one found in neither form.
std::string ProgramWord(std::string_view program) {
    const std::string name(program);
    if (name.find_first_of("\\/") != std::string::npos || platform::FindProgram(name)) return name;
    const std::string lower = LowerCase(name);
    return platform::FindProgram(lower) ? lower : name;
}

bool ProgramFound(std::string_view word) {
    constexpr std::string_view kWindowsPath = "\\:";
    // A configured path may hold blanks; it is the whole word.
    if (word.find_first_of(kWindowsPath) != std::string_view::npos && platform::PathExists(word)) return true;
    // What follows the first blank is taken as switches: "I5COMP x -r -d " is looked up as
    // "I5COMP".
    const std::string_view first = word.substr(0, word.find(' '));
    if (first.find_first_of(kWindowsPath) != std::string_view::npos) return platform::PathExists(first);
    return platform::FindProgram(first).has_value();
}

void CommandLineBuilder::AppendCommandLine(std::string_view text) {
    // Lengths are taken from the unmarked text, although the marked text is what gets stored. The
    // blank added after the text is not counted: with 100 characters in the line, a text of 25
    // still fits and one of 26 does not.
    if (UnmarkedText(BatchLine).size() + UnmarkedText(text).size() < kLineLimit) {
        BatchLine += std::string(text) + " ";
        BatchLineFull = false;
    } else {
        // BatchLine stays as it was and the refused text waits here behind the prefix. The caller
        // must take up this line before appending more, since another refusal overwrites it. The
        // new line is not measured against the limit.
        BatchLineNext = BatchLinePrefix + std::string(text) + " ";
        BatchLineFull = true;
    }
}

std::string BuildExtractOptions(const ArchiveOptionBoxes& b, std::string_view type, int action) {
    const std::string t = UpperCase(type);
    // RAR, UHA and 7Z add their recursion switch only for a non-zero action. With boxes 0, 3 and 5
    // ticked, RAR gets " -y -o+" for action 0 and " -y -o+ -r" otherwise.
    const bool listing = action != 0;
    std::string o;
    if (t == "ARJ")
        o = Gather(b, {{" -a1", -1}, {" -y", 0}, {" -v", 1}, {" -r", 5}});
    else if (t == "JAR")
        o = Gather(b, {{" -y", 0}, {" -v", 1}, {" -r", 5}});
    else if (t == "Z")
        o = Gather(b, {{" -i", 2}, {" -o", 3}, {" -sh", 7}});
    else if (t == "I5C" || t == "I6C")
        o = " -r -d";
    else if (t == "TAR")
        o = Gather(b, {{" -k", 3, true}});
    else if (t == "ACE")
        o = Gather(b, {{" -y", 0}, {" -v", 1}, {" -o", 3}, {" -r", 5}, {" -ep", 6, true}});
    else if (t == "ZIP")
        o = Gather(b, {{" -d", 2}, {" -o", 3}});
    else if (t == "LZH" || t == "LHA")
        o = Gather(b, {{" -x", 6}, {" -r", 5}});
    else if (t == "RAR")
        o = Gather(b, {{" -y", 0}, {" -v", 1}, {" -o+", 3}}) + (listing ? Gather(b, {{" -r", 5}}) : "");
    else if (t == "UHA")
        o = Gather(b, {{" -d2", -1}, {" -y+", 0}, {" -o+", 3}}) + (listing ? Gather(b, {{" -r+", 5}}) : "");
    else if (t == "7Z")
        o = Gather(b, {{" -y", 0}}) + (listing ? Gather(b, {{" -r", 5}}) : "");
    // The user's own options go last, for types without a branch above as well.
    if (b.Ticked(4)) o += " " + b.FreeOptions;
    return o;
}

std::string BuildAddOptions(const ArchiveOptionBoxes& b, std::string_view type, bool noPkZip) {
    const std::string t = UpperCase(type);
    const std::string volume = " -v" + b.VolumeSize;
    // The rows below hold views, so `volume` must stay a named string until the options are
    // gathered. A VolumeSize of "1440" gives " -v1440", added when box 1 is ticked.
    const std::string_view v = volume;
    std::string o;
    if (t == "ARJ")
        o = Gather(b, {{" -a1", -1}, {" -y", 0}, {" -jm", 7}, {v, 1}, {" -r", 5}});
    else if (t == "JAR")
        o = Gather(b, {{" -y", 0}, {" -m4", 7}, {v, 1}, {" -r", 5}});
    else if (t == "Z")
        o = Gather(b, {{" -i", 2}, {" -o", 3}, {" -sh", 7}});
    else if (t == "TAR")
        o.clear();
    else if (t == "ACE")
        o = Gather(b, {{" -y", 0}, {v, 1}, {" -m5", 7}, {" -ep", 6, true}, {" -r", 5}});
    else if (t == "ZIP" && noPkZip)
        o = Gather(b, {{" -S", -1}, {" -9", 7}, {" -r", 5}});
    else if (t == "ZIP")
        o = Gather(b, {{" -P", 6}, {" -ex", 7}, {" -r", 5}});
    else if (t == "LZH" || t == "LHA")
        o = Gather(b, {{" -d", -1}, {" -x", 6}, {" -r", 5}});
    else if (t == "RAR")
        o = Gather(b, {{" -y", 0}, {v, 1}, {" -m5 -mdE", 7}, {" -o+", 3}, {" -r", 5}});
    else if (t == "7Z")
        o = Gather(b, {{" -y", 0}, {" -m9=LZMA:d26", 7}, {" -r", 5}});
    else if (t == "UHA")
        o = Gather(b, {{" -d2 -pr -ed+", -1}, {" -y+", 0}, {" -o+", 3}, {" -m3 -md32768", 7}, {" -r+", 5}});
    else
        o = Gather(b, {{" -r", 5}});
    if (b.Ticked(4)) o += " " + b.FreeOptions;
    return o;
}

// The position in each array is the box number the option builders test. Names are compared
// exactly, so the caller must pass upper case; a name without a row, such as "LZH", gets all
// false.
std::array<bool, 8> MeaningfulBoxes(std::string_view archiver) {
    struct Row {
        std::string_view Name;
        std::array<bool, 8> Boxes;
    };
    static constexpr Row kRows[] = {
        {"ARJ", {true, true, false, false, true, true, false, true}},
        {"ZIP", {false, false, true, true, true, true, true, true}},
        {"LHA", {false, false, false, false, true, true, true, false}},
        {"RAR", {true, true, false, true, true, true, false, true}},
        {"JAR", {true, true, false, false, true, true, false, true}},
        {"ACE", {true, true, false, true, true, true, true, true}},
        {"Z", {false, false, true, true, true, false, false, true}},
        {"TAR", {false, false, false, true, true, false, false, false}},
        {"UHA", {true, false, false, true, true, true, false, true}},
        {"7Z", {true, false, false, false, false, true, false, true}},
    };
    for (const Row& r : kRows)
        if (r.Name == archiver) return r.Boxes;
    return {};
}

// The type is matched without regard to case, but the extension comes back in the case written
// here. Types not in the list, ARJ and LHA among them, give an empty text that the caller has to
// handle.
std::string DefaultArchiveExtension(std::string_view type) {
    static constexpr std::pair<std::string_view, std::string_view> kExtensions[] = {
        {"Z", ".Z"}, {"TAR", ".TAR"}, {"ZIP", ".zip"}, {"RAR", ".RAR"}, {"UHA", ".uha"}, {"7Z", ".7z"},
    };
    const std::string upper = UpperCase(type);
    for (const auto& [t, ext] : kExtensions)
        if (t == upper) return std::string(ext);
    return {};
}

}  // namespace zarvik
