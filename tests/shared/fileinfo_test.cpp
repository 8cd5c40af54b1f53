#include "shared/fileinfo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace zarvik {
namespace {

TEST(AttributeString, LettersInOrderWithCompressedMark) {
    struct Case {
        uint32_t bits;
        const char* letters;
    };
    const Case cases[] = {
        {0, "----"}, {33, "R--A"}, {2049, "R---C"}, {0x27, "RHSA"}, {16, "----"}, {0x802 | 0x20, "-H-AC"},
    };
    for (const auto& c : cases) EXPECT_EQ(AttributeString(c.bits), c.letters) << c.bits;
}

TEST(AttributeFlags, LettersThenDialogChoices) {
    struct Case {
        const char* letters;
        AttribModeSet modes;
        int16_t bits;
    };
    const Case cases[] = {
        {"R--A", {0, 0, 0, 0}, 33},
        {"R--A", {0, kAttribSet, 0, kAttribClear}, 3},
        {"r", {0, 0, 0, 0}, 0},  // upper case only
        {"RHSAC", {0, 0, 0, 0}, 39},
        {"D", {0, 0, 0, 0}, 16},
        {"----", {kAttribSet, kAttribSet, kAttribSet, kAttribSet}, 39},
        {"RHSA", {kAttribClear, kAttribClear, kAttribClear, kAttribClear}, 0},
        {"DR", {kAttribClear, 0, 0, 0}, 16},
    };
    for (const auto& c : cases) EXPECT_EQ(AttributeFlags(c.letters, c.modes), c.bits) << c.letters;
}

// The texts a user may type for a date: the rows' form, with or without the time or its
// seconds; anything else, or a day the calendar does not have, is no date.
TEST(ParseDateText, TheRowsFormOnly) {
    struct Case {
        const char* text;
        std::optional<DateParts> parts;
    };
    const Case cases[] = {
        {"2024-01-15 11:30:05", DateParts{2024, 1, 15, 11, 30, 5}},
        {"  2024-1-5   7:05  ", DateParts{2024, 1, 5, 7, 5, 0}},
        {"2024-02-29", DateParts{2024, 2, 29, 0, 0, 0}},
        {"1999-12-31 23:59:59", DateParts{1999, 12, 31, 23, 59, 59}},
        {"2023-02-29", std::nullopt},
        {"2024-01-15 24:00", std::nullopt},
        {"2024-01-15 11:60", std::nullopt},
        {"2024-01-15 11:30:5", std::nullopt},
        {"2024-01-15 11", std::nullopt},
        {"2024-01-15T11:30", std::nullopt},
        {"15.01.2024", std::nullopt},
        {"24-01-15", std::nullopt},
        {"2024-01-15 11:30 x", std::nullopt},
        {"", std::nullopt},
        {"now", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<OleDate> date = ParseDateText(c.text);
        ASSERT_EQ(date.has_value(), c.parts.has_value()) << c.text;
        if (date) {
            EXPECT_EQ(SplitDate(*date), c.parts) << c.text;
        }
    }
}

platform::FileTime FileTimeOfUnix(int64_t seconds) {
    return static_cast<platform::FileTime>(seconds + 11644473600) * 10000000;
}

TEST(Dates, CalendarFieldsRoundTrip) {
    struct Case {
        DateParts parts;
        double date;
    };
    const Case cases[] = {
        {{1899, 12, 30, 0, 0, 0}, 0.0},
        {{1900, 1, 1, 12, 0, 0}, 2.5},
        {{1970, 1, 1, 0, 0, 0}, 25569.0},
        {{1899, 12, 29, 6, 0, 0}, -1.25},  // before day 0 the fraction still counts forward
        {{1601, 1, 1, 0, 0, 0}, -109205.0},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(MakeDate(c.parts).value_or(999), c.date);
        EXPECT_EQ(SplitDate(c.date), c.parts) << c.date;
    }
    EXPECT_FALSE(MakeDate({2023, 2, 29, 0, 0, 0}));
    EXPECT_FALSE(MakeDate({2023, 13, 1, 0, 0, 0}));
    EXPECT_FALSE(MakeDate({10000, 1, 1, 0, 0, 0}));
    EXPECT_FALSE(SplitDate(1e12));
    // Rounding to the second may carry into the next day.
    EXPECT_EQ(SplitDate(0.9999999999), (DateParts{1899, 12, 31, 0, 0, 0}));
}

TEST(FileTimeToDate, UtcFieldsAndLimits) {
    // A file time of 0 is 1 January 1601, a negative date and not "no date".
    EXPECT_DOUBLE_EQ(FileTimeToDate(0), -109205.0);
    EXPECT_DOUBLE_EQ(FileTimeToDate(FileTimeOfUnix(0)), 25569.0);
    // 2024-02-29 13:45:30 UTC; sub-second ticks are dropped.
    auto ft = FileTimeOfUnix(1709214330) + 9999999;
    EXPECT_EQ(SplitDate(FileTimeToDate(ft)), (DateParts{2024, 2, 29, 13, 45, 30}));
    // Past year 9999 no date can be built.
    EXPECT_DOUBLE_EQ(FileTimeToDate(0xFFFFFFFFFFFFFFFFull), 0.0);
}

// Local conversions under a zone with daylight saving (central Europe: +1, +2 in summer).
class LocalDates : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* tz = std::getenv("TZ")) saved_ = tz;
        setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
        tzset();
    }
    void TearDown() override {
        if (saved_) {
            setenv("TZ", saved_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    std::optional<std::string> saved_;
};

TEST_F(LocalDates, OffsetOfTheMomentNotOfToday) {
    // 2024-01-15 10:00 UTC is 11:00 local; 2024-07-01 10:00 UTC is 12:00 local.
    EXPECT_EQ(SplitDate(FileTimeToLocalDate(FileTimeOfUnix(1705312800))), (DateParts{2024, 1, 15, 11, 0, 0}));
    EXPECT_EQ(SplitDate(FileTimeToLocalDate(FileTimeOfUnix(1719828000))), (DateParts{2024, 7, 1, 12, 0, 0}));
    EXPECT_EQ(DateToFileTime(*MakeDate({2024, 1, 15, 11, 0, 0})), FileTimeOfUnix(1705312800));
    EXPECT_EQ(DateToFileTime(*MakeDate({2024, 7, 1, 12, 0, 0})), FileTimeOfUnix(1719828000));
}

TEST_F(LocalDates, RoundTripsAcrossDaylightSavingChanges) {
    // Spring forward: 2024-03-31 01:00 UTC; fall back: 2024-10-27 01:00 UTC. Every half hour
    // from two hours before to two hours after, skipping the local hour that occurs twice.
    for (int64_t change : {int64_t{1711846800}, int64_t{1729990800}}) {
        for (int64_t s = change - 7200; s <= change + 7200; s += 1800) {
            bool ambiguous = change == 1729990800 && s >= change - 3600 && s < change + 3600;
            if (ambiguous) continue;
            auto ft = FileTimeOfUnix(s) + 1234;  // ticks below the second are dropped
            OleDate local = FileTimeToLocalDate(ft);
            EXPECT_EQ(DateToFileTime(local), FileTimeOfUnix(s)) << s;
        }
    }
    // Just before and after the spring change, local clocks jump from 01:59:59 to 03:00:00.
    EXPECT_EQ(SplitDate(FileTimeToLocalDate(FileTimeOfUnix(1711846799))), (DateParts{2024, 3, 31, 1, 59, 59}));
    EXPECT_EQ(SplitDate(FileTimeToLocalDate(FileTimeOfUnix(1711846800))), (DateParts{2024, 3, 31, 3, 0, 0}));
}

TEST_F(LocalDates, DatesWithoutFileTime) {
    EXPECT_EQ(DateToFileTime(1e12), 0u);
    EXPECT_EQ(DateToFileTime(*MakeDate({1500, 1, 1, 0, 0, 0})), 0u);  // before 1601
    // The earliest file time still converts to a local date.
    auto local = SplitDate(FileTimeToLocalDate(0));
    ASSERT_TRUE(local);
    EXPECT_EQ(local->Year, 1601);
    EXPECT_EQ(local->Hour, 1);
}

}  // namespace
}  // namespace zarvik
