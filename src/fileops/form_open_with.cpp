/*
 * Lets the user pick one of the desktop's applications for a host file and starts it with that
 * file. The chooser function looks up the file's type, fetches the matching applications and fills
 * the form from that list. The form only records a row number and hides; the caller then uses that
 * number as an index into its own list.
 */
#include "fileops/form_open_with.h"

#include "app/app.h"
#include "platform/process.h"
#include "shared/form_placement.h"
#include "shared/language.h"
#include "shared/window_services.h"
#include "ui/text_util.h"

namespace zarvik {

namespace {
constexpr int kTextOpenWithCannotStart = 6;
}  // namespace

FormOpenWith::FormOpenWith(ui::WindowSystem& ws, std::string_view fileName,
                           const std::vector<platform::DesktopApplication>& apps)
    : Form(ws, "FormOpenWith") {
    SetCaption("Open With");
    SetBorderStyle(ui::BorderStyle::FixedSingle);
    SetMinButton(false);
    SetMaxButton(false);
    SetShowInTaskbar(false);
    Move(0, 0, 4920, 4455);
    ui::Font font;
    font.Size = 9.75;
    for (ui::Control* c : Controls()) c->SetFont(font);
    LabelOpenWith.Move(120, 120, 4575, 495);
    LabelOpenWith.SetWordWrap(true);
    LabelOpenWith.SetCaption("Choose the program to open \"" + ui::ControlPictures(std::string(fileName)) + "\" with:");
    ListOpenWith.Move(120, 720, 4575, 2880);
    // An application without a name is shown by its Id, so each one gets a row and row numbers
    // match indexes into `apps`.
    for (const platform::DesktopApplication& a : apps) ListOpenWith.AddItem(a.Name.empty() ? a.Id : a.Name);
    if (!apps.empty()) ListOpenWith.SetListIndex(0);
    CommandOpenWithOk.Move(120, 3720, 2175, 375);
    CommandOpenWithOk.SetCaption("&OK");
    CommandOpenWithOk.SetDefault(true);
    CommandOpenWithCancel.Move(2520, 3720, 2175, 375);
    CommandOpenWithCancel.SetCaption("Cancel");
    CommandOpenWithCancel.SetCancel(true);

    // Shared by OK and a double click. The form is only hidden, so the caller can still read
    // Chosen from it.
    const auto choose = [this] {
        Chosen = ListOpenWith.ListIndex();
        Hide();
    };
    CommandOpenWithOk.Click = choose;
    ListOpenWith.DblClick = choose;
    CommandOpenWithCancel.Click = [this] {
        Chosen = -1;
        Hide();
    };
}

void TellNoProgramOpens(App& app, const std::string& hostPath, std::string_view type) {
    // Without a slash, npos + 1 wraps to 0 and the whole string is kept: "/tmp/a.txt" gives
    // "a.txt", "a.txt" stays as it is.
    const std::string name = hostPath.substr(hostPath.find_last_of('/') + 1);
    MessageBox(app, "No program of this desktop opens \"" + ui::ControlPictures(name) + "\"" + (type.empty() ? "" : " (" + std::string(type) + ")"));
}

void OpenWithChooser(App& app, const std::string& hostPath) {
    const std::string type = platform::MimeTypeOf(hostPath);
    const std::vector<platform::DesktopApplication> apps = platform::ApplicationsFor(type);
    const std::string name = hostPath.substr(hostPath.find_last_of('/') + 1);
    if (apps.empty() || app.Windows == nullptr) {
        TellNoProgramOpens(app, hostPath, type);
        return;
    }
    FormOpenWith chooser(*app.Windows, name, apps);
    ShowFormAt(app, chooser, 1, kPlaceOnMainWindow);
    // Chosen keeps its initial -1 if neither handler ran, and nothing is started then.
    if (chooser.Chosen < 0 || static_cast<size_t>(chooser.Chosen) >= apps.size()) return;
    platform::StartRequest request{platform::ApplicationCommand(apps[static_cast<size_t>(chooser.Chosen)], hostPath),
                                   {}, true};
    if (!platform::StartProcess(request)) MessageBox(app, app.Language.Text(kTextOpenWithCannotStart));
}

}  // namespace zarvik
