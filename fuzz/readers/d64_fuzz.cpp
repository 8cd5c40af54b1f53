// libFuzzer target for the 1541 disk image reader: the input is laid on a disk from the
// directory track on (and on from track 1 after the last track), so that short inputs reach
// the directory and the blocks its programs name.
#include <algorithm>
#include <string>

#include "archives/readers/d64.h"
#include "reader_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string disk(size > 174848 ? 196608 : 174848, '\0');
    const size_t directory = static_cast<size_t>(zarvik::D64SectorOffset(18, 0));
    for (size_t i = 0; i < std::min(size, disk.size()); ++i) disk[(directory + i) % disk.size()] = static_cast<char>(data[i]);
    return FuzzArchiveReader(reinterpret_cast<const uint8_t*>(disk.data()), disk.size(), zarvik::ListD64);
}
