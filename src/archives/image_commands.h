#pragma once
// The commands that change or convert disc images: a file of the active side written over
// the member of the same name in the image the other side shows, the selected members of an
// image cleared, and the image conversions between plain ISO, FCD and NRG files.
#include <string_view>

namespace zarvik {

struct App;

// "*!!CopyToISO".
void CopyToISOCommand(App& app);
// "*!FCD2ISO" (".iso") and "*!ISO2FCD" (".fcd"): the first selected file converted into a
// new file of the other side, whose name the user types.
void ConvertISOFCDCommand(App& app, std::string_view extension);
// "*!ConvertNeroNRG2ISO" (".iso") and "*!ConvertISO2NeroNRG" (".nrg").
void ConvertISONRGCommand(App& app, std::string_view extension);
// "*!NullifyFilesInISO" on an ISO or FCD listing.
void InternalNullifyFilesInISO(App& app);

}  // namespace zarvik
