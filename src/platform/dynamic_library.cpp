#include "platform/dynamic_library.h"

namespace zarvik::platform {

DynamicLibrary::DynamicLibrary(const char* fileName, const char* label) : fileName_(fileName), label_(label) {
    // Local: the library's names stay out of the way of whatever is loaded later.
    handle_ = dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char* why = dlerror();
        error_ = label_ + " could not be loaded: " + (why != nullptr ? why : fileName);
    }
}

DynamicLibrary::~DynamicLibrary() {
    if (handle_ != nullptr) dlclose(handle_);
}

void* DynamicLibrary::Symbol(const char* name) {
    if (handle_ == nullptr) return nullptr;
    void* found = dlsym(handle_, name);
    if (found == nullptr) {
        // An older or cut-down build.
        error_ = label_ + " could not be loaded: " + fileName_ + " has no " + name;
        dlclose(handle_);
        handle_ = nullptr;
    }
    return found;
}

}  // namespace zarvik::platform
