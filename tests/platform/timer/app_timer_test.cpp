#include "platform/timer/app_timer.h"

#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using vq::platform::AppTimer;

namespace {

// The rules are checked on the time left to the next tick, which a busy machine can only make
// smaller: a restart would bring it back to the full interval.
constexpr int kLong = 2000;
constexpr int kPause = 600;
constexpr int kRestartedAbove = kLong - kPause / 3;
constexpr int kKeptAtMost = kLong - kPause / 2;  // room for a coarse timer's slack

// Catches: a re-enable that restarts the timer, so a handler that re-enables its own running
// timer on every event would push its tick away for ever.
TEST(AppTimer, EnablingARunningTimerKeepsItsTick)
{
    AppTimer timer(kLong, true);
    QTest::qWait(kPause);
    timer.setEnabled(true);
    EXPECT_TRUE(timer.enabled());
    EXPECT_GE(timer.remainingTime(), 0);
    EXPECT_LE(timer.remainingTime(), kKeptAtMost);
}

TEST(AppTimer, SameIntervalKeepsTheTickANewOneRestarts)
{
    AppTimer timer(kLong, true);
    QTest::qWait(kPause);
    timer.setInterval(kLong);
    EXPECT_LE(timer.remainingTime(), kKeptAtMost);

    timer.setInterval(kLong + 1);
    EXPECT_GT(timer.remainingTime(), kRestartedAbove);
    EXPECT_EQ(timer.interval(), kLong + 1);
}

TEST(AppTimer, DisablingStopsAndEnablingRestartsFromFull)
{
    AppTimer timer(kLong, true);
    QTest::qWait(kPause);
    timer.setEnabled(false);
    EXPECT_FALSE(timer.enabled());
    EXPECT_EQ(timer.remainingTime(), -1);
    timer.setEnabled(true);
    EXPECT_GT(timer.remainingTime(), kRestartedAbove);
}

// Catches: interval 0 handed to QTimer, which then fires on every pass of the event loop.
TEST(AppTimer, IntervalZeroNeverTicksButStaysEnabled)
{
    AppTimer timer(50, true);
    QSignalSpy ticks(&timer, &AppTimer::tick);
    timer.setInterval(0);
    QTest::qWait(200);
    EXPECT_EQ(ticks.count(), 0);
    EXPECT_TRUE(timer.enabled());
    EXPECT_FALSE(timer.isTicking());

    timer.setInterval(50);
    EXPECT_TRUE(ticks.wait(5000));
}

TEST(AppTimer, NewIntervalOnADisabledTimerGivesNoTick)
{
    AppTimer timer(1000, false);
    QSignalSpy ticks(&timer, &AppTimer::tick);
    timer.setInterval(20);
    QTest::qWait(200);
    EXPECT_EQ(ticks.count(), 0);
    EXPECT_FALSE(timer.enabled());

    timer.setEnabled(true);
    EXPECT_TRUE(ticks.wait(5000));
}

TEST(AppTimer, NegativeIntervalActsAsZero)
{
    AppTimer timer(50, true);
    QSignalSpy ticks(&timer, &AppTimer::tick);
    timer.setInterval(-5);
    EXPECT_EQ(timer.interval(), 0);
    QTest::qWait(150);
    EXPECT_EQ(ticks.count(), 0);
}

TEST(AppTimer, KeepsTickingAtItsInterval)
{
    AppTimer timer(20, true);
    QSignalSpy ticks(&timer, &AppTimer::tick);
    QDeadlineTimer deadline(5000);
    while (ticks.count() < 3 && !deadline.hasExpired())
        ticks.wait(static_cast<int>(deadline.remainingTime()));
    EXPECT_GE(ticks.count(), 3);
}

} // namespace
