/*
 * Checks that the crypto and PNG libraries are loaded at run time rather than at program start.
 * The first call of an accessor such as SystemCryptoLibrary() loads the library, and its functions
 * are then called through a table of pointers. A failed load leaves Loaded() false and the reason
 * in Error().
 */
#include "platform/crypto_library.h"
#include "platform/png_library.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

namespace zarvik::platform {
namespace {

bool InProcess(const char* fileName) {
    // RTLD_NOLOAD gives a handle only when the library is already in the process. That handle
    // counts as a reference, so it is closed again.
    void* handle = dlopen(fileName, RTLD_LAZY | RTLD_NOLOAD);
    if (handle != nullptr) dlclose(handle);
    return handle != nullptr;
}

// The program starts without these: the first call that needs one loads it.
TEST(DynamicLibraryTest, LoadedOnTheFirstCallOnly) {
    struct Case {
        const char* FileName;
        bool (*Load)();
    };
    for (const Case& c : {Case{"libcrypto.so.3", [] { return SystemCryptoLibrary().Loaded(); }},
                          Case{"libpng16.so.16", [] { return SystemPngLibrary().Loaded(); }}}) {
        // Holds only while nothing earlier in this process has loaded the library, so the order of
        // tests matters.
        EXPECT_FALSE(InProcess(c.FileName)) << c.FileName;
        EXPECT_TRUE(c.Load()) << c.FileName;
        EXPECT_TRUE(InProcess(c.FileName)) << c.FileName;
    }
}

TEST(DynamicLibraryTest, TheSystemCryptoLibraryDigestsThroughItsTable) {
    const CryptoLibrary& library = SystemCryptoLibrary();
    ASSERT_TRUE(library.Loaded()) << library.Error();
    EXPECT_EQ(&library, &SystemCryptoLibrary());
    const CryptoFunctions& c = library.Functions();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    ASSERT_EQ(c.EVP_Digest("abc", 3, digest, &length, c.EVP_md5(), nullptr), 1);
    std::string hex;
    // Each byte gives two digits, high half first: 0x90 becomes "90".
    for (unsigned int i = 0; i < length; ++i) hex += "0123456789abcdef"[digest[i] >> 4], hex += "0123456789abcdef"[digest[i] & 15];
    EXPECT_EQ(hex, "900150983cd24fb0d6963f7d28e17f72");
}

// A library that is not there, or one that lacks a function, leaves no table to call through
// and says why.
TEST(DynamicLibraryTest, AnUnusableCryptoLibraryIsNotLoadedAndSaysWhy) {
    struct Case {
        const char* FileName;
        const char* Named;  // in the message
    };
    // The second case is a real library of another kind: it can be opened, but the search for a
    // function fails.
    for (const Case& c : {Case{"libcrypto-not-there.so.9", "libcrypto-not-there.so.9"},
                          Case{"libz.so.1", "has no EVP_MD_CTX_new"}}) {
        const CryptoLibrary library(c.FileName);
        EXPECT_FALSE(library.Loaded()) << c.FileName;
        EXPECT_TRUE(library.Error().starts_with("libcrypto could not be loaded")) << library.Error();
        EXPECT_NE(library.Error().find(c.Named), std::string::npos) << library.Error();
        EXPECT_EQ(library.Functions().EVP_md5, nullptr) << c.FileName;
    }
}

}  // namespace
}  // namespace zarvik::platform
