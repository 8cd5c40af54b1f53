#pragma once
// The archive library (libarchive), loaded when an archive is first read: most runs of the
// program never open one, and loading it with what it brings (XML, ICU, crypto and a row of
// compressors) took half the time of a short run's start. Its headers give the types only;
// every call goes through the table below.
#include <archive.h>
#include <archive_entry.h>

#include <string>

#include "platform/dynamic_library.h"

namespace zarvik::platform {

// Every function of the library the program calls.
#define ZARVIK_ARCHIVE_FUNCTIONS(X)                                                                       \
    X(archive_read_new) X(archive_read_free) X(archive_read_open_filename) X(archive_read_next_header)  \
    X(archive_read_open_filenames)                                                                      \
    X(archive_read_data_block) X(archive_error_string) X(archive_read_support_filter_all)               \
    X(archive_read_support_format_7zip) X(archive_read_support_format_cab)                              \
    X(archive_read_support_format_lha) X(archive_read_support_format_rar)                               \
    X(archive_read_support_format_rar5) X(archive_read_support_format_tar)                              \
    X(archive_read_support_format_zip) X(archive_entry_filetype) X(archive_entry_hardlink)              \
    X(archive_entry_mtime) X(archive_entry_mtime_is_set) X(archive_entry_pathname)                      \
    X(archive_entry_pathname_utf8) X(archive_entry_perm) X(archive_entry_size)                          \
    X(archive_entry_size_is_set) X(archive_entry_symlink)

struct ArchiveFunctions {
#define ZARVIK_ARCHIVE_POINTER(name) decltype(&::name) name = nullptr;
    ZARVIK_ARCHIVE_FUNCTIONS(ZARVIK_ARCHIVE_POINTER)
#undef ZARVIK_ARCHIVE_POINTER
};

class ArchiveLibrary : public LibraryTable<ArchiveFunctions> {
public:
    // Loads the library of that file name and finds each function in it; a library that is
    // missing or lacks one is not loaded, and Error() says why.
    explicit ArchiveLibrary(const char* fileName);
};

// The system's libarchive, loaded on the first call (from any thread) and kept for the run:
// the dynamic loader's state is the process's, whichever App asks.
const ArchiveLibrary& SystemArchiveLibrary();

}  // namespace zarvik::platform
