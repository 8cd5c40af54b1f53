/*
 * Puts the question to the file system layer, not to a comparison of path strings; the message box
 * appears only for a refused destination.
 */
#include "shared/into_itself.h"

#include "app/app.h"
#include "platform/filesystem.h"
#include "shared/window_services.h"
#include "ui/types.h"

namespace zarvik {

bool RefuseIntoItself(App& app, std::string_view folder, std::string_view destination) {
    if (!platform::IsWithin(folder, destination) || platform::SameFile(folder, destination)) return false;
    MessageBox(app, kTextIntoItself, ui::mb::OK | ui::mb::Critical, app.Language.Text(8));
    return true;
}

}  // namespace zarvik
