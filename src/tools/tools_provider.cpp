/*
 * Lists the tool commands in one constexpr table and carries out those that need a window, a timer
 * or the main window's controls. RegisterToolsCommands hands the table to the registry; a row's
 * handler then either calls the free function of its tool or goes through app.Tools to the
 * provider. The provider makes its windows on first use and hosts the game: the engine works on
 * app.Tetris, and the provider copies the field into the row labels of the side the game was
 * started on. StartTetris borrows those labels, the scroll bars, the caption and the status timer,
 * so StopTetris has to give them back.
 */
#include "tools/tools_provider.h"

#include <array>

#include "app/app.h"
#include "platform/filesystem.h"
#include "shared/form_placement.h"
#include "shared/paths.h"
#include "shared/run_flags.h"
#include "shared/strings.h"
#include "shared/window_options.h"
#include "shared/window_services.h"
#include "tools/backup_catalogue.h"
#include "tools/dms_to_adf.h"
#include "tools/extract_icons.h"
#include "tools/file_checksums.h"
#include "tools/form_about.h"
#include "tools/form_dezhex.h"
#include "tools/form_file_info.h"
#include "tools/form_search.h"
#include "tools/mame_verify.h"
#include "tools/pattern_hunt.h"
#include "tools/stream_extraction.h"
#include "tools/text_tools.h"
#include "tools/vob_copy.h"
#include "ui/window_system.h"

