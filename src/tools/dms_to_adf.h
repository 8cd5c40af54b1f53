#pragma once
// "*!ConvertDMS2ADF": Amiga disk archives in the DMS format whose tracks are stored without
// compression, written out as plain ADF disk images in the other window.
namespace zarvik {

struct App;

// Every selected file that begins with "DMS!" becomes <name>.ADF in the other window, made of
// the data of tracks 0, 1, 2 ... as stored. Problems are lines of the output list; a file
// with a problem stays selected.
void ConvertDMS2ADF(App& app);

}  // namespace zarvik
