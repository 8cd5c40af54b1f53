#include "platform/archive_library.h"

#include <gtest/gtest.h>

namespace zarvik::platform {
namespace {

// A library that is not there, or one that lacks a function, leaves no table to call through
// and says what the user is told.
TEST(ArchiveLibraryTest, AnUnusableLibraryIsNotLoadedAndSaysWhy) {
    struct Case {
        const char* FileName;
        const char* Named;  // in the message
    };
    for (const Case& c : {Case{"libarchive-not-there.so.99", "libarchive-not-there.so.99"},
                          Case{"libz.so.1", "has no archive_read_new"}}) {
        const ArchiveLibrary library(c.FileName);
        EXPECT_FALSE(library.Loaded()) << c.FileName;
        EXPECT_TRUE(library.Error().starts_with("libarchive could not be loaded")) << library.Error();
        EXPECT_NE(library.Error().find(c.Named), std::string::npos) << library.Error();
        EXPECT_EQ(library.Functions().archive_read_new, nullptr) << c.FileName;
    }
}

TEST(ArchiveLibraryTest, TheSystemLibraryReadsThroughItsTable) {
    const ArchiveLibrary& library = SystemArchiveLibrary();
    ASSERT_TRUE(library.Loaded()) << library.Error();
    EXPECT_EQ(&library, &SystemArchiveLibrary());
    const ArchiveFunctions& la = library.Functions();
    struct archive* a = la.archive_read_new();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(la.archive_read_support_format_zip(a), ARCHIVE_OK);
    // An archive that is not there fails to open with the library's own reason.
    EXPECT_NE(la.archive_read_open_filename(a, "/nonexistent/x.zip", 4096), ARCHIVE_OK);
    EXPECT_NE(la.archive_error_string(a), nullptr);
    la.archive_read_free(a);
}

}  // namespace
}  // namespace zarvik::platform
