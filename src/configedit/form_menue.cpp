/*
 * Shows the configuration menu and opens the editors behind it. Each editor is created on first
 * use and shown from its click method, which then does the follow-up work and marks the
 * configuration as changed. Results for the main window gather in Outcome and in the options. A
 * pending reload, marked in the options, takes a short cut: activating the menu loads the file at
 * once and hides the menu again.
 */
#include "configedit/form_menue.h"

#include "app/app.h"
#include "configedit/form_buttons.h"
#include "configedit/form_file_types.h"
#include "configedit/form_options.h"
#include "dirwindows/listing_access.h"
#include "dirwindows/navigation.h"
#include "fileops/conflicts.h"
#include "shared/common_dialogs.h"
#include "shared/form_placement.h"
#include "shared/language.h"
#include "shared/option_changes.h"
#include "shared/paths.h"
#include "shared/requester_api.h"
#include "shared/settings_file.h"
#include "ui/window_system.h"

namespace zarvik {

namespace {

constexpr const char* kConfigFilter = "Config Files (*.cfg)|*.cfg|All Files (*.*)|*.*";

void Place(ui::CommandButton& b, double top) { b.Move(120, top, 2775, 375); }

// Both file dialogs propose the settings file in use.
ui::FileDialogRequest ConfigFileRequest(const App& app, int title, bool save) {
    ui::FileDialogRequest request;
    request.Title = app.Language.Text(title);
    request.InitialDir = ParentPath(app.Opt.ConfigFile);
    request.FileName = app.Opt.ConfigFile;
    request.Filter = kConfigFilter;
    // Loading needs a file that exists, while saving may name a new one.
    request.Flags = save ? 0 : kFileMustExist;
    request.Save = save;
    return request;
}

void PlaceLine(ui::LineControl& l, double y) {
    l.SetX1(120);
    l.SetX2(2880);
    l.SetY1(y);
    l.SetY2(y);
}

}  // namespace

FormMenue::FormMenue(App& app, ui::WindowSystem& ws) : Form(ws, "FormMenue"), app_(app) {
    SetBorderStyle(ui::BorderStyle::FixedSingle);
    SetControlBox(false);
    SetMinButton(false);
    SetMaxButton(false);
    SetShowInTaskbar(false);
    SetCaption("Zarvik Menu");
    // Tall enough that the caption bar leaves room for "Exit" at the bottom.
    Move(0, 0, 3015, 4590);
    const ui::Font font{.Name = "MS Sans Serif", .Size = 9.75};
    Place(MenuAbout, 120);
    PlaceLine(Line1, 600);
    Label1.Move(120, 720, 2775, 255);
    Label1.SetAlignment(ui::Alignment::Center);
    Place(MenuConfiguration, 1080);
    Place(MenuButtons, 1560);
    Place(MenuFiletypes, 2040);
    PlaceLine(Line2, 2520);
    Place(MenuLoadConfig, 2640);
    Place(MenuSaveConfig, 3120);
    PlaceLine(Line3, 3600);
    MenuExit.Move(600, 3720, 1815, 375);
    // Escape acts like Exit and hides the menu, which leaves the editors and their state alive.
    MenuExit.SetCancel(true);
    for (ui::Control* c : std::initializer_list<ui::Control*>{&MenuAbout, &Label1, &MenuConfiguration, &MenuButtons,
                                                              &MenuFiletypes, &MenuLoadConfig, &MenuSaveConfig,
                                                              &MenuExit})
        c->SetFont(font);

    Activate = [this] { FormActivate(); };
    MenuAbout.Click = [this] { app_.Tools->ShowAboutWindow(); };
    MenuConfiguration.Click = [this] { OptionsClick(); };
    MenuFiletypes.Click = [this] { FiletypesClick(); };
    MenuButtons.Click = [this] { ButtonsClick(); };
    MenuLoadConfig.Click = [this] { LoadConfigClick(); };
    MenuSaveConfig.Click = [this] { MenuSaveConfig_Click(); };
    MenuExit.Click = [this] { Hide(); };
}

// Defined here because destroying the unique_ptr members needs the complete editor classes, which
// the header only declares.
FormMenue::~FormMenue() = default;

// The window is kept after it closes, so later calls return the same object. The two getters below
// work alike.
FormButtons& FormMenue::Buttons() {
    if (!buttons_) buttons_ = std::make_unique<FormButtons>(app_, System());
    return *buttons_;
}

FormOptions& FormMenue::OptionsWindow() {
    if (!options_) options_ = std::make_unique<FormOptions>(app_, System());
    return *options_;
}

FormFileTypes& FormMenue::FileTypesWindow() {
    if (!fileTypes_) fileTypes_ = std::make_unique<FormFileTypes>(app_, System());
    return *fileTypes_;
}

// Captions are set at each activation, so a language file loaded from the options window shows
// when the menu comes back.
void FormMenue::FormActivate() {
    const LanguageTable& l = app_.Language;
    SetCaption(l.Text(115));
    MenuAbout.SetCaption(l.Text(116));
    Label1.SetCaption(l.Text(117));
    MenuConfiguration.SetCaption(l.Text(118));
    MenuButtons.SetCaption(l.Text(119));
    MenuFiletypes.SetCaption(l.Text(120));
    MenuLoadConfig.SetCaption(l.Text(123));
    MenuSaveConfig.SetCaption(l.Text(124));
    MenuExit.SetCaption(l.Text(125));
    // Must come before the reload below, which sets the flag to true; the other way round the
    // choice would be lost.
    Outcome.ConfigChosen = false;
    if (IsSet(app_.Opt.ReloadPending)) LoadConfigClick();
}

void FormMenue::ButtonsClick() {
    ShowFormAt(app_, Buttons(), 1, kPlaceOnMainWindow);
    app_.Bank->SetButtons();
    // Marked whether or not the user changed a button, as the editor's result is not looked at.
    // The other two editors are treated the same way.
    MarkConfigChanged(app_.Opt);
}

void FormMenue::FiletypesClick() {
    ShowFormAt(app_, FileTypesWindow(), 1, kPlaceOnMainWindow);
    ForgetFileTypes(app_);
    MarkConfigChanged(app_.Opt);
}

void FormMenue::OptionsClick() {
    Options& o = app_.Opt;
    // Enter in the drive list of the options window adds the path the active side shows.
    SetRequestText(app_, app_.Sides[static_cast<size_t>(app_.ActiveSide)].PathShown);
    FormOptions& options = OptionsWindow();
    ShowFormAt(app_, options, 1, kPlaceNone);
    // The window collected these flags when it was left; taking them also resets them. They are
    // added with |= because the options window can be opened more than once before the main window
    // acts.
    const OptionsApplied applied = options.TakeApplied();
    Outcome.LayoutChanged |= applied.LayoutChanged;
    Outcome.RowFontChanged |= applied.RowFontChanged;
    // Read straight from the box, since the window's own storing does not cover the language file.
    SetLanguageFile(o, options.TextLanguageFile.Text());
    MarkConfigChanged(o);
    // Loads the texts only when another file than the loaded one is named.
    if (o.LanguageFile != app_.Language.LoadedLanguageFile) LoadLanguageFile(app_, o.LanguageFile);
}

void FormMenue::LoadConfigClick() {
    Options& o = app_.Opt;
    std::string path;
    if (IsSet(o.ReloadPending)) {
        // A pending reload takes the path given to the program and asks no question.
        path = app_.CommandArgument;
    } else {
        path = System().FileDialog(this, ConfigFileRequest(app_, 45, false)).value_or("");
    }
    // A cancelled dialog leaves the settings file as it is, yet the menu closes all the same.
    if (!path.empty()) {
        ChooseConfigFile(o, path);
        Outcome.ConfigChosen = true;
    }
    // Left set, the mark would make the next activation load again and hide the menu at once.
    ClearReloadPending(o);
    Hide();
}

// Returns NotChosen both when the dialog is cancelled and when CheckOverwrite gives anything but
// 0. Failed means that writing was tried and did not succeed.
SaveOutcome FormMenue::MenuSaveConfig_Click() {
    Options& o = app_.Opt;
    ForgetOverwriteAll(app_);
    const std::string path = System().FileDialog(this, ConfigFileRequest(app_, 46, true)).value_or("");
    if (path.empty()) return SaveOutcome::NotChosen;
    // Comes first because the overwrite check and the re-read below work on o.ConfigFile.
    ChooseConfigFile(o, path);
    SaveOutcome outcome = SaveOutcome::NotChosen;
    if (app_.FileOps->CheckOverwrite(o.ConfigFile) == 0)
        outcome = SaveConfiguration(app_) ? SaveOutcome::Saved : SaveOutcome::Failed;
    // Runs for every chosen path, whatever became of the writing.
    CheckAndReRead(app_, o.ConfigFile);
    return outcome;
}

}  // namespace zarvik
