/*
 * Checks how a path is split into its network server and share, and how a path too wide for its
 * space is shortened. The splitting cases run from one table. The shortening tests pass Width as
 * the measuring function, so every expected result can be worked out from its character count.
 */
#include "shared/network.h"

#include <gtest/gtest.h>

namespace zarvik {
namespace {

TEST(NetworkPaths, TakenApart) {
    struct Case {
        const char* path;
        int16_t unc;
        const char* server;
        const char* share;
    };
    const Case cases[] = {
        {"\\\\srv\\share\\dir", -1, "srv", "\\\\srv\\share"},
        {"\\\\srv\\share", -1, "srv", "\\\\srv\\share"},
        {"\\\\srv", -1, "srv", "\\\\srv"},
        {"\\\\srv\\", -1, "srv", "\\\\srv\\"},
        {"\\\\", 0, "", "\\\\"},
        {"C:\\dir", 0, "Local", "Local"},
        {"", 0, "Local", "Local"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsUncPath(c.path), c.unc) << c.path;
        EXPECT_EQ(NetworkServer(c.path), c.server) << c.path;
        EXPECT_EQ(NetworkShare(c.path), c.share) << c.path;
    }
}

// Every character 10 pixels wide.
double Width(std::string_view text) {
    double n = 0;
    for (char c : text) {
        // UTF-8 continuation bytes (10xxxxxx) add nothing, so a two-byte Ä still measures 10.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) n += 10;
    }
    return n;
}

TEST(ShortenPath, KeepsRootAndLastComponent) {
    const std::string path = "C:\\Program Files\\Common Files\\Vendor\\readme.txt";  // 47 characters
    EXPECT_EQ(ShortenPath(Width, path, 470), path);
    EXPECT_EQ(ShortenPath(Width, "nobackslash-and-very-long", 50), "nobackslash-and-very-long");

    auto shortened = ShortenPath(Width, path, 300);
    // The middle loses characters from its front until the rest fits: 30 characters remain,
    // exactly 300.
    EXPECT_EQ(shortened, "C:\\... Files\\Vendor\\readme.txt");
    EXPECT_LE(Width(shortened), 300);
    // When even root, "..." and last do not fit, the middle goes entirely.
    EXPECT_EQ(ShortenPath(Width, path, 50), "C:\\...readme.txt");
    // Never longer than the path itself.
    EXPECT_EQ(ShortenPath(Width, "C:\\a\\b", 30), "C:\\a\\b");
}

TEST(ShortenPath, NetworkPathKeepsShare) {
    const std::string path = "\\\\server\\share\\very\\deep\\folder\\file.dat";
    auto shortened = ShortenPath(Width, path, 300);
    // rfind with position 0 is a prefix test; any other start gives npos.
    EXPECT_EQ(shortened.rfind("\\\\server\\share\\...", 0), 0u) << shortened;
    EXPECT_TRUE(shortened.ends_with("\\file.dat"));
    EXPECT_LE(Width(shortened), 300);
}

TEST(ShortenPath, DropsWholeCharacters) {
    const std::string path = "C:\\ÄÖÜäöüÄÖÜäöü\\x";
    // 17 characters measure 170; the expected 12 fill the limit of 120.
    auto shortened = ShortenPath(Width, path, 120);
    EXPECT_EQ(shortened, "C:\\...Üäöü\\x");
}

}  // namespace
}  // namespace zarvik
