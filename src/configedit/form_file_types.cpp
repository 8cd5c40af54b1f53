/*
 * Edits the table of file types held in the options. Choosing a row in the list copies that type
 * into the fields, and Update or Delete work back from the fields to the table, using the
 * caption's text before its first colon as the key. SelectedClickKind links the option buttons,
 * the choice list and the file search: it tells which action field receives a chosen command or
 * program. The choice list is rebuilt only while the options mark it stale; FormActivate clears
 * that mark after the lists are filled.
 */
#include "configedit/form_file_types.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "app/app.h"
#include "shared/common_dialogs.h"
#include "shared/language.h"
#include "shared/option_changes.h"
#include "shared/strings.h"
#include "shared/window_services.h"
#include "ui/window_system.h"

namespace zarvik {

namespace {

constexpr int kTextNoColon = 39;
constexpr int kTextSelectCommand = 68;
// The choices offered before the command names: no command and the action markers.
constexpr std::array<std::string_view, 6> kFirstChoices = {"*!*NoCommand",    "<Executable>",   "<Direct Archive>",
                                                           "<CPBackup Dir>",  "<ISO9660 Image>", "<FCD1.0 Image>"};
constexpr std::string_view kExecutableChoice = "<executable>";
constexpr std::array<std::string_view, kClickKinds> kOptionCaptions = {"L L", "L R", "R L", "L-c-L", "L-c-R"};
constexpr std::array<double, kClickKinds> kOptionTops = {2570, 2850, 3140, 3430, 3710};
constexpr std::array<double, kClickKinds> kFieldTops = {2520, 2800, 3090, 3380, 3660};
constexpr std::array<double, kClickKinds> kShellTops = {2550, 2830, 3120, 3410, 3690};
// The tips for the action fields are numbered in a row from here, one per click kind.
constexpr int kFirstActionTip = 371;
constexpr int kTipShell = 476;

// A system colour the field started with is stored as the colour it shows.
int32_t AsValue(ui::Color c) { return static_cast<int32_t>(ui::ResolveColor(c)); }

// The pattern key: the caption's text before its first colon, which must not be the first
// character. nullopt without one.
std::optional<std::string> PatternKey(std::string_view caption) {
    // "*.txt: Text" gives "*.txt"; both "Text" and ": Text" give nullopt.
    const size_t colon = caption.find(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    return std::string(caption.substr(0, colon));
}

}  // namespace

FormFileTypes::FormFileTypes(App& app, ui::WindowSystem& ws) : Form(ws, "FormFileTypes"), app_(app) {
    SetBorderStyle(ui::BorderStyle::FixedSingle);
    SetMinButton(false);
    SetMaxButton(false);
    SetShowInTaskbar(false);
    SetCaption("Configure Filetypes");
    const ui::FrameMetrics frame = ws.FrameOf(*this);
    // The sizes count the inner area, so the frame is added on top. Its metrics are in pixels and
    // must be turned into twips first.
    Move(0, 0, 7470 + (frame.Left + frame.Right) * ws.TwipsPerPixelX(),
         4500 + (frame.Top + frame.Bottom) * ws.TwipsPerPixelY());
    PlaceControls();
    ConnectHandlers();
}

void FormFileTypes::PlaceControls() {
    ListFileTypes.Move(120, 120, 7215, 1500);
    // Because the list sorts itself, a row number is not an index into Options::FileTypes.
    // ShowFileType therefore looks a row up by its caption.
    ListFileTypes.SetSorted(true);
    ListFileTypes.SetFont({.Name = "MS Sans Serif", .Size = 9.75, .Bold = true});
    ComboFileTypes.Move(120, 1680, 7215, 360);
    ComboFileTypes.SetStyle(2);
    ComboFileTypes.SetSorted(true);
    ComboFileTypes.SetFontSize(9.75);
    Line1.SetX1(120);
    Line1.SetX2(7320);
    Line1.SetY1(2100);
    Line1.SetY2(2100);
    TextFileTypes[0].Move(120, 2160, 6015, 360);
    TextFileTypes[0].SetFontSize(9.75);
    CheckStdBack.Move(6240, 2200, 1095, 255);
    CheckStdBack.SetCaption("Std.Bk.col");
    for (int k = 0; k < kClickKinds; ++k) {
        const auto at = static_cast<size_t>(k);
        FTOption[k].Move(120, kOptionTops[at], 735, 195);
        FTOption[k].SetCaption(kOptionCaptions[at]);
        // Field 0 holds the caption, so click kind k owns field k + 1 but option button k and
        // check box k. The same shift by one returns in the handlers below.
        TextFileTypes[k + 1].Move(960, kFieldTops[at], 6135, 285);
        CheckShell[k].Move(7200, kShellTops[at], 255, 255);
    }
    const std::array<ui::CommandButton*, 7> buttons = {&CommandFTOK,    &CommandFTUpdate, &CommandFTClear,
                                                       &CommandFTDelete, &CommandFTFFile,  &CommandFTForecol,
                                                       &CommandFTBackcol};
    const std::array<std::string_view, 7> captions = {"&Exit", "&Update", "Clear", "Delete",
                                                      "Find File", "Forecolor", "Backcolor"};
    for (size_t b = 0; b < buttons.size(); ++b) {
        // Buttons stand 1080 apart: button 4 starts at 4440 and button 5 at 5520, where the
        // narrower width begins.
        buttons[b]->Move(120 + 1080 * static_cast<double>(b), 4080, b >= 5 ? 855 : 975, 375);
        buttons[b]->SetCaption(captions[b]);
    }
    // The colour buttons are narrower, so the last one ends at the list's edge.
    CommandFTBackcol.SetLeft(6480);
    // Escape acts like Exit. Both just hide the window, so updates and deletions already made stay
    // in the table.
    CommandFTOK.SetCancel(true);
}

void FormFileTypes::ConnectHandlers() {
    Load = [this] { FormLoad(); };
    Activate = [this] { FormActivate(); };
    ListFileTypes.Click = [this] {
        if (ListFileTypes.ListIndex() >= 0) ShowFileType();
    };
    ComboFileTypes.Click = [this] {
        // The chosen text replaces the action of the selected click kind; the table itself changes
        // only with Update.
        const int i = ComboFileTypes.ListIndex();
        if (i >= 0 && !ComboFileTypes.List(i).empty())
            TextFileTypes[SelectedClickKind + 1].SetText(ComboFileTypes.List(i));
    };
    // Within this class the index is written only here and in FormLoad. The other code moves the
    // selection by ticking an option button.
    FTOption.Click = [this](int k) { SelectedClickKind = static_cast<int16_t>(k); };
    TextFileTypes.Click = [this](int i) {
        if (i >= 1) FTOption[i - 1].SetValue(true);
    };
    TextFileTypes.KeyPress = [this](int i, int& key) { FieldKeyPress(i, key); };
    CommandFTUpdate.Click = [this] { UpdateFileType(); };
    CommandFTDelete.Click = [this] { DeleteFileType(); };
    CommandFTClear.Click = [this] {
        // Clears the caption and the actions only. The check boxes, the colours and the stored
        // type stay as they are.
        for (int i = 0; i < kFields; ++i) TextFileTypes[i].SetText("");
    };
    CommandFTFFile.Click = [this] { FindProgram(); };
    CommandFTForecol.Click = [this] { PickPreviewColor(true); };
    CommandFTBackcol.Click = [this] { PickPreviewColor(false); };
    CommandFTOK.Click = [this] { Hide(); };
}

void FormFileTypes::FormLoad() {
    SelectedClickKind = 0;
    FillFileTypeLists();
    FTOption[0].SetValue(true);
    // Tells the FormActivate that follows that the lists are fresh, so it need not fill them
    // again.
    JustLoaded = true;
}

void FormFileTypes::FormActivate() {
    SetCaptionsAndTips();
    Options& o = app_.Opt;
    if (JustLoaded) {
        // The load has just filled the lists.
        JustLoaded = false;
        // FillFileTypeLists reads the stale mark but leaves it set. Without clearing it here, the
        // test below would build the same lists a second time on the first showing.
        SetFileTypeCommandsStale(o, kFalse);
    }
    // On a later showing the mark means the commands changed in the meantime, so the choices are
    // built anew.
    if (IsSet(o.FileTypeCommandsStale)) {
        FillFileTypeLists();
        SetFileTypeCommandsStale(o, kFalse);
    }
    FTOption[SelectedClickKind].SetValue(true);
}

void FormFileTypes::SetCaptionsAndTips() {
    const LanguageTable& l = app_.Language;
    SetCaption(l.Text(216));
    CheckStdBack.SetCaption(l.Text(217));
    CommandFTOK.SetCaption(l.Text(218));
    CommandFTUpdate.SetCaption(l.Text(219));
    CommandFTClear.SetCaption(l.Text(220));
    CommandFTDelete.SetCaption(l.Text(221));
    CommandFTFFile.SetCaption(l.Text(222));
    CommandFTForecol.SetCaption(l.Text(223));
    CommandFTBackcol.SetCaption(l.Text(224));
    ListFileTypes.SetToolTipText(l.Text(367));
    ComboFileTypes.SetToolTipText(l.Text(368));
    CheckStdBack.SetToolTipText(l.Text(369));
    TextFileTypes[0].SetToolTipText(l.Text(370));
    for (int k = 0; k < kClickKinds; ++k) {
        TextFileTypes[k + 1].SetToolTipText(l.Text(kFirstActionTip + k));
        CheckShell[k].SetToolTipText(l.Text(kTipShell));
    }
    CommandFTOK.SetToolTipText(l.Text(376));
    CommandFTUpdate.SetToolTipText(l.Text(377));
    CommandFTClear.SetToolTipText(l.Text(378));
    CommandFTDelete.SetToolTipText(l.Text(379));
    CommandFTFFile.SetToolTipText(l.Text(380));
    CommandFTForecol.SetToolTipText(l.Text(381));
    CommandFTBackcol.SetToolTipText(l.Text(382));
}

// Adds a choice unless it is already there in any mix of upper and lower case. This lets
// FillFileTypeLists offer the same action from many file types without repeating it.
void FormFileTypes::AddCommandChoice(std::string_view text) {
    const std::vector<std::string>& items = ComboFileTypes.Items();
    if (std::any_of(items.begin(), items.end(), [&](const std::string& c) { return EqualsNoCase(c, text); })) return;
    ComboFileTypes.AddItem(text);
}

void FormFileTypes::FillFileTypeLists() {
    const Options& o = app_.Opt;
    // The selected row is noted before Clear drops it; it is -1 when no row is selected.
    const int p = ListFileTypes.ListIndex();
    ListFileTypes.Clear();
    // Without the stale mark the choice list is left alone, which keeps its entries and its
    // selection. Only the list of file types is refilled on each call.
    const bool rebuild = IsSet(o.FileTypeCommandsStale);
    if (rebuild) {
        ComboFileTypes.Clear();
        for (std::string_view choice : kFirstChoices) AddCommandChoice(choice);
        for (int code = 0; code <= app_.Language.CommandCount; ++code)
            if (const CommandRow* row = app_.CommandRows.Find(code); row != nullptr && !row->Name.empty())
                AddCommandChoice(row->Name);
    }
    // Bounded by both the count and the vector's size, so a count larger than the table cannot
    // read past its end.
    for (int t = 0; t < o.FileTypeCount && static_cast<size_t>(t) < o.FileTypes.size(); ++t) {
        const FileTypeDef& type = o.FileTypes[static_cast<size_t>(t)];
        ListFileTypes.AddItem(type.Caption);
        if (rebuild)
            for (const std::string& action : type.Actions)
                if (!action.empty()) AddCommandChoice(action);
    }
    // Selecting a few rows further first scrolls the rows after the kept one into view.
    const int lines = ListFileTypes.ListCount();
    // With 10 rows and row 2 kept, ahead is 4: row 6 is selected first, then row 2. With row 8
    // kept, ahead is 2 and 8 + 2 is past the end, so only row 8 is selected. Without a selection p
    // is -1, and row 3 is selected before the index goes back to -1.
    const int ahead = std::clamp(lines - p, 0, 4);
    if (p + ahead < lines) ListFileTypes.SetListIndex(p + ahead);
    // After the last row was deleted p equals the new count, and nothing is selected.
    if (p < o.FileTypeCount) ListFileTypes.SetListIndex(p);
    // Differs from an entry of kFirstChoices in case only, so after a rebuild it adds nothing.
    AddCommandChoice(kExecutableChoice);
}

void FormFileTypes::ShowFileType() {
    const Options& o = app_.Opt;
    const std::string line = ListFileTypes.List(ListFileTypes.ListIndex());
    ui::TextBox& caption = TextFileTypes[0];
    caption.SetText(line);
    for (int t = 0; t < o.FileTypeCount && static_cast<size_t>(t) < o.FileTypes.size(); ++t) {
        const FileTypeDef& type = o.FileTypes[static_cast<size_t>(t)];
        // The loop goes on after a match, so where two types share a caption the later one ends up
        // in the fields.
        if (type.Caption != line) continue;
        for (int k = 0; k < kClickKinds; ++k) {
            TextFileTypes[k + 1].SetText(type.Actions[static_cast<size_t>(k)]);
            CheckShell[k].SetValue(type.UseOptions[static_cast<size_t>(k)] == 1 ? 1 : 0);
        }
        // A background of -1 stands for the standard colour. The caption field then previews the
        // file background from the options, and FieldsAsType turns the tick back into -1.
        const bool standard = type.BackColor == -1;
        CheckStdBack.SetValue(standard ? 1 : 0);
        caption.SetBackColor(ui::AsColor(standard ? o.Colors[kColorFileBack] : type.BackColor));
        caption.SetForeColor(ui::AsColor(type.ForeColor));
    }
}

// The reverse of ShowFileType: reads the fields, boxes and preview colours into a new type. The
// key is passed in because the callers have already checked that the caption has one.
FileTypeDef FormFileTypes::FieldsAsType(std::string key) const {
    const ui::TextBox& caption = TextFileTypes[0];
    FileTypeDef t;
    t.Caption = caption.Text();
    for (int k = 0; k < kClickKinds; ++k) {
        t.Actions[static_cast<size_t>(k)] = TextFileTypes[k + 1].Text();
        t.UseOptions[static_cast<size_t>(k)] = CheckShell[k].Value() == 1 ? 1 : 0;
    }
    // While the box is ticked the colour shown on the caption field is not stored.
    t.BackColor = CheckStdBack.Value() == 1 ? -1 : AsValue(caption.BackColor());
    t.ForeColor = AsValue(caption.ForeColor());
    t.Pattern = std::move(key);
    return t;
}

// The key decides between changing and adding. With "*.txt" in the table, a caption "*.TXT: Notes"
// replaces that type, while "*.doc: Notes" adds a new one. Without a usable colon the user gets a
// message and the table stays untouched.
void FormFileTypes::UpdateFileType() {
    std::optional<std::string> key = PatternKey(TextFileTypes[0].Text());
    if (!key) {
        MessageBox(app_, app_.Language.Text(kTextNoColon));
        return;
    }
    Options& o = app_.Opt;
    int found = -1;
    // Stops at the first type whose pattern matches, so at most one type is replaced.
    for (int t = 0; t < o.FileTypeCount && static_cast<size_t>(t) < o.FileTypes.size() && found < 0; ++t)
        if (EqualsNoCase(o.FileTypes[static_cast<size_t>(t)].Pattern, *key)) found = t;
    if (found >= 0) {
        ReplaceFileType(o, found, FieldsAsType(std::move(*key)));
    } else {
        AppendFileType(o, FieldsAsType(std::move(*key)));
    }
    FillFileTypeLists();
}

void FormFileTypes::DeleteFileType() {
    const std::optional<std::string> key = PatternKey(TextFileTypes[0].Text());
    if (!key) return;
    Options& o = app_.Opt;
    for (int t = 0; t < o.FileTypeCount && static_cast<size_t>(t) < o.FileTypes.size(); ++t) {
        const std::string& caption = o.FileTypes[static_cast<size_t>(t)].Caption;
        // The prefix test alone would let "*.tx" match "*.txt: Text". The caption's first colon
        // must also stand right behind the key: here it is at 5, not at 4, so that type is kept.
        if (StartsWithNoCase(caption, *key) && caption.find(':') == key->size()) {
            RemoveFileType(o, t);
            // Ends the loop at the first match, as the removal changes the table being walked; a
            // further type with the same key stays.
            break;
        }
    }
    FillFileTypeLists();
}

void FormFileTypes::FindProgram() {
    int32_t flags = kFileMustExist;
    int16_t save = 0;
    const std::string path =
        ShowFileDialog(app_, this, app_.Language.Text(kTextSelectCommand), "", "", kProgramFilter, "", flags, save);
    // An empty path means no file was chosen, and the field keeps its text.
    if (!path.empty()) TextFileTypes[SelectedClickKind + 1].SetText(path);
}

void FormFileTypes::PickPreviewColor(bool fore) {
    ui::TextBox& caption = TextFileTypes[0];
    int32_t colour = AsValue(fore ? caption.ForeColor() : caption.BackColor());
    // On 0 the preview keeps its colour. A picked colour reaches the table only through Update,
    // which reads it back from the caption field.
    if (ShowColorDialog(app_, this, colour) == 0) return;
    if (fore) {
        caption.SetForeColor(ui::AsColor(colour));
    } else {
        caption.SetBackColor(ui::AsColor(colour));
    }
}

// Typing in an action field ticks its option button. Enter walks down the fields and, in the last
// one, does what the Update button does.
void FormFileTypes::FieldKeyPress(int i, int& key) {
    if (i >= 1) FTOption[i - 1].SetValue(true);
    if (key != ui::kEnterKey) return;
    // Zero swallows the key, so the text box does not handle Enter itself.
    key = 0;
    if (i < kFields - 1) {
        TextFileTypes[i + 1].SetFocus();
        // Field i + 1 belongs to option button i: Enter in field 2 moves to field 3 and ticks
        // button 2.
        FTOption[i].SetValue(true);
    } else {
        UpdateFileType();
    }
}

}  // namespace zarvik
