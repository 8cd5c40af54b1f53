/*
 * Turns a form into a small fixed dialog sized from its wanted inside, placed at the top left.
 */
#include "ui/dialog_look.h"

#include "ui/window_system.h"

namespace zarvik::ui {

void SetFixedDialogLook(Form& form, double insideWidth, double insideHeight) {
    form.SetBorderStyle(BorderStyle::FixedSingle);
    form.SetControlBox(false);
    form.SetMinButton(false);
    form.SetMaxButton(false);
    form.SetShowInTaskbar(false);
    WindowSystem& ws = form.System();
    const FrameMetrics frame = ws.FrameOf(form);
    // Frame metrics are pixels: 3 + 3 at 15 twips per pixel add 90 twips.
    form.Move(0, 0, insideWidth + (frame.Left + frame.Right) * ws.TwipsPerPixelX(),
              insideHeight + (frame.Top + frame.Bottom) * ws.TwipsPerPixelY());
}

}  // namespace zarvik::ui
