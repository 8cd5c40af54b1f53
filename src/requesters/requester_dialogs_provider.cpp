/*
 * Shows scripted requesters in two kinds of host: one modal window that is kept and reused, and
 * controls laid on the main form, one for each bank cell. A modal run puts the file's path into
 * the app's RequestText, shows the window, reads the answer from the same string and passes it to
 * the external commands through button 0. Embedded requesters are created hidden, then placed and
 * initialized by separate calls, which do nothing for a cell without a control. A control whose
 * own button runs the current command is set aside instead of destroyed.
 */
#include "requesters/requester_dialogs_provider.h"

#include <array>
#include <cstddef>
#include <utility>

#include "app/app.h"
#include "platform/environment.h"
#include "shared/form_placement.h"
#include "shared/option_changes.h"
#include "shared/paths.h"
#include "shared/requester_api.h"
#include "ui/window_system.h"

namespace zarvik {

namespace {

using requesters::ControlRequester;

// Starts the command's programs directly instead of through a batch file.
constexpr int32_t kDirectStartFlag = 1024;
// The file-type option "start directly" holds only while a file-type action runs.
bool DirectStartAsked(const App& app) {
    // Both values index option tables, so each is checked first; out of range simply means that
    // direct start was not asked for.
    const int type = app.MatchedFileType;
    const int kind = app.FileTypeAction;
    if (type < 0 || static_cast<size_t>(type) >= app.Opt.FileTypes.size()) return false;
    if (kind < 0 || kind >= kClickKinds) return false;
    return app.Opt.FileTypes[static_cast<size_t>(type)].UseOptions[static_cast<size_t>(kind)] == 1;
}

void RunRequesterCommand(App& app, int16_t index) { app.RequesterDialogs->RunRequester(index); }

constexpr std::array kRequesterCommands = {
    CommandRow{.Code = 78, .Name = "*!Requester", .Provider = CommandProvider::RequesterDialogs,
               .Handler = RunRequesterCommand},
};

}  // namespace

FormRequester::FormRequester(App& app, ui::WindowSystem& ws) : Form(ws, "FormRequester"), app_(app) {
    SetBorderStyle(ui::BorderStyle::FixedSingle);
    SetControlBox(false);
    SetMinButton(false);
    SetMaxButton(false);
    SetShowInTaskbar(false);
    SetKeyPreview(true);
    Move(15, 15, 3600, 1905);
    // Activation can come more than once in a show, and the check on control_ keeps the requester
    // from being built again. Release empties control_, so the next show builds from the current
    // RequestText.
    Activate = [this] {
        if (control_) return;
        // The form outlives a show, so the earlier title has to go before the border is chosen by
        // the caption below.
        SetCaption("");
        control_ = std::make_unique<requesters::ControlRequester>(app_, *this, this);
        control_->Surface().SetVisible(true);
        control_->MyInitialize(app_.RequestText, requesters::kModalHost);
        // Without a caption the window has no title bar.
        SetBorderStyle(Caption().empty() ? ui::BorderStyle::None : ui::BorderStyle::FixedSingle);
    };
    Deactivate = [this] { Hide(); };
    KeyPress = [this](int& /*key*/) { ClearRequestText(app_); };
    // Escape and the window manager's close both leave the requester as Cancel does.
    KeyDown = [this](int& key, int /*shift*/) {
        if (key == ui::vk::Escape) Cancel();
    };
    QueryUnload = [this](int& cancel, ui::UnloadMode mode) {
        // Other unload modes go through. The close box only hides the form, because the provider
        // reuses it for the next show.
        if (mode != ui::UnloadMode::FormControlMenu) return;
        cancel = 1;
        Cancel();
    };
}

// The emptied text is what tells RunRequester, once the show has ended, that there is nothing to
// run.
void FormRequester::Cancel() {
    ClearRequestText(app_);
    Hide();
}

// Built on first use. CreateEmbeddedRequester takes the bare pointer instead, which is null until
// something has called this.
FormRequester& RequesterDialogsProvider::Window() {
    if (!window_) window_ = std::make_unique<FormRequester>(app_, *app_.Windows);
    return *window_;
}

std::string RequesterFileFor(App& app, int16_t button) {
    std::string name = app.Commands->GetButtonArgument(button);
    if (name.empty()) name = app.Dirs->FirstSelectedFilePath();
    name = ResolvePath(app, name);
    if (name.empty()) return {};
    // A name with a drive letter is returned without checking that the file exists; a name without
    // one is returned only when a directory holds it.
    if (name.size() >= 2 && name[1] == ':') return name;
    for (const std::string& dir : {app.Sides[static_cast<size_t>(app.ActiveSide)].CurrentPath,
                                   platform::ProgramDirectory()}) {
        std::string path = JoinPath(dir, name);
        if (IsSet(FileExists(app, path))) return path;
    }
    return {};
}

void RequesterDialogsProvider::RunRequester(int16_t button) {
    const std::string path = RequesterFileFor(app_, button);
    if (path.empty()) return;
    SetRequestText(app_, path);
    FormRequester& window = Window();
    ShowFormAt(app_, window, 1, kPlaceOnMainWindow);
    // This destroys the control, so the show must have ended by now. The answer survives because
    // it is kept in the app, not in the control.
    window.Release();
    if (app_.RequestText.empty() || IsSet(app_.RequesterInCommand)) return;
    // The path travels in button 0, so without buttons there is nothing to carry it.
    if (app_.Opt.Buttons.empty()) return;
    // Button 0 of the layer carries the path to the external-command rows while they run.
    const size_t layer = app_.ExecBank == 1 ? 1 : 0;
    // Works on a copy of the whole definition, so the button's other lines and settings stay as
    // they are.
    ButtonDef carrier = app_.Opt.Buttons[0][layer];
    carrier.Lines[0] = app_.RequestText;
    if (DirectStartAsked(app_)) carrier.Flags = kDirectStartFlag;
    SetButton(app_.Opt, 0, layer, std::move(carrier));
    app_.ExternalCommands->ExecuteExternalCommand(0);
    // Read again because the command may have changed the button, and the carrier was moved away.
    // The layer is the one chosen before the run, even if ExecBank has changed since.
    ButtonDef done = app_.Opt.Buttons[0][layer];
    done.Lines[0].clear();
    done.Flags = 0;
    SetButton(app_.Opt, 0, layer, std::move(done));
}

void RequesterDialogsProvider::ShowRequesterDesign() {
    // Built afresh for every showing; closing it unloads it.
    editor_ = std::make_unique<requesters::RequesterDesign>(app_, *app_.Windows, Window(), app_.RequestText);
    KeepMainWindowUnder(app_);
    ShowFormAt(app_, *editor_, 1, kPlaceNone);
    // Closing the editor has normally unloaded it already; this covers a show that ended with the
    // form still loaded.
    if (editor_->IsLoaded()) ui::Unload(*editor_);
    editor_.reset();
    // Its preview's boxes are gone with it, and cannot keep the main window's keys.
    requesters::ReleaseRequesterFocus(app_);
}

ControlRequester* RequesterDialogsProvider::Embedded(int cell) const {
    const auto it = embedded_.find(cell);
    return it == embedded_.end() ? nullptr : it->second.get();
}

void RequesterDialogsProvider::PlaceEmbeddedRequester(int cell, double left, double top, double width, double height) {
    ControlRequester* control = Embedded(cell);
    if (control == nullptr) return;
    ui::PictureBox& surface = control->Surface();
    // Turns pixels into the surface's own units: at 15 twips a pixel and 1 twip a unit the factor
    // is 15, so a left of 100 becomes 1500.
    const double kx = app_.Windows->TwipsPerPixelX() / surface.TwipsPerUnitX();
    const double ky = app_.Windows->TwipsPerPixelY() / surface.TwipsPerUnitY();
    // Noted before the move, so that it tells how the control was built and not how it stands
    // afterwards.
    const bool builtUnsized =
        IsSet(control->IsValid()) && (control->Model.PrevWidth == 0 || control->Model.PrevHeight == 0);
    surface.Move(left * kx, top * ky, width * kx, height * ky);
    if (builtUnsized && width > 0 && height > 0) {
        // Read while its cell had no size yet, it has no scale to grow from: read it again.
        const std::string path = control->Model.LoadedPath;
        const int16_t index = control->Model.HostIndex;
        // The path was copied out first, since the member is emptied before the same file is
        // loaded again.
        control->Model.LoadedPath.clear();
        control->MyInitialize(path, index);
    } else {
        control->MyResize(0);
    }
}

// Runs only when a cell's control is created or removed, so a retired control stays, hidden, until
// the first such call after its command has ended.
void RequesterDialogsProvider::DropRetired() {
    std::erase_if(retired_, [](const auto& control) { return !control->Busy(); });
}

void RequesterDialogsProvider::RemoveEmbedded(int cell) {
    DropRetired();
    const auto it = embedded_.find(cell);
    if (it == embedded_.end()) return;
    // The button's handler is still running inside this control, so destroying it now would pull
    // the object from under that code.
    if (it->second->Busy()) {
        it->second->Surface().SetVisible(false);
        retired_.push_back(std::move(it->second));
    }
    // For a busy control the entry holds only an emptied pointer by now; erasing it frees the cell
    // for a new control.
    embedded_.erase(it);
}

void RequesterDialogsProvider::CreateEmbeddedRequester(int cell) {
    DropRetired();
    if (app_.MainForm == nullptr || Embedded(cell) != nullptr) return;
    auto made = std::make_unique<ControlRequester>(app_, *app_.MainForm, window_.get());
    // Stays hidden until InitializeEmbeddedRequester has loaded a valid file.
    made->Surface().SetVisible(false);
    made->Surface().ZOrder(0);
    embedded_[cell] = std::move(made);
}

void RequesterDialogsProvider::InitializeEmbeddedRequester(int cell, int16_t button, const std::string& path) {
    ControlRequester* control = Embedded(cell);
    if (control == nullptr) return;
    if (control->Busy() && path != control->Model.LoadedPath) {
        // Another file for the requester whose button runs this command: it is built on a
        // fresh control in the same place, since rebuilding would remove the pressed button.
        const ui::PictureBox& old = control->Surface();
        // Copied as plain values, since the old control leaves the cell in the next call and the
        // new one starts without its place.
        const double left = old.Left(), top = old.Top(), width = old.Width(), height = old.Height();
        RemoveEmbedded(cell);
        CreateEmbeddedRequester(cell);
        control = Embedded(cell);
        // No new control is made when the main form is gone.
        if (control == nullptr) return;
        control->Surface().Move(left, top, width, height);
    }
    control->MyInitialize(path, button);
    control->Surface().SetVisible(IsSet(control->IsValid()));
}

void RequesterDialogsProvider::RemoveEmbeddedRequester(int cell) { RemoveEmbedded(cell); }

// False also when the cell has no requester.
bool RequesterDialogsProvider::EmbeddedRequesterShortcut(int cell, std::string_view keyName) {
    ControlRequester* control = Embedded(cell);
    return control != nullptr && control->CheckForShortcut(keyName);
}

bool RegisterRequesterCommands(CommandRegistry& rows) { return rows.Register(kRequesterCommands); }

}  // namespace zarvik
