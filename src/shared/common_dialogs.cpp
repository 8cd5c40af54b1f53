/*
 * Hands the caller's values to the window system's dialogs and writes a choice back through the
 * reference parameters. Without a window system each function answers as if the user had
 * cancelled.
 */
#include "shared/common_dialogs.h"

#include <cmath>

#include "app/app.h"
#include "shared/flag.h"
#include "ui/window_system.h"

namespace zarvik {

int16_t ShowColorDialog(App& app, ui::Form* owner, int32_t& colour) {
    if (app.Windows == nullptr) return kFalse;
    const auto chosen = app.Windows->ColorDialog(owner, static_cast<ui::Color>(colour));
    if (!chosen) return kFalse;
    colour = static_cast<int32_t>(*chosen);
    return kTrue;
}

int16_t ShowFontDialog(App& app, ui::Form* owner, std::string& name, int16_t& size, int32_t /*flags*/,
                       int16_t& italic, int16_t& bold) {
    if (app.Windows == nullptr) return kFalse;
    // The size travels as a height in whole pixels of the screen, as the dialog's record has it.
    const double dpi = 1440.0 / app.Windows->TwipsPerPixelY();
    // At 96 dpi, 10 points are 13.33 pixels, rounded to a height of -13; the dialog therefore
    // opens on 9.75 points.
    const double height = -std::round(size * dpi / 72.0);
    ui::Font initial;
    initial.Name = name;
    initial.Size = std::abs(height) * 72.0 / dpi;
    initial.Bold = bold != 0;
    initial.Italic = italic != 0;
    const auto chosen = app.Windows->FontDialog(owner, initial);
    if (!chosen) return kFalse;
    const double chosenHeight = -std::round(chosen->Size * dpi / 72.0);
    // The way back for that font: 9.75 points are 13 pixels, again 9.75 points, rounded to 10, so
    // accepting the preselected font keeps its size.
    size = static_cast<int16_t>(std::round(std::abs(72.0 / dpi * chosenHeight)));
    name = chosen->Name;
    italic = chosen->Italic ? kTrue : kFalse;
    bold = chosen->Bold ? kTrue : kFalse;
    return kTrue;
}

std::string ShowFileDialog(App& app, ui::Form* owner, std::string_view title, std::string_view initialDir,
                           std::string_view defaultName, std::string_view filter, std::string_view defaultExt,
                           int32_t& flags, int16_t& save) {
    if (app.Windows == nullptr) return {};
    ui::FileDialogRequest r;
    r.Title = title;
    r.InitialDir = initialDir;
    r.FileName = defaultName;
    r.Filter = filter;
    r.DefaultExt = defaultExt;
    r.Flags = flags;
    r.Save = save != 0;
    // An empty result stands for a cancelled dialog and for a missing window system alike, so
    // callers can't tell them apart.
    return app.Windows->FileDialog(owner, r).value_or(std::string());
}

}  // namespace zarvik
