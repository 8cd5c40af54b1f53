#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "shared/companion/companion.h"

namespace zarvik::companion {
namespace {

std::string Hex(const std::vector<uint8_t>& bytes) {
    static const char* const kDigits = "0123456789abcdef";
    std::string hex;
    for (const uint8_t b : bytes) {
        hex += kDigits[b >> 4];
        hex += kDigits[b & 15];
    }
    return hex;
}

// Encoded files are the user's data: the transformation of a block must stay the one the
// README gives. The expected bytes were made with the openssl tool ("openssl enc
// -aes-256-ctr -nosalt -K <SHA-256 of the key> -iv 0"), not with this code.
TEST(DeNCode, GivesTheFrozenBytes) {
    struct Case {
        std::string key;
        std::vector<uint8_t> input;
        std::string expected;
    };
    std::vector<uint8_t> counting(64);
    for (size_t i = 0; i < counting.size(); ++i) counting[i] = static_cast<uint8_t>(i);
    const std::string hello = "Hello, world!";
    const Case cases[] = {
        {"Zarvik", counting,
         "7abb068c08e7a83888af715246791e246728dc6f22396c82d479f01f92cf7e093e4648645340af0ad4b0816711106ae5e19a646264dd486"
         "10e9694eedfd0eb40"},
        {" ", std::vector<uint8_t>(hello.begin(), hello.end()), "44c651dec2a773dbfb1e50aec8"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = c.input;
        ASSERT_TRUE(DeNCode(bytes, c.key));
        EXPECT_EQ(Hex(bytes), c.expected) << c.key;
        // The same call again gives the bytes back.
        ASSERT_TRUE(DeNCode(bytes, c.key));
        EXPECT_EQ(bytes, c.input) << c.key;
    }
}

// The result depends on the key and on the bytes alone: a shorter call transforms the same
// leading bytes the same way, and another key gives other bytes.
TEST(DeNCode, DependsOnKeyAndBytesOnly) {
    std::vector<uint8_t> whole(100, 0x41);
    std::vector<uint8_t> part(10, 0x41);
    ASSERT_TRUE(DeNCode(whole, "key"));
    ASSERT_TRUE(DeNCode(part, "key"));
    EXPECT_TRUE(std::equal(part.begin(), part.end(), whole.begin()));
    std::vector<uint8_t> other(10, 0x41);
    ASSERT_TRUE(DeNCode(other, "key2"));
    EXPECT_NE(other, part);
    std::vector<uint8_t> none;
    EXPECT_TRUE(DeNCode(none, "key"));
}

}  // namespace
}  // namespace zarvik::companion