namespace zarvik {

namespace {

// Side s shows its rows in labels s x 100 + r.

void ToggleTetrisRow(App& app, int16_t /*index*/) { app.Tools->ToggleTetris(); }
void ShowDezHexRow(App& app, int16_t /*index*/) { app.Tools->ShowDezHex(); }
void ExtractIconsRow(App& app, int16_t /*index*/) { app.Tools->ExtractIcons(); }
void PDFDestreamRow(App& app, int16_t /*index*/) { PDFDestream(app); }
void CDXAConvertRow(App& app, int16_t /*index*/) { CDXAConvert(app); }
void ASCIIFileFilterRow(App& app, int16_t index) { ASCIIFileFilter(app, index); }
void ConvertDMS2ADFRow(App& app, int16_t /*index*/) { ConvertDMS2ADF(app); }
void ConvertASCII2BinRow(App& app, int16_t /*index*/) { ConvertASCII2Bin(app); }
void VOBCopyRow(App& app, int16_t /*index*/) { VOBCopy(app); }
void HuntPatternRow(App& app, int16_t /*index*/) { HuntPattern(app); }
void FindLongNamesRow(App& app, int16_t /*index*/) { FindLongNames(app, SystemShortPaths()); }
void VerifyMameRomsRow(App& app, int16_t /*index*/) { VerifyMameRoms(app); }
// The mode is a template argument because a table row holds a plain handler taking the app and an
// index. Each instantiation is a function of that shape with its column fixed, so four rows share
// this body.
template <InfoColumn mode>
void InfoColumnRow(App& app, int16_t /*index*/) {
    ShowFileInfoColumn(app, mode);
}
// Same device as InfoColumnRow: the byte count, the compressed size and the CRC search are one
// routine, told apart by the mode fixed in the row.
template <OccupiedMode mode>
void OccupiedRow(App& app, int16_t /*index*/) {
    BytesOccupiedAndCRCSearch(app, mode);
}
void SpecialCRC32CheckRow(App& app, int16_t /*index*/) { SpecialCRC32Check(app); }
void ShowFileInfoRow(App& app, int16_t /*index*/) { app.Tools->ShowFileInfo(); }

constexpr CommandGuard kNotInArchive = CommandGuard::NotInArchive;
constexpr CommandProvider kTools = CommandProvider::Tools;

// The rows stand in ascending order of Code, with gaps between the codes. The designated
// initialisers must follow the order in which CommandRow declares its fields, and a field left out
// takes its default there; a row that names no Guard, for example, gets the default guard.
constexpr std::array kRows = {
    CommandRow{.Code = 34, .Name = "*!HuntPattern", .Provider = CommandProvider::Tools, .Handler = HuntPatternRow},
    CommandRow{.Code = 40, .Name = "*!FileInfo", .Guard = kNotInArchive, .NeedsSelection = false, .Provider = kTools,
               .Handler = ShowFileInfoRow},
    CommandRow{.Code = 59, .Name = "*!DezHexConversion", .Provider = CommandProvider::Tools, .Handler = ShowDezHexRow},
    CommandRow{.Code = 75, .Name = "*!BytesOccupied", .Guard = kNotInArchive, .Provider = kTools,
               .Handler = OccupiedRow<OccupiedMode::BytesOccupied>},
    CommandRow{.Code = 80, .Name = "*!FindLongNames", .Provider = CommandProvider::Tools, .Handler = FindLongNamesRow},
    CommandRow{.Code = 83,
               .Name = "*!ASCIIFileFilter",
               .ExtractsMembers = true,
               .Provider = CommandProvider::Tools,
               .Handler = ASCIIFileFilterRow},
    CommandRow{.Code = 87, .Name = "*!Tetris", .Provider = CommandProvider::Tools, .Handler = ToggleTetrisRow},
    CommandRow{.Code = 90, .Name = "*!GetVersion", .Guard = kNotInArchive, .Provider = kTools,
               .Handler = InfoColumnRow<InfoColumn::Version>},
    CommandRow{.Code = 94, .Name = "*!ExtractIcons", .Provider = CommandProvider::Tools, .Handler = ExtractIconsRow},
    CommandRow{.Code = 103, .Name = "*!ConvertDMS2ADF", .Provider = CommandProvider::Tools, .Handler = ConvertDMS2ADFRow},
    CommandRow{.Code = 104, .Name = "*!ConvertASCII2Bin", .Provider = CommandProvider::Tools,
               .Handler = ConvertASCII2BinRow},
    CommandRow{.Code = 108, .Name = "*!CalculateCRC32", .Guard = kNotInArchive, .Provider = kTools,
               .Handler = InfoColumnRow<InfoColumn::CRC32>},
    CommandRow{.Code = 110, .Name = "*!GetCompressedSize", .Guard = kNotInArchive, .Provider = kTools,
               .Handler = InfoColumnRow<InfoColumn::CompressedSize>},
    CommandRow{.Code = 111, .Name = "*!RecursiveGetCompressedSize", .Guard = kNotInArchive, .Provider = kTools,
               .Handler = OccupiedRow<OccupiedMode::CompressedSize>},
    CommandRow{.Code = 112, .Name = "*!CRC32Search", .Guard = kNotInArchive, .Provider = kTools,
               .Handler = OccupiedRow<OccupiedMode::CRCSearch>},
    CommandRow{.Code = 117, .Name = "*!VerifyMameRoms", .Provider = CommandProvider::Tools, .Handler = VerifyMameRomsRow},
    CommandRow{.Code = 119, .Name = "*!VOBCopy", .Provider = CommandProvider::Tools, .Handler = VOBCopyRow},
    CommandRow{.Code = 126, .Name = "*!MD5Checksum", .Guard = kNotInArchive, .Provider = kTools,
               .Handler = InfoColumnRow<InfoColumn::MD5>},
    CommandRow{.Code = 127, .Name = "*!PDFDestream", .Guard = CommandGuard::NeitherSide, .Provider = CommandProvider::Tools,
               .Handler = PDFDestreamRow},
    CommandRow{.Code = 128, .Name = "*!CDXAConvert", .Guard = CommandGuard::NeitherSide, .Provider = CommandProvider::Tools,
               .Handler = CDXAConvertRow},
    CommandRow{.Code = 135, .Name = "*!SpecialCRC32Check", .Provider = kTools, .Handler = SpecialCRC32CheckRow},
};

}  // namespace

// The result is the registry's own answer, so a caller can tell whether the rows were accepted.
bool RegisterToolsCommands(CommandRegistry& rows) { return rows.Register(kRows); }

// The timer reaches the provider through `app.Tools`, so that it never calls one that is gone.
ToolsProvider::ToolsProvider(App& app, ToolsControls controls)
    : ToolsPort(app), c_(controls), engine_(app.Tetris, *this) {
    c_.TetrisTimer.Tick = [&app] { app.Tools->TetrisTick(); };
    // The icons' drawing surface: 540 x 540 twips at 120, 120 of the main window, whose
    // places are pixels; the icons are drawn into it pixel by pixel.
    const double tx = c_.Window.System().TwipsPerPixelX(), ty = c_.Window.System().TwipsPerPixelY();
    // Dividing by the twips per pixel turns the twip sizes into pixels. At 15 twips per pixel the
    // box lands at 120 / 15 = 8 and measures 540 / 15 = 36 pixels each way.
    c_.Picture1.Move(120 / tx, 120 / ty, 540 / tx, 540 / ty);
    c_.Picture1.SetAutoRedraw(true);
    c_.Picture1.SetScaleMode(ui::ScaleMode::Pixels);
}

// Defaulted here and not in the header, because the window classes are only forward-declared there
// and unique_ptr needs the complete type to delete them.
ToolsProvider::~ToolsProvider() = default;

// The window is kept until the provider goes, so the reference stays valid between calls. Code
// that must not create the window, such as HideConverterWindow, tests the pointer and does not
// call this.
FormDezHex& ToolsProvider::DezHex() {
    if (!dezHex_) dezHex_ = std::make_unique<FormDezHex>(app_, c_.Window.System());
    return *dezHex_;
}

FormAbout& ToolsProvider::About() {
    if (!about_) about_ = std::make_unique<FormAbout>(app_, c_.Window.System());
    return *about_;
}

FormSearch& ToolsProvider::Search() {
    if (!search_) search_ = std::make_unique<FormSearch>(app_, c_.Window.System());
    return *search_;
}

// ---- the game

void ToolsProvider::ToggleTetris() {
    if (IsSet(app_.TetrisRunning)) {
        StopTetris();
    } else {
        StartTetris();
    }
}

void ToolsProvider::TetrisKey(int keyCode) { engine_.Key(keyCode); }

void ToolsProvider::TetrisTick() { engine_.Tick(); }

// Turns a row of the game into a label of the side the game plays on; with 100 labels to a side,
// row 5 of side 1 is label 105. The range check keeps a row past the end of side 0 from reaching
// side 1, and a label that does not exist gives null, which the callers test for.
ui::Label* ToolsProvider::Row(int row) const {
    const int index = app_.Tetris.TetrisSide * kRowsPerSide + row;
    if (row < 0 || row >= kRowsPerSide || !c_.LRLine.Exists(index)) return nullptr;
    return &c_.LRLine[index];
}

// The engine starts first, because it is given the width and height of the side and the rows
// painted below are read from its field.
void ToolsProvider::StartTetris() {
    if (IsSet(app_.ProportionalFont))
        MessageBox(app_, "You WILL have problems playing Tetris with proportional fonts !", ui::mb::OKOnly);
    const int side = app_.ActiveSide;
    engine_.Start(app_.Sides[static_cast<size_t>(side)].CharsPerRow, app_.VisibleRows, static_cast<int16_t>(side));
    const auto& field = app_.Tetris.Field;
    // Runs to the row before the last, because the last field row is the floor: that label gets
    // its caption below but keeps its colour and tool tip. With an empty field the loop does
    // nothing and Row(-1) gives null, so back() is not reached.
    for (int r = 0; r + 1 < static_cast<int>(field.size()); ++r)
        if (ui::Label* label = Row(r)) {
            label->SetToolTipText("");
            label->SetCaption(field[static_cast<size_t>(r)]);
            label->SetForeColor(ui::RGB(0, 0, 0));
        }
    if (ui::Label* floor = Row(static_cast<int>(field.size()) - 1)) floor->SetCaption(field.back());
    c_.TetrisTimer.SetEnabled(true);
    // What SetTimerEnabled returns is kept for StopTetris, which passes it back, so that a status
    // timer that was off before the game stays off after it.
    app_.Tetris.TetrisStatusTimerState = app_.Main->SetTimerEnabled(false) ? kTrue : kFalse;
    for (int s = 0; s < 2; ++s) {
        c_.VerticalScroll[s].SetEnabled(false);
        c_.HorizontalScroll[s].SetEnabled(false);
    }
    c_.Window.SetCaption("Tetris running ...  ");
    c_.TetrisTimer.SetInterval(app_.Tetris.Interval);
    // This flag decides which way ToggleTetris goes the next time, so it has to change in both
    // StartTetris and StopTetris.
    SetTetrisRunning(app_, kTrue);
}

// Undoes StartTetris: the status timer returns to its saved state, the game's timer stops, and the
// scroll bars and the caption come back. The labels still hold game rows at that point, which is
// why the layout is announced last.
void ToolsProvider::StopTetris() {
    app_.Main->SetTimerEnabled(IsSet(app_.Tetris.TetrisStatusTimerState));
    c_.TetrisTimer.SetEnabled(false);
    for (int s = 0; s < 2; ++s) {
        c_.VerticalScroll[s].SetEnabled(true);
        c_.HorizontalScroll[s].SetEnabled(true);
    }
    SetCommandBusy(app_, kFalse);
    SetTetrisRunning(app_, kFalse);
    c_.Window.SetCaption(app_.VersionCaption);
    engine_.Stop();
    // The rows show the listings again.
    AnnounceOption(app_, AppliedOption::Layout);
}

// The upper end is cut to the field's size, and a negative row is stopped by Row, which gives null
// before the field is indexed. The refresh follows once the captions are set.
void ToolsProvider::RowsChanged(int first, int last) {
    const auto& field = app_.Tetris.Field;
    for (int r = first; r <= last && r < static_cast<int>(field.size()); ++r)
        if (ui::Label* label = Row(r)) label->SetCaption(field[static_cast<size_t>(r)]);
    if (ui::Label* top = Row(0)) top->Refresh();
}

// Lets events run during a landing, in which the user may stop the game and even start another.
// Running() alone would miss that: if game 3 ends and game 4 starts meanwhile, it is true again,
// but the generation 4 differs from the 3 remembered here, so the result is false and the old
// landing must not go on.
bool ToolsProvider::Pause(int milliseconds) {
    const int32_t game = app_.Tetris.Generation;
    c_.Window.System().DoEvents();
    PauseWithEvents(app_, milliseconds);
    return engine_.Running() && app_.Tetris.Generation == game;
}

// The interval goes in before the timer is enabled, so that a stopped clock starts with the new
// interval and not with the old one.
void ToolsProvider::SetClock(bool enabled, int32_t interval) {
    c_.TetrisTimer.SetInterval(interval);
    c_.TetrisTimer.SetEnabled(enabled);
}

void ToolsProvider::LinesChanged(int16_t lines) { c_.Window.SetCaption("Tetris - Lines: " + NumberText(lines)); }

// With the running flag set, the toggle leads to StopTetris, so a lost game cleans up exactly as
// one the user ends.
void ToolsProvider::GameOver() { ToggleTetris(); }

// A source set through SetPieceSource takes precedence, which makes a game repeatable. Otherwise
// the seven types are equally likely, as both bounds of the distribution are included.
int16_t ToolsProvider::NextPieceType() {
    if (nextPiece_) return nextPiece_();
    return static_cast<int16_t>(std::uniform_int_distribution<int>(0, 6)(random_));
}

// ---- the converter, the icons, the About window

void ToolsProvider::ShowDezHex() {
    // A converter that is already open is left where it stands; showing it again would put it back
    // on its starting place.
    FormDezHex& form = DezHex();
    if (form.Visible()) return;
    ShowFormAt(app_, form, 0, kPlaceOnMainWindow);
}

void ToolsProvider::HideConverterWindow() {
    if (dezHex_) dezHex_->Hide();
}

void ToolsProvider::ExtractIcons() { ExtractIconsOfSelection(app_, c_.Picture1); }

void ToolsProvider::ShowAboutWindow() { ShowFormAt(app_, About(), 1, kPlaceOnMainWindow); }

void ToolsProvider::ShowSearchForm() { ShowFormAt(app_, Search(), 1, kPlaceOnMainWindow); }

// Asks the pointer and not Search(), so that reading a field does not create the window. Before
// the window's first use, and for a field other than 0 or 1, the text is empty.
std::string ToolsProvider::SearchFieldText(int field) const {
    return search_ != nullptr && (field == 0 || field == 1) ? search_->TextSearch[field].Text() : std::string();
}

// The path is taken relative to the active side's directory. A file that cannot be read, or one
// CatalogueLines gives no lines for, shows nothing, and the busy pointer is still taken back; an
// empty path returns before the pointer is touched.
void ToolsProvider::ShowCPBackupDirectory(const std::string& path) {
    if (path.empty()) return;
    SetBusyPointer(app_, true);
    const std::optional<std::string> bytes =
        platform::ReadWholeFile(JoinPath(app_.Sides[static_cast<size_t>(app_.ActiveSide)].CurrentPath, path));
    if (bytes)
        if (std::optional<std::vector<std::string>> lines = CatalogueLines(*bytes)) app_.Main->ShowOutputList(*lines);
    SetBusyPointer(app_, false);
}

FormFileInfo& ToolsProvider::FileInfo() {
    if (!fileInfo_) fileInfo_ = std::make_unique<FormFileInfo>(app_, c_.Window.System());
    return *fileInfo_;
}

// The entries shown were deselected.
void ToolsProvider::ShowFileInfo() {
    ShowFormAt(app_, FileInfo(), 1, kPlaceOnMainWindow);
}

}  // namespace zarvik
