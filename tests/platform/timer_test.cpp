/*
 * Checks the timer's readings, their text form and the counting of nested Start and Stop brackets.
 * The conversion tests set the tick rate and elapsed ticks directly, so their results are exact.
 * The bracket tests use the real clock but move the start stamp back to imitate time that has
 * passed, which avoids waiting and allows only lower bounds to be checked.
 */
#include "platform/timer.h"

#include <gtest/gtest.h>

#include <limits>

using namespace QZ_Korvcore_V3;

namespace {
// A timer whose tick rate is `frequency`, stopped, with `ticks` elapsed.
Timer TimerWith(std::uint64_t frequency, std::uint64_t ticks) {
    Timer timer;
    timer.frequency = frequency;
    timer.elapsedTicks = ticks;
    return timer;
}
}  // namespace

TEST(Timer, DurationTextTable) {
    struct Case { std::uint64_t micro; const char* text; };
    // The last three digits follow the dot and the three before them follow the comma, both padded
    // with zeros: 2000045 gives "2,000.045". Digits further left are not grouped again, so an hour
    // reads "3600,000.000 us".
    const Case cases[] = {
        {0, "0 us"},           {567, "567 us"},           {999, "999 us"},
        {1000, "1.000 us"},    {1234, "1.234 us"},        {45007, "45.007 us"},
        {1000000, "1,000.000 us"}, {1234567, "1,234.567 us"}, {2000045, "2,000.045 us"},
        {1000005, "1,000.005 us"}, {12, "12 us"},          {3600000000ULL, "3600,000.000 us"},
    };
    for (const auto& c : cases) {
        // Same text from nanosecond ticks and from microsecond ticks.
        EXPECT_EQ(TimerWith(1000000000, c.micro * 1000).ToStr(), c.text) << c.micro;
        EXPECT_EQ(TimerWith(1000000, c.micro).ToStr(), c.text) << c.micro;
        // The elapsed ticks are 0 here, so the text comes from the argument and the timer supplies
        // only the tick rate.
        EXPECT_EQ(TimerWith(1000000000, 0).TicksToStr(static_cast<std::int64_t>(c.micro * 1000)), c.text);
    }
}

TEST(Timer, ReadingsRoundHalfUp) {
    struct Case { std::uint64_t frequency, ticks; std::int32_t micro, milli; };
    // Milliseconds are rounded from the ticks, not from the rounded microseconds: 499999 ns reads
    // as 500 microseconds but as 0 milliseconds, though 500 would round up to 1.
    const Case cases[] = {
        {1000000000, 0, 0, 0},
        {1000000000, 1499, 1, 0},
        {1000000000, 1500, 2, 0},          // 1.5 microseconds read as 2
        {1000000000, 499999, 500, 0},
        {1000000000, 500000, 500, 1},      // 0.5 milliseconds read as 1
        {1000000, 1234567, 1234567, 1235}, // microsecond ticks read as they are
    };
    for (const auto& c : cases) {
        const Timer timer = TimerWith(c.frequency, c.ticks);
        EXPECT_EQ(timer.MicroSeconds(), c.micro) << c.ticks;
        EXPECT_EQ(timer.MilliSeconds(), c.milli) << c.ticks;
    }
    EXPECT_EQ(TimerWith(1000000000, 1000).TicksToStr(1500), "2 us");
}

TEST(Timer, ReadingsBeyondTheIntRangeSaturate) {
    const std::int32_t top = std::numeric_limits<std::int32_t>::max();
    // 3000000000 microseconds exceed the 32-bit maximum of 2147483647, so the reading stops there
    // instead of wrapping to a negative number.
    EXPECT_EQ(TimerWith(1000000, 3000000000ULL).MicroSeconds(), top);
    EXPECT_EQ(TimerWith(1000000, std::numeric_limits<std::uint64_t>::max()).MilliSeconds(), top);
    // A tick rate of zero also gives the maximum, not a division by zero.
    EXPECT_EQ(TimerWith(0, 5).MicroSeconds(), top);
    // A tick count beyond every microsecond count still gives a text.
    EXPECT_EQ(TimerWith(1, 0).TicksToStr(-1), "18446744073709,551.615 us");
}

TEST(Timer, NeverStartedReadsZero) {
    const Timer timer;
    EXPECT_EQ(timer.startStamp, 0);
    EXPECT_EQ(timer.nestingCount, 0);
    EXPECT_EQ(timer.MicroSeconds(), 0);
    EXPECT_EQ(timer.ToStr(), "0 us");
}

TEST(Timer, NestedBracketsCountOnce) {
    Timer timer;
    timer.Start();
    const std::int64_t firstStamp = timer.startStamp;
    EXPECT_NE(firstStamp, 0);
    timer.Start();
    EXPECT_EQ(timer.startStamp, firstStamp);  // only the outermost Start takes a stamp
    timer.Stop();
    EXPECT_EQ(timer.elapsedTicks, 0u);       // the inner Stop adds nothing
    EXPECT_EQ(timer.nestingCount, 1);
    // Ticks are nanoseconds, so this makes the bracket one second long without sleeping.
    timer.startStamp -= 1000000000;          // the bracket opened one second earlier
    timer.Stop();
    EXPECT_EQ(timer.nestingCount, 0);
    // A lower bound, since the real time between Start and Stop is added on top.
    EXPECT_GE(timer.elapsedTicks, 1000000000u);
    EXPECT_GE(timer.MicroSeconds(), 1000000);

    // A second bracket adds to the first.
    const std::uint64_t afterFirst = timer.elapsedTicks;
    timer.Start();
    timer.startStamp -= 2000000000;
    timer.Stop();
    EXPECT_GE(timer.elapsedTicks, afterFirst + 2000000000u);

    timer.Reset();
    EXPECT_EQ(timer.elapsedTicks, 0u);
    EXPECT_EQ(timer.nestingCount, 0);
}

TEST(Timer, UpdateWatchesOnlyARunningBracket) {
    Timer timer;
    // A value other than zero shows that Update neither adds to a stopped timer nor clears it.
    timer.elapsedTicks = 7;
    timer.Update();
    EXPECT_EQ(timer.elapsedTicks, 7u);  // stopped: untouched
    timer.Start();
    timer.startStamp -= 3000000000;
    timer.Update();
    EXPECT_GE(timer.elapsedTicks, 3000000000u);
    // Update brings the elapsed ticks up to date but leaves the bracket open.
    EXPECT_EQ(timer.nestingCount, 1);
}

TEST(Timer, FrequencyIsNanosecondsAndFixed) {
    std::uint64_t first = 0, second = 0;
    GetTimerFrequency(first);
    GetTimerFrequency(second);
    EXPECT_EQ(first, 1000000000u);
    EXPECT_EQ(second, first);
    EXPECT_EQ(Timer().frequency, first);
    std::int64_t a = 0, b = 0;
    GetTimeStamp(a);
    GetTimeStamp(b);
    // Two readings may be equal, but the clock must not run backwards.
    EXPECT_GE(b, a);
}

TEST(Timer, FrequencyLineTable) {
    EXPECT_EQ(TimerFrequencyLine(1000000000), "Timer frequency  = 1000 Mhz");
    EXPECT_EQ(TimerFrequencyLine(10000000), "Timer frequency  = 10 Mhz");
    EXPECT_EQ(TimerFrequencyLine(1000000), "Timer frequency  = 1 Mhz");
    // The value passes through single precision first.
    EXPECT_EQ(TimerFrequencyLine(2400000001ULL), "Timer frequency  = 2400 Mhz");
}
