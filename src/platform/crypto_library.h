#pragma once
// OpenSSL's libcrypto, loaded when a digest or the file encoding is first asked for: linked
// the usual way it was the largest library mapped and relocated at every start, and only the
// MD5 column and the encoding call it. Its headers give the types only; every call goes
// through the table below.
#include <openssl/evp.h>

#include <string>

#include "platform/dynamic_library.h"

namespace zarvik::platform {

// Every function of the library the program calls.
#define ZARVIK_CRYPTO_FUNCTIONS(X)                                                                   \
    X(EVP_MD_CTX_new) X(EVP_MD_CTX_free) X(EVP_DigestInit_ex) X(EVP_DigestUpdate)                  \
    X(EVP_DigestFinal_ex) X(EVP_Digest) X(EVP_md5) X(EVP_sha256) X(EVP_CIPHER_CTX_new)            \
    X(EVP_CIPHER_CTX_free) X(EVP_EncryptInit_ex) X(EVP_EncryptUpdate) X(EVP_aes_256_ctr)

struct CryptoFunctions {
#define ZARVIK_CRYPTO_POINTER(name) decltype(&::name) name = nullptr;
    ZARVIK_CRYPTO_FUNCTIONS(ZARVIK_CRYPTO_POINTER)
#undef ZARVIK_CRYPTO_POINTER
};

class CryptoLibrary : public LibraryTable<CryptoFunctions> {
public:
    // Loads the library of that file name and finds each function in it; a library that is
    // missing or lacks one is not loaded, and Error() says why.
    explicit CryptoLibrary(const char* fileName);
};

// The system's libcrypto, loaded on the first call (from any thread) and kept for the run.
const CryptoLibrary& SystemCryptoLibrary();

}  // namespace zarvik::platform
