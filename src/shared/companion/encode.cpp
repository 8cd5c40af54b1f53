/*
 * Encodes or decodes a buffer in place through the platform's crypto library. The key text is
 * hashed first, and the digest then keys the cipher. Each check before the cipher runs returns
 * false with the bytes unchanged.
 */
#include <array>
#include <climits>
#include <memory>

#include "platform/crypto_library.h"
#include "shared/companion/companion.h"

namespace zarvik::companion {

bool DeNCode(std::span<uint8_t> bytes, std::string_view key) {
    if (bytes.empty()) return true;
    // The cipher call takes its length as an int, so a larger size would not survive the cast
    // below.
    if (bytes.size() > static_cast<size_t>(INT_MAX)) return false;
    const platform::CryptoLibrary& library = platform::SystemCryptoLibrary();
    if (!library.Loaded()) return false;
    const platform::CryptoFunctions& c = library.Functions();
    std::array<unsigned char, 32> digest{};
    unsigned int digestLength = 0;
    // A SHA-256 digest is 32 bytes, exactly the AES-256 key length, so a key text of any length
    // fits.
    if (c.EVP_Digest(key.data(), key.size(), digest.data(), &digestLength, c.EVP_sha256(), nullptr) != 1 ||
        digestLength != digest.size()) {
        return false;
    }
    const std::array<unsigned char, 16> counter{};
    const std::unique_ptr<EVP_CIPHER_CTX, decltype(c.EVP_CIPHER_CTX_free)> context(c.EVP_CIPHER_CTX_new(),
                                                                                c.EVP_CIPHER_CTX_free);
    if (context == nullptr ||
        c.EVP_EncryptInit_ex(context.get(), c.EVP_aes_256_ctr(), nullptr, digest.data(), counter.data()) != 1) {
        return false;
    }
    // Counter mode XORs the key stream over the bytes: it can work in place and needs no
    // final block.
    int written = 0;
    return c.EVP_EncryptUpdate(context.get(), bytes.data(), &written, bytes.data(), static_cast<int>(bytes.size())) == 1 &&
           written == static_cast<int>(bytes.size());
}

}  // namespace zarvik::companion
