/*
 * Carries out the drive commands by mapping their codes to small handlers, which pass the work on
 * to the drive table port or the shared drive routines. The pop-up takes a separate path: it
 * clears the request text, shows one reused form and leaves the choice in that text for the
 * caller. The network handlers ask for a text first and refresh the drive list whatever the answer
 * was.
 */
#include "dirwindows/drive_table_provider.h"

#include <array>
#include <string>

#include "app/app.h"
#include "dirwindows/drive_table.h"
#include "dirwindows/form_drives.h"
#include "dirwindows/network_view.h"
#include "shared/form_placement.h"
#include "shared/network.h"
#include "shared/requester_api.h"
#include "ui/types.h"

namespace zarvik {

namespace {

constexpr int kAlt = 4;
// The standard requester's prompt: the description before "*!", the preset text after it.
constexpr int16_t kRequestPrompt = 11;
constexpr int kCodeNetworkConnect = 48;
constexpr int kCodeNetworkDisconnect = 49;

// Asks for a text with the command's description as the prompt; nullopt unless OK.
std::optional<std::string> AskText(App& app, int code, const std::string& preset) {
    RequestReply reply = AskRequester(app, kRequestPrompt, app.Language.Description(code) + "*!" + preset);
    if (reply.Result != kRequestOk) return std::nullopt;
    return std::move(reply.Text);
}

// Shares are found below the network mount directory; connecting one gives it the highest
// free drive letter.
void NetworkConnect(App& app, int16_t /*index*/) {
    // Cancelling, or typing something that is not a UNC path, maps nothing, yet the refresh below
    // still runs. The preset gives the two leading backslashes of such a path.
    if (auto remote = AskText(app, kCodeNetworkConnect, "\\\\"); remote && IsSet(IsUncPath(*remote))) {
        std::string letter;
        MapNetworkDrive(app, *remote, letter, 0);
    }
    RefreshDriveDir(app);
}

void NetworkDisconnect(App& app, int16_t /*index*/) {
    if (auto letter = AskText(app, kCodeNetworkDisconnect, ""); letter && !letter->empty()) {
        // The same routine connects and disconnects: here the path is empty, the letter is given
        // and the last argument is -1 instead of 0.
        std::string path;
        MapNetworkDrive(app, path, *letter, -1);
    }
    RefreshDriveDir(app);
}

void DriveChangeRow(App& app, int16_t /*index*/) { app.DriveTable->DriveChange(); }
void RefreshDriveDirRow(App& app, int16_t /*index*/) { RefreshDriveDir(app); }
void RelabelRow(App& app, int16_t /*index*/) { RelabelDrive(app); }
void PathToDrivelistRow(App& app, int16_t /*index*/) { PathToDrivelist(app); }
void ShowNetworkRow(App& app, int16_t /*index*/) { app.DriveTable->ShowNetwork(0); }
void ClearDriveCacheRow(App& app, int16_t /*index*/) {
    ClearDriveCacheOfPath(app, app.Sides[static_cast<size_t>(app.ActiveSide)].CurrentPath, 0);
}

using G = CommandGuard;
using P = CommandProvider;

// Codes 48 and 49 must stay equal to the two constants above, because the handlers use those to
// fetch the prompt's description.
constexpr std::array kDriveTableCommands = {
    CommandRow{.Code = 18, .Name = "*!DriveChange", .NeedsSelection = false, .Provider = P::DriveTable,
               .Handler = DriveChangeRow},
    CommandRow{.Code = 27, .Name = "*!RefreshDriveDir", .NeedsSelection = false, .Provider = P::DriveTable,
               .Handler = RefreshDriveDirRow},
    CommandRow{.Code = 42, .Name = "*!Relabel", .Guard = G::NotInArchive, .NeedsSelection = false,
               .Provider = P::DriveTable, .Handler = RelabelRow},
    CommandRow{.Code = 48, .Name = "*!NetworkConnect", .Provider = P::DriveTable, .Handler = NetworkConnect},
    CommandRow{.Code = 49, .Name = "*!NetworkDisconnect", .Provider = P::DriveTable, .Handler = NetworkDisconnect},
    CommandRow{.Code = 76, .Name = "*!PathToDrivelist", .Guard = G::NotInArchive, .Provider = P::DriveTable,
               .Handler = PathToDrivelistRow},
    CommandRow{.Code = 96, .Name = "*!ShowNetwork", .Provider = P::DriveTable, .Handler = ShowNetworkRow},
    CommandRow{.Code = 134, .Name = "*!ClearDriveCache", .Provider = P::DriveTable, .Handler = ClearDriveCacheRow},
};

}  // namespace

DriveTableProvider::DriveTableProvider(App& app) : DriveTablePort(app) {}

// Defined here, where FormDrives is a complete type, because the header only declares it and
// unique_ptr needs the whole type to delete it.
DriveTableProvider::~DriveTableProvider() = default;

FormDrives& DriveTableProvider::Popup() {
    // Dereferences the window system, so a caller must first know that it is not null, as
    // ShowDrivePopup does.
    if (!popup_) popup_ = std::make_unique<FormDrives>(app_, *app_.Windows);
    return *popup_;
}

void DriveTableProvider::ShowDrivePopup(int32_t x, int32_t y) {
    // Only a choice made in this showing counts.
    ClearRequestText(app_);
    // Without a window system the caller finds the empty text, the same as after a dismissed list.
    if (app_.Windows == nullptr) return;
    FormDrives& form = Popup();
    PlaceForm(app_, form, x, y);
    ShowFormAt(app_, form, 1, kPlaceNone);
    form.UnloadRowButtons();
}

void DriveTableProvider::DriveChange() {
    // Side 0 gives Alt+F1 and side 1 gives Alt+F2.
    app_.Main->PressKey(ui::vk::F1 + (app_.ActiveSide == 0 ? 0 : 1), kAlt);
    app_.WindowOrder->ConfineMouse(0);
}

// The qualifier reaches the free function, which the member of the same name hides.
void DriveTableProvider::ShowNetwork(int mode) { zarvik::ShowNetwork(app_, static_cast<int16_t>(mode)); }

bool RegisterDriveTableCommands(CommandRegistry& rows) { return rows.Register(kDriveTableCommands); }

}  // namespace zarvik
