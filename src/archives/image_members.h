#pragma once
// The members of a disc image as a work list: the selected rows of the active side's image
// listing and everything below its selected folders, each with its data offset inside the
// image as its source, so that the operations read the image itself.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fileops/fileops_state.h"

namespace zarvik {

struct App;

// The work list of the selection against the destination directory; with `checkSpace` the
// destination drive is asked for room. Selected folders get the bytes below them as their
// row's size. Nothing when the user stopped the collection or, for want of room, the command.
std::optional<std::vector<CopyListEntry>> CollectImageSelection(App& app, const std::string& destination,
                                                                bool checkSpace);

// Appends the contents of the image folder at `offset` below `directory`, recursively; the
// side's listing is the one shown before when it returns. The bytes of the files found.
double CollectImageFolder(App& app, int64_t offset, const std::string& directory,
                          std::vector<CopyListEntry>& list);

}  // namespace zarvik
