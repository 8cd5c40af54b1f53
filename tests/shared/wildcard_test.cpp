/*
 * Runs MatchesWildcard over a table of names and patterns and compares the answers with the
 * expected ones. The rows cover whole-name matching with * and ?, # for a digit, bracket lists,
 * letter case and characters beyond ASCII, and patterns with several stars that make a matcher try
 * many splits.
 */
#include "shared/wildcard.h"

#include <gtest/gtest.h>

namespace zarvik {
namespace {

struct WildcardCase {
    const char* name;
    const char* pattern;
    bool match;
};

TEST(Wildcard, MatchesTheWholeNameInAnyCase) {
    const WildcardCase cases[] = {
        {"readme.txt", "*.TXT", true},
        {"readme.txt", "*.tx", false},
        {"readme", "*.*", false},  // the period matches only itself
        {"readme", "*", true},
        {"", "*", true},
        {"", "?", false},
        {"a.b.c", "*.c", true},
        {"abc", "a?c", true},
        {"ac", "a?c", false},
        {"file7.log", "file#.log", true},
        {"fileX.log", "file#.log", false},
        {"b.dat", "[a-c].dat", true},
        {"d.dat", "[a-c].dat", false},
        {"d.dat", "[!a-c].dat", true},
        {"x-y", "x[-]y", true},
        {"x]y", "x[]]y", true},
        {"abc", "[abc", false},  // no closing bracket: nothing matches
        {"ÄRGER.TXT", "ä*", true},
        {"über", "?ber", true},  // one character, not one byte
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*a*a*a*c", false},
        {"mississippi", "m*ss*pi", true},
        {"mississippi", "m*ss*px", false},
    };
    for (const auto& c : cases) {
        // A failed row prints its name and pattern, and the loop goes on to the rows after it,
        // since EXPECT does not end the test.
        EXPECT_EQ(MatchesWildcard(c.name, c.pattern), c.match) << c.name << " ~ " << c.pattern;
    }
}

}  // namespace
}  // namespace zarvik
