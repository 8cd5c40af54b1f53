/*
 * Fills the table of libcrypto functions by symbol name and keeps one shared instance for the
 * system's library.
 */
#include "platform/crypto_library.h"

namespace zarvik::platform {

namespace {

void FindCryptoFunctions(DynamicLibrary& library, CryptoFunctions& functions) {
// Member and symbol name come from one token, so they cannot differ.
#define ZARVIK_CRYPTO_FIND(name) library.Find(functions.name, #name);
    ZARVIK_CRYPTO_FUNCTIONS(ZARVIK_CRYPTO_FIND)
#undef ZARVIK_CRYPTO_FIND
}

}  // namespace

CryptoLibrary::CryptoLibrary(const char* fileName) : LibraryTable(fileName, "libcrypto", FindCryptoFunctions) {}

const CryptoLibrary& SystemCryptoLibrary() {
    static const CryptoLibrary library("libcrypto.so.3");
    return library;
}

}  // namespace zarvik::platform
