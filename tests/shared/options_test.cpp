/*
 * Checks the table of flag options and the default button bank. The flags are set and read back by
 * index on a fresh Options each time, while the bank is filled from generated descriptions and
 * sampled at its edges.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/app.h"
#include "shared/options.h"
#include "support/test_app.h"

namespace zarvik {
namespace {

TEST(FlagOptions, FortyFourSetKeysEachReachingItsOwnVariable) {
    std::set<std::string_view> keys;
    for (const auto& info : FlagOptions)
        if (!info.Key.empty()) keys.insert(info.Key);
    // Two options sharing a key would collapse in the set and bring the count below 44.
    EXPECT_EQ(keys.size(), 44u);

    // Every option must reach a distinct variable: setting one leaves the others alone.
    for (int i = 0; i < kFlagOptionCount; ++i) {
        Options o;
        std::vector<int32_t> before;
        for (int j = 0; j < kFlagOptionCount; ++j) before.push_back(GetFlagOption(o, j));
        // The new value must differ from the present one, or a write would go unnoticed; 8 stands
        // in where the default is already 7.
        SetFlagOption(o, i, before[static_cast<size_t>(i)] == 7 ? 8 : 7);
        for (int j = 0; j < kFlagOptionCount; ++j) {
            if (j == i)
                EXPECT_NE(GetFlagOption(o, j), before[static_cast<size_t>(j)]) << i;
            else
                EXPECT_EQ(GetFlagOption(o, j), before[static_cast<size_t>(j)]) << i << " touched " << j;
        }
    }
}

TEST(Options, DefaultBankPutsCommandIOnButtonSixPlusI) {
    test::TestApp app;
    std::vector<std::string> descriptions(137);
    for (size_t i = 0; i < descriptions.size(); ++i) descriptions[i] = "Command " + std::to_string(i);
    SetDefaultBank(app.Opt, descriptions);
    const auto& bank = app.Opt.Buttons;
    EXPECT_EQ(bank[7][0].Command, 1);
    EXPECT_EQ(bank[7][0].Caption, "Command 1");
    // Command 135 lands on 6 + 135 = 141.
    EXPECT_EQ(bank[141][0].Command, 135);
    EXPECT_EQ(bank[6][0].Command, 0);
    EXPECT_EQ(bank[7][1].Command, 0);
    EXPECT_EQ(bank[124][0].BackColor, kDefaultButtonBack);
    EXPECT_EQ(bank[125][0].BackColor, 0);
}

}  // namespace
}  // namespace zarvik
