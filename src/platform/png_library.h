#pragma once
// libpng, loaded when an icon held as PNG is first decoded: linked the usual way it was mapped
// and relocated at every start for a picture most runs never read. Its header gives the types
// only; every call goes through the table below.
#include <png.h>

#include "platform/dynamic_library.h"

namespace zarvik::platform {

// Every function of the library the program calls.
#define ZARVIK_PNG_FUNCTIONS(X) X(png_image_begin_read_from_memory) X(png_image_finish_read) X(png_image_free)

struct PngFunctions {
#define ZARVIK_PNG_POINTER(name) decltype(&::name) name = nullptr;
    ZARVIK_PNG_FUNCTIONS(ZARVIK_PNG_POINTER)
#undef ZARVIK_PNG_POINTER
};

class PngLibrary : public LibraryTable<PngFunctions> {
public:
    // Loads the library of that file name and finds each function in it; a library that is
    // missing or lacks one is not loaded, and Error() says why.
    explicit PngLibrary(const char* fileName);
};

// The system's libpng, loaded on the first call (from any thread) and kept for the run.
const PngLibrary& SystemPngLibrary();

}  // namespace zarvik::platform
