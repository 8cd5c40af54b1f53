#pragma once
// The change events of the listings. The directory windows own the listing state: the
// functions that change it (listing_access.h and the reads, sorts, filters, buffer ring,
// trees and size counts built on them) raise one event per side and kind of change. A view
// subscribes and decides itself what to draw and when: the main window notes the changes and
// draws each side once per pass of the event loop. Nothing below the main window tells it to
// redraw.
#include <cstdint>
#include <optional>

#include "shared/event.h"

namespace zarvik {

// What changed in a side's listing.
enum class ListingChange : uint8_t {
    Rows,       // the entries, their lines or sizes, or how many there are
    Selection,  // which entries are selected
    Counts,     // the selection's count and bytes were counted anew: the status line shows them
    TopLine,    // the entry in the first row
    Path,       // the side's place (`CurrentPath`) or the place its path box shows (`PathShown`)
};

struct ListingChanged {
    int Side = 0;
    ListingChange Kind = ListingChange::Rows;
    // The entry the side is to be shown from, when the change asks for one (a new listing
    // starts at its top, a size count shows the row being counted); else the side's top line.
    std::optional<int32_t> Top;
};

// The event every listing change is raised on, held in the listing state.
using ListingEvents = Event<ListingChanged>;

}  // namespace zarvik
