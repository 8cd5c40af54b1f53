#pragma once
// The members a 7z's header names, read by the program itself. 7-Zip's listing prints a newline
// of a name as "_", so where a listed name holds one the names the archive stores are needed;
// reading them through the archive library means loading it and a bounded child of its own
// (some 13 ms against a listing of 15), where the header of every 7z that 7-Zip and the common
// writers make is read here in well under a millisecond. This reader takes only the shapes it
// knows (a header stored as it is or packed by LZMA, LZMA2 or none) within bounds of its own;
// anything else it leaves to the library's bounded read, which stays the answer there.
#include <optional>
#include <string>
#include <vector>

namespace zarvik {

class ByteSource;

// One member as the header names it, in the header's order.
struct SevenZipHeaderMember {
    std::string Name;  // UTF-8, as stored
    bool Folder = false;
    // A member the header gives no data of, whose name the archive library reads with a "/"
    // added to it where it is a folder.
    bool NoData = false;
};

// The members of the 7z in `file`, or nullopt where this reader does not take it: no 7z at its
// start, a header past the bounds, a coder or a property it does not read, a check that fails,
// a name that is no UTF-16. Nothing it reads sizes an allocation beyond the header's own bytes
// (at most 16 MiB, packed or not).
std::optional<std::vector<SevenZipHeaderMember>> ReadSevenZipHeader(ByteSource& file);

}  // namespace zarvik
