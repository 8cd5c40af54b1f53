#pragma once
// What a write into an archive or image in place (a name written over, a file copied onto a
// member, a member cleared) left, read back through the listing's own reader: the side then
// shows what the file holds, and a member that does not read back as written is named.
#include <cstdint>
#include <string>
#include <vector>

#include "archives/archives_state.h"

namespace zarvik {

struct App;

// A member as the write should have left it.
struct WrittenMember {
    std::string Name;                        // as the listing should show it now
    int64_t NamePosition = kNoNamePosition;  // a renamed member is found where its name was written,
    double Offset = -1;                      // any other by its name and data offset
    double Size = -1;                        // the length it should list with; -1 any
    bool BytesDiffer = false;                // its bytes read back from the file other than written
};

// Reads the side's listing again through its reader (an image's shown folder) and shows it;
// then one message names every member that does not read back as written.
void ReadBackWrittenMembers(App& app, int side, const std::vector<WrittenMember>& written);

}  // namespace zarvik
