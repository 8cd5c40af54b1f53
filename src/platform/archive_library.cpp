/*
 * Binds libarchive's functions by name at run time and shares one read-only table of them.
 */
#include "platform/archive_library.h"

namespace zarvik::platform {

namespace {

void FindArchiveFunctions(DynamicLibrary& library, ArchiveFunctions& functions) {
// The one macro argument names both the table member and the symbol text, so the two cannot
// differ.
#define ZARVIK_ARCHIVE_FIND(name) library.Find(functions.name, #name);
    ZARVIK_ARCHIVE_FUNCTIONS(ZARVIK_ARCHIVE_FIND)
#undef ZARVIK_ARCHIVE_FIND
}

}  // namespace

ArchiveLibrary::ArchiveLibrary(const char* fileName) : LibraryTable(fileName, "libarchive", FindArchiveFunctions) {}

const ArchiveLibrary& SystemArchiveLibrary() {
    static const ArchiveLibrary library("libarchive.so.13");
    return library;
}

}  // namespace zarvik::platform
