/*
 * Checks a world's local time service: parsing text into a time of day, moving between frozen, set
 * and device time, and keeping two worlds apart. The fixture builds a fresh world and keeps a
 * reference to its service, so a test sets a time, steps the world and reads Now(). Every reading
 * follows a Freeze or Set, so no result depends on the real time of day.
 */
#include "engine/device/LocalTime.h"

#include "support/TestWorld.h"

#include <gtest/gtest.h>

using namespace bl;
using bl::testing::TestWorld;

namespace {
/// A world and its local time.
struct LocalTimeTest : ::testing::Test {
    // Must come before the reference below: members initialise in declaration order, and the
    // service is fetched from this world.
    TestWorld w;
    LocalTime& local = w.world().Service<LocalTime>();
};
} // namespace

TEST_F(LocalTimeTest, ParsesTimesOfDayAndRefusesEverythingElse) {
    struct Case {
        const char* text;
        bool ok;
        // Zero in the refused rows, which leave them out; the loop skips them there.
        int hour, minute, second, millisecond;
    };
    const Case cases[] = {
        {"00:00:00", true, 0, 0, 0, 0},
        {"18:45:30", true, 18, 45, 30, 0},
        {"23:59:59", true, 23, 59, 59, 0},
        {"07:05:09.250", true, 7, 5, 9, 250},
        {"24:00:00", false},
        {"12:60:00", false},
        {"12:00:60", false},
        {"1:00:00", false},
        {"12-00-00", false},
        {"12:00", false},
        {"ab:cd:ef", false},
        {"", false},
        {"+1:00:00", false},
        {"12:00:00.5", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LocalDateTime time;
        time.year = 2031;
        ASSERT_EQ(LocalTime::ParseTimeOfDay(c.text, time), c.ok);
        if (!c.ok)
            continue;
        EXPECT_EQ(time.hour, c.hour);
        EXPECT_EQ(time.minute, c.minute);
        EXPECT_EQ(time.second, c.second);
        EXPECT_EQ(time.millisecond, c.millisecond);
        EXPECT_EQ(time.year, 2031) << "the date is left alone";
    }
}

TEST_F(LocalTimeTest, AFrozenTimeStandsStillASetTimeRunsWithTheWorld) {
    local.Freeze({.year = 2030, .month = 6, .day = 1, .hour = 9, .minute = 15});
    w.StepSeconds(2);
    EXPECT_EQ(local.Now().hour, 9);
    EXPECT_EQ(local.Now().minute, 15);
    EXPECT_EQ(local.Now().second, 0);

    local.Set({.year = 2030, .month = 12, .day = 31, .hour = 23, .minute = 59, .second = 59});
    // A quarter second is exact in binary, so six steps add up to exactly 1.5 s: 23:59:59 becomes
    // 00:00:00.500 and the milliseconds can be compared for equality.
    w.frameTime = 0.25f;
    w.Step(6); // 1.5 s: past midnight into the new year
    const LocalDateTime now = local.Now();
    EXPECT_EQ(now.year, 2031);
    EXPECT_EQ(now.month, 1);
    EXPECT_EQ(now.day, 1);
    EXPECT_EQ(now.hour, 0);
    EXPECT_EQ(now.minute, 0);
    EXPECT_EQ(now.second, 0);
    EXPECT_EQ(now.millisecond, 500);
    EXPECT_TRUE(local.IsSet());
    local.UseDeviceClock();
    EXPECT_FALSE(local.IsSet());
}

TEST_F(LocalTimeTest, EachWorldKeepsItsOwnTime) {
    TestWorld other;
    LocalTime& otherLocal = other.world().Service<LocalTime>();
    EXPECT_EQ(&other.world().Service<LocalTime>(), &otherLocal) << "one service per world";
    EXPECT_NE(&otherLocal, &local);

    local.Set({.year = 2030, .month = 6, .day = 1, .hour = 9});
    EXPECT_FALSE(otherLocal.IsSet()) << "setting one world's time set the other's";
    otherLocal.Set({.year = 2030, .month = 6, .day = 1, .hour = 18});
    // Each set time runs with its own world's clock only.
    w.frameTime = 0.5f;
    // Four steps of 0.5 s move this world on by 2 s; the other is not stepped and stays at
    // 18:00:00.
    w.Step(4);
    EXPECT_EQ(local.Now().hour, 9);
    EXPECT_EQ(local.Now().second, 2);
    EXPECT_EQ(otherLocal.Now().hour, 18);
    EXPECT_EQ(otherLocal.Now().second, 0);
    otherLocal.UseDeviceClock();
    EXPECT_TRUE(local.IsSet());
}
