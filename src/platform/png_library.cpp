/*
 * Hands LibraryTable the routine that looks up each listed libpng function, and holds the one
 * shared instance.
 */
#include "platform/png_library.h"

namespace zarvik::platform {

namespace {

void FindPngFunctions(DynamicLibrary& library, PngFunctions& functions) {
// One token gives both the field and the symbol string, so the two cannot drift apart.
#define ZARVIK_PNG_FIND(name) library.Find(functions.name, #name);
    ZARVIK_PNG_FUNCTIONS(ZARVIK_PNG_FIND)
#undef ZARVIK_PNG_FIND
}

}  // namespace

PngLibrary::PngLibrary(const char* fileName) : LibraryTable(fileName, "libpng", FindPngFunctions) {}

const PngLibrary& SystemPngLibrary() {
    static const PngLibrary library("libpng16.so.16");
    return library;
}

}  // namespace zarvik::platform
