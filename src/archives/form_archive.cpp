/*
 * Turns the entries selected on the active side into batch files that test, list, extract or pack
 * archives with external archiver programs, steered by a dialog of option boxes and buttons.
 * InvokeArchiveRequester fills Jobs from the selection and shows the form; a button, a preset
 * action or the add mode then leads to RunArchiveAction, AddToArchive or ViewDescription. These
 * settle the archive type, build command lines from the boxes and pass them to RunBatch, which
 * closes what StartBatch opened and runs it. The outcome travels back in the request text, which
 * decides whether the other side is read again.
 */
#include "archives/form_archive.h"

#include <algorithm>

#include "app/app.h"
#include "archives/read_archive.h"
#include "archives/readers/registry.h"
#include "archives/requester_extract.h"
#include "dirwindows/listing_access.h"
#include "dirwindows/navigation.h"
#include "platform/filesystem.h"
#include "shared/form_placement.h"
#include "shared/into_itself.h"
#include "shared/marked_arguments.h"
#include "shared/option_changes.h"
#include "shared/paths.h"
#include "shared/requester_api.h"
#include "shared/settings_file.h"
#include "shared/strings.h"
#include "shared/window_services.h"
#include "ui/dialog_look.h"
#include "ui/window_system.h"

namespace zarvik {

namespace {

// A job whose type is not listed here is handed to the archiver chosen in the list box. The
// comparison is exact, so the entries must stay in upper case.
constexpr std::string_view kKnownTypes[] = {"7Z", "UHA", "I6C", "I5C", "Z", "ZIP", "LHA", "LZH", "JAR", "ACE", "ARJ", "RAR"};
constexpr int32_t kMeaningful = Rgb(0, 0, 0);
// Colour is the one sign that an option does nothing for the chosen archiver: the box stays
// enabled, and its value still goes into Boxes().
constexpr int32_t kNotMeaningful = Rgb(0, 111, 111);
constexpr int32_t kButtonFace = Rgb(224, 224, 224);
constexpr int kTextNoFiles = 63;
constexpr int16_t kRequestNewArchive = 9;
constexpr std::string_view kDescriptionFile = "file_id.diz";
constexpr int kTextPackerMissing = 652;
constexpr int kTextNamePacker = 653;
constexpr int kTextInfoZip = 654;
// The table line with which Debian's zip packs: its switches, and a folder by its name.
constexpr std::string_view kInfoZipLine = "ZIP;unzip;zip; -o ; -r;name";

struct BoxText {
    int Box;
    int Text;
};


// The text is upper-cased but the part is not, so the part must be given in capitals: "WIN" is
// found in "winrar", "win" never is.
bool Contains(std::string_view text, std::string_view part) { return UpperCase(text).find(part) != std::string::npos; }

// Takes what follows the last dot, so "a.tar.gz" gives "gz". A name without a dot comes back
// whole, and one that ends in a dot gives "".
std::string Extension(std::string_view name) {
    const size_t dot = name.rfind('.');
    return std::string(dot == std::string_view::npos ? name : name.substr(dot + 1));
}

// A file matching the pattern ("?" any one character) in the directory, hidden ones too.
bool Exists(std::string_view dir, std::string_view pattern) {
    std::vector<platform::FindData> found;
    return platform::FindFiles(dir, pattern, found, false) && !found.empty();
}

// The drive and "cd" lines of a batch that works in the directory.
void DirectoryLines(std::vector<std::string>& lines, const std::string& dir) {
    // An empty directory adds no lines, so the batch stays where it starts. Otherwise "C:\DATA"
    // gives "C:" and then the "cd" line; the drive comes first because a DOS "cd" does not switch
    // drives.
    if (dir.empty()) return;
    lines.push_back(dir.substr(0, 1) + ":");
    lines.push_back("cd " + MarkArgument(dir));
}

// Nothing was added: the packer that is missing, and where another one is named.
std::string PackerMissing(const App& app, std::string_view program, std::string_view type) {
    const LanguageTable& t = app.Language;
    std::string text = t.Text(kTextPackerMissing) + std::string(program) + "\r" + t.Text(kTextNamePacker) + "\r" +
                       ArchiverTableFile(app);
    if (UpperCase(type) == "ZIP") text += "\r" + t.Text(kTextInfoZip) + "\r" + std::string(kInfoZipLine);
    return text;
}

}  // namespace

// The handlers set here capture this form, so it has to stay at the same address for as long as
// its controls live.
FormArchive::FormArchive(App& app, ui::WindowSystem& ws) : Form(ws, "FormArchive"), app_(app) {
    SetCaption("Archive handling");
    // 4845 x 3315 twips is what the controls need, the lowest row (Cancel, Wait, Auto, the
    // archiver list) included.
    ui::SetFixedDialogLook(*this, 4845, 3315);
    struct Box {
        int Index, Top, Width, Height;
        std::string_view Text;
        int Value;
    };
    // The rows run from top to bottom, not by index: box 4 stands last, at 2160. The indices must
    // keep their meaning, because Boxes() passes the values on by number and the code below reads
    // boxes 1, 5 and 8 directly.
    static constexpr Box kBoxes[] = {
        {0, 120, 3255, 195, "Asume YES on all queries (ARJ/RAR)", 1},
        {1, 360, 2055, 195, "Multiple Volumes", 0},
        {2, 600, 3255, 195, "Create Subdirs (UNZIP)", 1},
        {3, 840, 3255, 195, "Overwrite existing files (RAR/UNZIP)", 1},
        {5, 1080, 3255, 195, "Recursive Dirs (all)", 1},
        {6, 1320, 3255, 255, "Extended Filename (LHA/ZIP)", 1},
        {7, 1560, 3255, 255, "Maximum Compression", 1},
        {8, 1800, 3255, 255, "Only I5C:Treat as old archive (-v1)", 0},
        {4, 2160, 2175, 195, "Use options below (ALL)", 0},
    };
    for (const Box& b : kBoxes) {
        ui::CheckBox& box = CheckArchive[b.Index];
        box.Move(120, b.Top, b.Width, b.Height);
        box.SetCaption(b.Text);
        box.SetValue(b.Value);
        box.SetVisible(true);
    }
    TextVolumeSize.Move(2280, 315, 975, 285);
    TextVolumeSize.SetText("1440");
    TextAH.Move(120, 2400, 4695, 285);
    CheckKey.Move(1560, 2760, 855, 255);
    CheckKey.SetCaption("Keypr.");
    CheckWait.Move(1560, 3000, 855, 255);
    CheckWait.SetCaption("&Wait");
    CheckWait.SetValue(1);
    CheckForce.Move(2520, 2760, 855, 255);
    CheckForce.SetCaption("&Force");
    CheckAuto.Move(2520, 3000, 855, 255);
    CheckAuto.SetCaption("Auto");
    ui::Font big;
    big.Size = 9.75;
    struct Button {
        ui::CommandButton& Control;
        int Top, Height;
        std::string_view Text;
        bool Big;
    };
    for (const Button& b : std::initializer_list<Button>{{CommandAHExtract, 120, 375, "&Extract", true},
                                                       {CommandAHTest, 600, 255, "&Test", false},
                                                       {CommandAHView, 960, 255, "&View", false},
                                                       {CommandAHDiz, 1320, 255, "View .&DIZ", false},
                                                       {CommandAHAdd, 1680, 375, "&Add", true}}) {
        b.Control.Move(3480, b.Top, 1335, b.Height);
        b.Control.SetCaption(b.Text);
        b.Control.SetBackColor(kButtonFace);
        if (b.Big) b.Control.SetFont(big);
    }
    ComboArchiver.Move(3480, 2880, 1335, 315);
    ComboArchiver.SetStyle(2);
    CommandAHCancel.Move(120, 2880, 1335, 375);
    CommandAHCancel.SetCaption("&Cancel");
    CommandAHCancel.SetBackColor(kButtonFace);
    CommandAHCancel.SetFont(big);
    CommandAHCancel.SetCancel(true);

    Load = [this] { Loaded(); };
    Activate = [this] { Activated(); };
    // Activated() sets the box from this setting again, so a tick that was not stored here would
    // be lost at the next activation.
    Deactivate = [this] { SetArchiveAutoCheck(app_.Opt, CheckAuto.Value() == 1 ? 1 : 0); };
    // The text is stored under the archiver chosen at this moment. Choosing another one overwrites
    // the field with that archiver's own text, so an edit has to be stored before the list
    // changes.
    TextAH.LostFocus = [this] {
        SetArchiverOptionText(app_.Opt, ComboArchiver.ListIndex(), TextAH.Text());
        SetArchiveOptionTextMirror(app_.Opt, TextAH.Text());
    };
    // The settings file carries these boxes: a change the user (or "*!Set") makes goes there.
    CheckWait.Click = [this] {
        if (!loading_) SetArchiveWaitMirror(app_.Opt, static_cast<int16_t>(CheckWait.Value()));
    };
    CheckKey.Click = [this] {
        if (!loading_) SetArchiveKeypressMirror(app_.Opt, static_cast<int16_t>(CheckKey.Value()));
    };
    ComboArchiver.Click = [this] { ArchiverChosen(); };
    CommandAHExtract.Click = [this] { RunArchiveAction(2); };
    CommandAHTest.Click = [this] { RunArchiveAction(0); };
    CommandAHView.Click = [this] { RunArchiveAction(1); };
    CommandAHAdd.Click = [this] { AddToArchive(); };
    CommandAHDiz.Click = [this] { ViewDescription(); };
    // "Cancel" matches neither of the answers for which InvokeArchiveRequester reads the other
    // side again.
    CommandAHCancel.Click = [this] {
        SetRequestText(app_, "Cancel");
        Hide();
    };
}

void FormArchive::Loaded() {
    // While this is set, ArchiverChosen() still colours the boxes and fills the option text but
    // leaves the settings alone. Without it, starting on the first list entry would overwrite the
    // archiver the user chose earlier.
    loading_ = true;
    ComboArchiver.Clear();
    for (std::string_view name : kArchiverNames) ComboArchiver.AddItem(name);
    ComboArchiver.SetListIndex(0);
    ArchiverChosen();
    loading_ = false;
}

// Runs each time the form is activated, not just when it is first shown: it refreshes the texts
// from the language table and the fields from the settings, then starts an action where one is
// waiting. The add mode goes before a preset action, which is fetched in either case.
void FormArchive::Activated() {
    const LanguageTable& t = app_.Language;
    SetCaption(t.Text(94));
    // Pairs of box index and language text number. Boxes 1 and 8 have no entry and keep the
    // captions from the constructor.
    static constexpr BoxText kBoxTexts[] = {{0, 109}, {2, 108}, {3, 107}, {5, 106}, {6, 105}, {7, 502}, {4, 104}};
    for (const BoxText& c : kBoxTexts) CheckArchive[c.Box].SetCaption(t.Text(c.Text));
    CheckKey.SetCaption(t.Text(102));
    CheckKey.SetToolTipText(t.Text(317));
    CheckWait.SetCaption(t.Text(101));
    CheckWait.SetToolTipText(t.Text(318));
    CheckForce.SetCaption(t.Text(100));
    CheckForce.SetToolTipText(t.Text(319));
    CheckAuto.SetToolTipText(t.Text(464));
    TextAH.SetToolTipText(t.Text(316));
    ComboArchiver.SetToolTipText(t.Text(320));
    struct ButtonText {
        ui::CommandButton& Control;
        int Text, Tip;
    };
    for (const ButtonText& b : std::initializer_list<ButtonText>{{CommandAHExtract, 95, 311},
                                                               {CommandAHTest, 96, 312},
                                                               {CommandAHView, 97, 313},
                                                               {CommandAHDiz, 98, 314},
                                                               {CommandAHAdd, 99, 315},
                                                               {CommandAHCancel, 103, 321}}) {
        b.Control.SetCaption(t.Text(b.Text));
        b.Control.SetToolTipText(t.Text(b.Tip));
    }
    CheckAuto.SetValue(app_.Opt.ArchiveAutoCheck == 1 ? 1 : 0);
    const int chosen = ComboArchiver.ListIndex();
    // The list index can be -1 or lie beyond the stored slots; the field then keeps the text it
    // has.
    if (chosen >= 0 && chosen < kArchiverOptionSlots) TextAH.SetText(app_.Opt.ArchiverOptions[static_cast<size_t>(chosen)]);
    const int16_t preset = TakePresetAction(app_);
    if (ArchiveAddMode) {
        // The batch's wait window takes the activation and gives it back: that activation
        // must not add a second time.
        if (adding_) return;
        adding_ = true;
        AddToArchive();
        adding_ = false;
    } else if (preset > 0) {
        // A preset action has to close the form when it is done and judge archives by their
        // content, so both settings are forced for its duration. They are saved first and put back
        // after the switch; otherwise running a preset would change the user's own choice.
        const int16_t stay = app_.Opt.StayInArchiveRequester;
        const int16_t autoCheck = app_.Opt.ArchiveAutoCheck;
        SetStayInArchiveRequester(app_.Opt, 0);
        SetArchiveAutoCheck(app_.Opt, 1);
        // Presets are numbered differently from the actions of RunArchiveAction: preset 1 extracts
        // (action 2), 3 tests (action 0) and 4 views (action 1).
        switch (preset) {
            case 1: RunArchiveAction(2); break;
            case 2: AddToArchive(); break;
            case 3: RunArchiveAction(0); break;
            case 4: RunArchiveAction(1); break;
            case 5: ViewDescription(); break;
            default: break;
        }
        SetStayInArchiveRequester(app_.Opt, stay);
        SetArchiveAutoCheck(app_.Opt, autoCheck);
    }
}

// Brings the form in line with the list: colours the boxes the archiver uses, loads its stored
// option text and, outside loading, records the choice.
void FormArchive::ArchiverChosen() {
    MarkArchiveOptions(MeaningfulBoxes(ChosenArchiver()));
    const int chosen = ComboArchiver.ListIndex();
    if (chosen >= 0 && chosen < kArchiverOptionSlots) TextAH.SetText(app_.Opt.ArchiverOptions[static_cast<size_t>(chosen)]);
    if (!loading_) SetArchiverChoiceMirror(app_.Opt, ChosenArchiver());
}

// The array covers boxes 0 to 7. Box 8 is outside it and gets the "not meaningful" colour whatever
// the archiver.
void FormArchive::MarkArchiveOptions(const std::array<bool, 8>& meaningful) {
    for (int box = 0; box < 8; ++box)
        CheckArchive[box].SetForeColor(meaningful[static_cast<size_t>(box)] ? kMeaningful : kNotMeaningful);
    CheckArchive[8].SetForeColor(kNotMeaningful);
}

// Takes the values as they stand at the call. ResolveArchiveType may tick box 1, so options for an
// archive must be built after its type is resolved. The volume size is passed on as typed, without
// a check.
ArchiveOptionBoxes FormArchive::Boxes() const {
    ArchiveOptionBoxes b;
    for (int i = 0; i < 9; ++i) b.Box[static_cast<size_t>(i)] = static_cast<int16_t>(CheckArchive[i].Value());
    b.VolumeSize = TextVolumeSize.Text();
    b.FreeOptions = TextAH.Text();
    return b;
}

// Falls back to the first archiver name when nothing valid is chosen, so callers need not handle
// an index of -1.
std::string FormArchive::ChosenArchiver() const {
    const int i = ComboArchiver.ListIndex();
    return i >= 0 && i < ComboArchiver.ListCount() ? ComboArchiver.List(i) : std::string(kArchiverNames[0]);
}

// Settles Jobs[index].Target in steps: the extension, then the content test if that is switched
// on, then the chosen archiver if the type is unknown or forced, then RAR in place of ZIP if so
// set. "data.bin" starts as "BIN": if the test reports a ZIP it becomes "ZIP", without the test it
// becomes the chosen archiver. An index out of range changes nothing.
void FormArchive::ResolveArchiveType(size_t index) {
    if (index >= Jobs.size()) return;
    ArchiveJob& job = Jobs[index];
    std::string type = UpperCase(job.Target);
    const std::string& dir = Side(app_, app_.ActiveSide).CurrentPath;
    if (app_.Opt.ArchiveAutoCheck == 1) {
        const int16_t code = app_.Companion->testArchive(JoinPath(dir, job.Source));
        // A code of 0 or below names no type, and the extension goes on standing for it.
        if (code > 0) {
            type = ArchiveTypeName(code);
            job.Target = type;
        }
        const size_t dot = job.Source.rfind('.');
        if (dot != std::string::npos) {
            // The base keeps its dot, and the patterns look for a neighbouring volume: "x.r00"
            // searches "x.?01" and finds "x.r01", "x.001" searches "x.?02" and finds "x.002". For
            // a main file such as "x.rar", a format with volume letter R searches "x.R00" and
            // "x.R01".
            const std::string base = job.Source.substr(0, dot + 1);
            const std::string ext = job.Source.substr(dot + 1);
            bool volumes = false;
            if (ext.ends_with("00")) volumes = Exists(dir, base + "?01");
            if (ext.ends_with("01")) volumes = volumes || Exists(dir, base + "?02");
            if (const ArchiveFormat* f = FindArchiveFormat(ext); f != nullptr && f->VolumeLetter != '\0')
                volumes = Exists(dir, base + f->VolumeLetter + "00") || Exists(dir, base + f->VolumeLetter + "01");
            // The box is ticked here but never cleared, so the tick also holds for later archives
            // of the same run; RunArchiveAction puts the earlier value back at its end.
            if (volumes) CheckArchive[1].SetValue(1);
        }
    }
    const bool known = std::find(std::begin(kKnownTypes), std::end(kKnownTypes), type) != std::end(kKnownTypes);
    // Force overrides even a type that the content test has recognised.
    if (!known || CheckForce.Value() == 1) job.Target = ChosenArchiver();
    // Stands last so that a ZIP picked from the list box is turned over to RAR as well.
    if (UpperCase(job.Target) == "ZIP" && app_.Opt.UseWinRarForZip == 1) job.Target = "RAR";
}

// Returns the bare batch name, to which RunBatch adds the temporary folder and ".bat" or ".ind";
// an empty name means that none could be made. The lines are replaced, not appended to, so this
// has to come before any other line is added.
std::string FormArchive::StartBatch(std::vector<std::string>& lines) {
    const std::string batch = app_.ExternalCommands->CreateTempBatchFile();
    lines = {"echo off"};
    return batch;
}

// Adds the closing line, writes the batch and runs it in one of three ways: followed to its end,
// followed with the end kept in LastAdd, or run with a wait that depends on the Wait box. Just the
// first way returns how the batch ended; the others give back an empty BatchEnd. With an empty
// batch name nothing is written or run.
BatchEnd FormArchive::RunBatch(const std::string& batch, std::vector<std::string>& lines, bool hasWork, int16_t style,
                               bool followed) {
    if (batch.empty()) return {};
    const std::string marker = JoinPath(app_.Opt.TempDir, batch + ".ind");
    // Unhiding the marker must stay the last line, since it tells that the work before it is over.
    // A batch without work is written but not run, and the marker's attributes are then set
    // directly at the end of this method.
    lines.push_back("attrib -h " + marker);
    app_.ExternalCommands->WriteTempBatchFile(batch, lines);
    if (hasWork && followed)
        // Its work is looked at once it has ended.
        return app_.ExternalCommands->RunBatchFileFollowed(JoinPath(app_.Opt.TempDir, batch + ".bat"), batch, style,
                                                           BatchFor::User);
    if (hasWork && ArchiveAddMode && LastAdd)
        // Adding across sides reads the archive back afterwards, and names what it lacks with
        // how the packer ended: one report, not the batch's own besides.
        LastAdd->End =
            app_.ExternalCommands->RunBatchFileFollowed(JoinPath(app_.Opt.TempDir, batch + ".bat"), batch, style,
                                                        BatchFor::User);
    else if (hasWork)
        app_.ExternalCommands->RunBatchFileWaiting(JoinPath(app_.Opt.TempDir, batch + ".bat"), batch, style,
                                                    CheckWait.Value() == 1 || ArchiveAddMode);
    else
        platform::SetFileAttributes(marker, platform::kAttrNormal);
    return {};
}

// Action 0 tests, 1 views and 2 extracts. One batch serves all the jobs: for extraction it works
// in the other side's folder, otherwise in the folder of the archives, and the archives are named
// by full path in both cases.
void FormArchive::RunArchiveAction(int16_t action) {
    const std::string& activeDir = Side(app_, app_.ActiveSide).CurrentPath;
    const std::string& destination = Side(app_, Other(app_)).CurrentPath;
    const int volumes = CheckArchive[1].Value();
    std::vector<std::string> lines;
    const std::string batch = StartBatch(lines);
    if (action == 2) {
        lines.push_back(UpperCase(destination.substr(0, 1)) + ":");
        lines.push_back("cd " + MarkArgument(destination));
    } else {
        DirectoryLines(lines, activeDir);
    }
    bool work = false;
    std::string lastProgram;
    // The archives whose extraction is looked at once the batch has ended.
    std::vector<CheckedExtraction> checked;
    std::string checkedProgram;
    for (size_t i = 0; i < Jobs.size(); ++i) {
        // Selected folders are no archives, so they get no line.
        if (Jobs[i].Target == "DIR") continue;
        const bool win = Contains(ArchiverProgram(app_, Jobs[i].Target, true), "WIN");
        ResolveArchiveType(i);
        const std::string& type = Jobs[i].Target;
        const std::string t = UpperCase(type);
        // Comes after ResolveArchiveType, which may have changed both the type and the multiple
        // volumes box that go into these options.
        const std::string o = BuildExtractOptions(Boxes(), type, action);
        const std::string o5 = o + (CheckArchive[8].Value() == 1 ? " -v1" : "");
        const std::string a = MarkArgument(JoinPath(activeDir, Jobs[i].Source));
        const std::string p = ProgramWord(ArchiverProgram(app_, type, true));
        lastProgram = p;
        // The tables hold the verbs for test, view and extract in the order of the action numbers.
        // Their blanks count: kOther and kZip end in one because the archive name follows at once,
        // kLetter does not because the options come between. Extracting a ZIP needs no verb, so
        // its entry is a single blank.
        static constexpr std::string_view kZ[] = {" -dt ", " -l ", " -d "};
        static constexpr std::string_view kInstallShield[] = {" g", " l", " x"};
        static constexpr std::string_view kTarVerb[] = {" -t -v", " -t -v", " -x -m -v"};
        static constexpr std::string_view kLetter[] = {" t", " l", " x"};
        static constexpr std::string_view kOther[] = {" t ", " v ", " x "};
        static constexpr std::string_view kZip[] = {" -t ", " -v ", " "};
        // Keeps the index inside the three-entry tables whatever action is passed.
        const auto n = static_cast<size_t>(std::clamp<int16_t>(action, 0, 2));
        std::string line;
        if (t == "ZIP")
            line = p + o + std::string(kZip[n]) + a;
        else if (t == "Z")
            line = p + " " + a + " *.*" + o + std::string(kZ[n]);
        else if (t == "I5C" || t == "I6C")
            line = p + std::string(kInstallShield[n]) + o5 + " " + a;
        else if (t == "TAR")
            line = p + std::string(kTarVerb[n]) + o + " -f " + a;
        else if (t == "ACE" || t == "UHA" || t == "7Z") {
            // For these types extraction is first offered to the checked way, which takes the
            // program, verb and options; the archive and the destination already went in with the
            // preparation. If the preparation declines, the plain line below is built instead.
            // After a success the loop goes on at once, so that the same archive is not extracted
            // a second time.
            CheckedExtraction run;
            if (action == 2 && PrepareCheckedExtraction(FormatOf(t), JoinPath(activeDir, Jobs[i].Source), destination, run)) {
                AppendCheckedExtractionLines(FormatOf(t), run, p + std::string(kLetter[n]) + o, lines);
                run.Existing = ExistingFilesOf(t, o);
                checked.push_back(std::move(run));
                checkedProgram = p;
                work = true;
                continue;
            }
            line = p + std::string(kLetter[n]) + o + " " + a;
        } else if (t == "RAR" && win && action == 1)
            line = p + o + a;
        else
            line = p + o + std::string(kOther[n]) + a;
        // A program that cannot leave one member out writes the whole archive into a folder of
        // the program's own, and what came out is then matched to the members.
        if (CheckedExtraction run; action == 2 &&
                                   PrepareWholeExtraction(FormatOf(t), JoinPath(activeDir, Jobs[i].Source), destination, run)) {
            // The finished command line is wrapped rather than added as it is, and the run is kept
            // so that its output can be dealt with after the batch.
            AppendWholeExtractionLines(run, line, lines);
            run.Existing = ExistingFilesOf(t, o);
            checked.push_back(std::move(run));
            checkedProgram = p;
            work = true;
            continue;
        }
        lines.push_back(line);
        work = true;
        // Testing and viewing pause after each archive so that its output can be read. Extraction
        // pauses here just for ACE and otherwise once, after the loop: three ZIPs give three
        // pauses when tested and one when extracted.
        if (CheckKey.Value() == 1 && (action != 2 || t == "ACE")) lines.emplace_back("pause");
    }
    if (CheckKey.Value() == 1 && action == 2 && !Contains(lastProgram, "WIN")) lines.emplace_back("pause");
    const BatchEnd end = RunBatch(batch, lines, work, 1, !checked.empty());
    // Without a batch nothing ran, so what was prepared is dropped instead of being finished and
    // reported.
    if (batch.empty()) {
        for (const CheckedExtraction& run : checked) DropCheckedExtraction(run);
    } else if (!checked.empty()) {
        CheckedExtractionReport report;
        for (const CheckedExtraction& run : checked) FinishCheckedExtraction(app_, run, report);
        TellCheckedExtraction(app_, report, checkedProgram, end);
    }
    static constexpr std::string_view kAnswers[] = {"Test", "View", "Extract"};
    // "Extract" makes InvokeArchiveRequester read the other side again; the other two answers do
    // not.
    SetRequestText(app_, std::string(kAnswers[std::clamp<int16_t>(action, 0, 2)]));
    CheckArchive[1].SetValue(volumes);
    // Extraction closes the form in any case, while testing and viewing leave it open if the user
    // wants to stay in it.
    if (action == 2 || app_.Opt.StayInArchiveRequester != 1) Hide();
}

// The archive's name comes from one of three places: the request text in add mode, the command's
// argument, or a requester with a proposed name. The selected entries are then spread over as many
// command lines as they need in a single batch, which works in the source folder so that members
// are named relative to it.
void FormArchive::AddToArchive() {
    const int active = app_.ActiveSide;
    const int other = Other(app_);
    const std::string source = Side(app_, active).CurrentPath;
    std::string archive;
    std::string type;
    if (ArchiveAddMode) {
        archive = app_.RequestText;
        type = app_.ArchiveListings[static_cast<size_t>(other)].ArchiveType;
    } else if (IsSet(app_.CommandHasArgument)) {
        archive = app_.CommandArgument;
        type = ChosenArchiver();
        // An archive that exists already decides the type by its content; the list box counts when
        // the test recognises nothing.
        if (const int16_t code = app_.Companion->testArchive(archive); code > 0) type = ArchiveTypeName(code);
    } else {
        std::string proposal;
        // FirstSelected and EntryName look at the active side, so the other side is made active
        // for the lookup and must be switched back at once. A selected entry there is proposed
        // with its full name, as the archive to add to; failing that, the first entry selected
        // here is proposed without its extension, "notes.txt" as "notes".
        SetActiveSide(app_, static_cast<int16_t>(other));
        if (const int32_t row = FirstSelected(app_, 0); row >= 0) proposal = EntryName(app_, row);
        SetActiveSide(app_, static_cast<int16_t>(active));
        if (proposal.empty()) {
            if (const int32_t row = FirstSelected(app_, 0); row >= 0) {
                proposal = EntryName(app_, row);
                if (const size_t dot = proposal.rfind('.'); dot != std::string::npos) proposal.resize(dot);
            }
        }
        type = ChosenArchiver();
        SetRequestText(app_, proposal);
        ShowRequester(app_, kRequestNewArchive);
        if (app_.RequestResult != kRequestOk) return;
        archive = JoinPath(Side(app_, other).CurrentPath, app_.RequestText);
    }
    const std::string ext = DefaultArchiveExtension(type);
    // Compared without regard to case, so "DATA.ZIP" does not get a second ".zip".
    if (!ext.empty() && !UpperCase(archive).ends_with(UpperCase(ext))) archive += ext;
    // A folder packed into an archive inside itself would be read while it is written.
    std::vector<ArchiveJob> jobs;
    for (const ArchiveJob& job : Jobs) {
        // A refused folder is left out and the rest is still packed; if nothing remains, the
        // method returns before a batch is made.
        if (job.Target == "DIR" && RefuseIntoItself(app_, JoinPath(source, job.Source), archive)) continue;
        jobs.push_back(job);
    }
    if (jobs.empty()) return;
    // Follows the choice of extension, so the archive keeps its ZIP name although the RAR program
    // packs it.
    if (app_.Opt.UseWinRarForZip == 1 && type == "ZIP") type = "RAR";
    const std::string t = UpperCase(type);

    const std::string p = ProgramWord(ArchiverProgram(app_, type, false));
    // A batch line whose program is missing fails where nobody may see it.
    if (!ProgramFound(p)) {
        MessageBox(app_, PackerMissing(app_, p, t));
        // In add mode the form closes again; otherwise it stays open, and another archiver can be
        // chosen.
        if (ArchiveAddMode) Hide();
        return;
    }

    std::vector<std::string> lines;
    const std::string batch = StartBatch(lines);
    DirectoryLines(lines, source);
    const bool noPkZip = app_.Opt.NoPKZip == 1;
    const std::string o = ArchiverAddSwitches(app_, type, BuildAddOptions(Boxes(), type, noPkZip));
    const std::string a = MarkArgument(archive);
    // The part repeated at the start of each command line. For most types it ends with the
    // archive, so that member names can simply follow; for Z it is the program alone, because
    // there the archive comes after the member.
    std::string head;
    if (t == "Z")
        head = p + " ";
    else if (t == "ZIP")
        head = noPkZip ? p + o + " " + a + " " : p + o + " -a " + a + " ";
    else if (t == "TAR")
        head = p + " -c " + o + " -f " + a + " ";
    else if (t == "ACE" || t == "UHA" || t == "7Z")
        head = p + " a" + o + " " + a + " ";
    else
        head = p + o + " a " + a + " ";
    CommandLineBuilder line;
    line.Start(head);
    const bool pauses = Contains(p, "WIN");
    const bool byName = t == "TAR" || AddsFoldersByName(app_, type);
    for (const ArchiveJob& job : jobs) {
        const bool dir = job.Target == "DIR";
        // A folder "docs" is passed as "docs\*.*" unless the program takes folders by name, in
        // which case it is plain "docs".
        const std::string member = MarkArgument(dir && !byName ? job.Source + "\\*.*" : job.Source);
        line.AppendCommandLine(member);
        // Z gets a complete command for each member and starts again from the head, so its lines
        // never fill up.
        if (t == "Z") {
            line.BatchLine += dir ? a + " " + MarkArgument(job.Source) + o + " -c " : a + o + " -c ";
            lines.push_back(line.BatchLine);
            line.Start(head);
        } else if (line.BatchLineFull) {
            // A full line is sent to the batch and the builder carries on from BatchLineNext. The
            // flag must be cleared, or the next member would end the line again.
            lines.push_back(line.BatchLine);
            if (pauses) lines.emplace_back("Pause");
            line.BatchLine = line.BatchLineNext;
            line.BatchLineFull = false;
        }
    }
    // The last line is still in the builder when the loop ends; for Z each line has been added
    // already.
    if (t != "Z" && !jobs.empty()) lines.push_back(line.BatchLine);
    if (CheckKey.Value() == 1) lines.emplace_back("pause");
    // Must be set before RunBatch, which stores in its End how the packer ended when in add mode.
    LastAdd = ArchiveAdd{source, jobs, byName || CheckArchive[5].Value() == 1, p, {}};
    RunBatch(batch, lines, !jobs.empty(), 1);
    SetRequestText(app_, "Add");
    Hide();
}

// Works on the first selected entry alone, whatever else is selected.
void FormArchive::ViewDescription() {
    if (Jobs.empty()) return;
    ResolveArchiveType(0);
    const std::string full = JoinPath(Side(app_, app_.ActiveSide).CurrentPath, Jobs[0].Source);
    // The description is extracted into a folder of its own, so that nothing of the same name
    // elsewhere is shown or deleted.
    std::string folder;
    for (int n = 1; n < 10000 && folder.empty(); ++n) {
        const std::string candidate = JoinPath(app_.Opt.TempDir, "ZRVD" + std::to_string(n));
        // The folder counts just when this call has created it, since the batch later deletes it
        // with everything inside. A name that is taken, or that cannot be created, leads to the
        // next number, from ZRVD1 up to ZRVD9999; when none works, nothing is shown.
        if (!platform::PathExists(candidate) && platform::CreateDirectory(candidate)) folder = candidate;
    }
    if (folder.empty()) return;
    std::vector<std::string> lines;
    const std::string batch = StartBatch(lines);
    DirectoryLines(lines, folder);
    std::string command = ExtractCommand(app_, full, Jobs[0].Target);
    // Splits the command at its first blank so that the program word alone passes through
    // ProgramWord: from "unzip -o " the part " -o " is put back unchanged, its closing blank
    // keeping the archive name apart.
    const size_t blank = command.find(' ');
    command = ProgramWord(command.substr(0, blank)) + (blank == std::string::npos ? "" : command.substr(blank));
    lines.push_back(command + MarkArgument(full) + " " + std::string(kDescriptionFile) +
                    (Jobs[0].Target == "Z" ? " -d" : ""));
    const std::string& editor = app_.Opt.CommandPaths[kPathAsciiEditor];
    // The test keeps the editor from being started on a file that the archive did not contain.
    // Without a configured editor, xdg-open picks the program.
    lines.push_back("[ -f " + std::string(kDescriptionFile) + " ] && " +
                    (editor.empty() ? std::string("xdg-open") : MarkArgument(editor)) + " " + std::string(kDescriptionFile));
    // The batch leaves the folder before deleting it, so that it does not remove its own working
    // directory.
    lines.push_back("cd " + MarkArgument(app_.Opt.TempDir));
    lines.push_back("rm -rf -- " + MarkArgument(folder));
    RunBatch(batch, lines, true, 7);
    SetRequestText(app_, "Diz");
    if (app_.Opt.StayInArchiveRequester != 1) Hide();
}

// Collects the selected rows as jobs, with "DIR" or the extension as a provisional type, and shows
// the form. The loop is bounded both by LastEntry, which is inclusive, and by the size of the
// list. With nothing selected a status text appears instead of the form.
void InvokeArchiveRequester(App& app, FormArchive& form, bool addMode) {
    const SideState& s = Side(app, app.ActiveSide);
    form.Jobs.clear();
    for (int32_t i = 0; i <= s.LastEntry && static_cast<size_t>(i) < s.DirEntries.size(); ++i) {
        const DirEntry& e = s.DirEntries[static_cast<size_t>(i)];
        if (!IsSet(e.Selected)) continue;
        form.Jobs.push_back({EntryName(app, i), e.IsDir != 0 ? std::string("DIR") : Extension(e.Name)});
    }
    if (form.Jobs.empty()) {
        app.Main->SetStatusText(app.Language.Text(kTextNoFiles));
        return;
    }
    // Set before the form is shown, because its activation reads the flag and starts packing. The
    // reset and the check of the answer rely on the form being closed when ShowFormAt returns.
    form.ArchiveAddMode = addMode;
    ShowFormAt(app, form, 1, kPlaceOnMainWindow);
    form.ArchiveAddMode = false;
    // Of the possible answers, these two stand for actions that can write into the other side's
    // folder.
    if (app.RequestText == "Extract" || app.RequestText == "Add") ReReadOtherWindow(app);
}

}  // namespace zarvik
