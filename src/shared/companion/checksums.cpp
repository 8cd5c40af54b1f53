/*
 * Computes the CRC-32 and the MD5 of whole files, both streamed through one block reader, so no
 * file is held in memory complete. Given a path, the file is opened for that call alone; an open
 * file is read from its current position to its end. A failure on the way gives an empty optional,
 * not the digest of the part read so far.
 */
#include <zlib.h>

#include <memory>

#include "platform/crypto_library.h"
#include "platform/filesystem.h"
#include "platform/io_buffer.h"
#include "shared/companion/companion.h"

namespace zarvik::companion {

namespace {

constexpr size_t kBlock = 1 << 20;

// Feeds the open file from its position to its end to `consume` in large blocks; false when
// it cannot be read.
template <class Consume>
bool ReadInBlocks(platform::File& f, Consume consume) {
    const platform::IoBuffer buffer = platform::ReadRoom(f.Size(), kBlock);
    for (;;) {
        const int64_t n = f.Read(buffer.Data(), buffer.Size());
        if (n < 0) return false;
        if (n == 0) return true;
        // A consumer that gives false stops the reading, and the caller sees the same false as for
        // a read error.
        if (!consume(buffer.Data(), static_cast<size_t>(n))) return false;
    }
}

// The same for the file at the path.
template <class Consume>
bool ReadInBlocks(std::string_view windowsPath, Consume consume) {
    platform::File f;
    return f.Open(windowsPath, platform::File::Mode::Read) && ReadInBlocks(f, consume);
}

}  // namespace

std::optional<uint32_t> CalcCRC32(std::string_view windowsPath) {
    platform::File f;
    if (!f.Open(windowsPath, platform::File::Mode::Read)) return std::nullopt;
    return CalcCRC32(f);
}

std::optional<uint32_t> CalcCRC32(platform::File& file) {
    // This start value is 0, so an empty file gives the CRC 0, which differs from the empty
    // optional of a failed read.
    uLong crc = crc32(0L, Z_NULL, 0);
    const bool ok = ReadInBlocks(file, [&](const unsigned char* data, size_t size) {
        crc = crc32(crc, data, static_cast<uInt>(size));
        return true;
    });
    if (!ok) return std::nullopt;
    return static_cast<uint32_t>(crc);
}

std::optional<std::string> MD5(std::string_view windowsPath) {
    const platform::CryptoLibrary& library = platform::SystemCryptoLibrary();
    if (!library.Loaded()) return std::nullopt;
    const platform::CryptoFunctions& c = library.Functions();
    std::unique_ptr<EVP_MD_CTX, decltype(c.EVP_MD_CTX_free)> ctx(c.EVP_MD_CTX_new(), c.EVP_MD_CTX_free);
    // A loaded library may still refuse MD5, for example under a FIPS policy.
    if (!ctx || c.EVP_DigestInit_ex(ctx.get(), c.EVP_md5(), nullptr) != 1) return std::nullopt;
    const bool ok = ReadInBlocks(windowsPath, [&](const unsigned char* data, size_t size) {
        return c.EVP_DigestUpdate(ctx.get(), data, size) == 1;
    });
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!ok || c.EVP_DigestFinal_ex(ctx.get(), digest, &length) != 1) return std::nullopt;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    // The high half of each byte comes first, so 0x0A becomes "0a" and the 16 bytes give 32
    // lower-case digits.
    for (unsigned int i = 0; i < length; ++i) {
        text.push_back(kHex[digest[i] >> 4]);
        text.push_back(kHex[digest[i] & 15]);
    }
    return text;
}

}  // namespace zarvik::companion
