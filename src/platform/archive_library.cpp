#include "platform/archive_library.h"

#include <dlfcn.h>

namespace zarvik::platform {

ArchiveLibrary::ArchiveLibrary(const char* fileName) {
    // Local: the library's names stay out of the way of whatever is loaded later.
    void* handle = dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = dlerror();
        error_ = std::string("libarchive could not be loaded: ") + (why != nullptr ? why : fileName);
        return;
    }
    std::string missing;
#define ZARVIK_ARCHIVE_FIND(name)                                                          \
    functions_.name = reinterpret_cast<decltype(functions_.name)>(dlsym(handle, #name)); \
    if (functions_.name == nullptr && missing.empty()) missing = #name;
    ZARVIK_ARCHIVE_FUNCTIONS(ZARVIK_ARCHIVE_FIND)
#undef ZARVIK_ARCHIVE_FIND
    if (!missing.empty()) {
        // An older or cut-down build: reading through half a table would crash.
        error_ = std::string("libarchive could not be loaded: ") + fileName + " has no " + missing;
        functions_ = {};
        dlclose(handle);
        return;
    }
    handle_ = handle;
}

ArchiveLibrary::~ArchiveLibrary() {
    if (handle_ != nullptr) dlclose(handle_);
}

const ArchiveLibrary& SystemArchiveLibrary() {
    static const ArchiveLibrary library("libarchive.so.13");
    return library;
}

}  // namespace zarvik::platform
