// libFuzzer target for the Xbox image reader: the input follows the signature at sector 32,
// so that it begins with the root table's sector and size and holds the tables after them.
#include <string>

#include "archives/readers/xbox.h"
#include "reader_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string image(32 * 2048, '\0');
    image += "MICROSOFT*XBOX*MEDIA";
    image.append(reinterpret_cast<const char*>(data), size);
    return FuzzArchiveReader(reinterpret_cast<const uint8_t*>(image.data()), image.size(),
                             [](zarvik::ByteSource& src, const zarvik::MemberSink& sink) {
                                 if (const auto root = zarvik::ProbeXboxImage(src))
                                     zarvik::ListXboxTables(src, *root, sink);
                             });
}
