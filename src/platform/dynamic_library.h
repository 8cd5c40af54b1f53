#pragma once
// A system library opened when the program first needs it rather than at start: each one
// linked the usual way is mapped and relocated before main() runs, in every run, whether the
// run calls it or not. The tables of the libraries built on this (archive_library.h,
// crypto_library.h) name every function the program calls.
#include <dlfcn.h>

#include <string>

namespace zarvik::platform {

class DynamicLibrary {
public:
    // Opens the library of that file name; `label` begins what the user is told when it
    // cannot be used ("libarchive could not be loaded: ...").
    DynamicLibrary(const char* fileName, const char* label);
    ~DynamicLibrary();
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    bool Loaded() const { return handle_ != nullptr; }
    const std::string& Error() const { return error_; }

    // Points `slot` at the library's function of that name. A library that lacks one is
    // closed (calling through half a table would crash) and its error names the first
    // function missing; later finds then leave their slots empty.
    template <class Function>
    void Find(Function& slot, const char* name) {
        slot = reinterpret_cast<Function>(Symbol(name));
    }

private:
    void* Symbol(const char* name);

    void* handle_ = nullptr;
    std::string fileName_;
    std::string label_;
    std::string error_;
};

// A library and its table of functions (a struct of pointers named as the library names
// them, filled by `find`); the table is empty unless every function was found.
template <class Table>
class LibraryTable {
public:
    LibraryTable(const char* fileName, const char* label, void (*find)(DynamicLibrary&, Table&))
        : library_(fileName, label) {
        find(library_, functions_);
        if (!library_.Loaded()) functions_ = {};
    }

    bool Loaded() const { return library_.Loaded(); }
    // What the user is told about a call that cannot be made for want of the library.
    const std::string& Error() const { return library_.Error(); }
    // Only while Loaded().
    const Table& Functions() const { return functions_; }

private:
    DynamicLibrary library_;
    Table functions_;
};

}  // namespace zarvik::platform
