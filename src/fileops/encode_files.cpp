#include "fileops/encode_files.h"

#include <string>
#include <utility>

#include "app/app.h"
#include "fileops/start_operation.h"
#include "shared/window_services.h"
#include "ui/types.h"

namespace zarvik {

namespace {

constexpr int kTextEncodeWithKey = 472;

// One "*" for every character of the key, so that its length shows and nothing else.
std::string Masked(std::string_view key) {
    std::string stars;
    for (const char c : key) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) stars += '*';
    }
    return stars;
}

}  // namespace

void InternalDeEnCode(App& app) {
    // The setting stays as it is: an argument's key holds for this run only.
    std::string key = IsSet(app.CommandHasArgument) && !app.CommandArgument.empty() ? app.CommandArgument
                                                                                     : app.Opt.DeEncodeKey;
    if (key.empty()) key = " ";
    const int answer = MessageBox(app, app.Language.Text(kTextEncodeWithKey) + "\r" + Masked(key),
                                  ui::mb::OKCancel | ui::mb::Critical);
    if (answer != ui::mb::OK) return;
    StartFileOperation(app, {.Name = "Encode", .EncodeKey = std::move(key)});
}

}  // namespace zarvik
