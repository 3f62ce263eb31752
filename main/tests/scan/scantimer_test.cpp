/*
 * Drives ScanTimer through its tick handler, its interval and its on/off switch, and checks
 * enabled() (switched on) apart from counting() (a countdown actually runs). Ticks are seen by
 * running the event loop through waitFor, and remainingTime() is sampled to tell a kept countdown
 * from a restarted one. An interval of zero or less leaves the timer switched on but not counting
 * until a positive interval is set.
 */
#include "core/scan/scantimer.h"
#include "testing/waitfor.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace orvex;
using orvex::test::waitFor;

TEST(ScanTimer, TicksRunTheHandlerWhileOn) {
    ScanTimer timer;
    int ticks = 0;
    timer.setOnTick([&] { ++ticks; });
    timer.setInterval(1);
    EXPECT_FALSE(timer.enabled());
    EXPECT_FALSE(timer.counting());

    timer.setEnabled(true);
    // Two ticks, not one, show that the timer rearms itself after firing.
    ASSERT_TRUE(waitFor([&] { return ticks >= 2; })) << "a periodic timer ticks again";

    timer.setEnabled(false);
    EXPECT_FALSE(timer.counting());
    const int seen = ticks;
    // Delivers any timer event still queued; an unchanged count shows that switching off stopped
    // the ticks.
    QCoreApplication::processEvents();
    EXPECT_EQ(ticks, seen);
}

TEST(ScanTimer, SwitchingItOnAgainKeepsTheCountdown) {
    ScanTimer timer;
    const int32_t interval = 1000000;
    timer.setInterval(interval);
    timer.setEnabled(true);
    // Waits until at least 20 ms of the countdown have passed, so a restart back to the full
    // interval would show as a larger remaining time.
    ASSERT_TRUE(waitFor([&] { return timer.remainingTime() < interval - 20; }));
    const int before = timer.remainingTime();
    timer.setEnabled(true);
    EXPECT_LE(timer.remainingTime(), before);
    EXPECT_TRUE(timer.enabled());
}

TEST(ScanTimer, ANewIntervalStartsANewCountdown) {
    ScanTimer timer;
    timer.setInterval(1000000);
    timer.setEnabled(true);
    ASSERT_TRUE(waitFor([&] { return timer.remainingTime() < 1000000 - 20; }));
    timer.setInterval(2000000);
    // This can only exceed 1000000 if the countdown restarted from 2000000, because the old one
    // had under 1000000 left.
    EXPECT_GT(timer.remainingTime(), 1000000);
    EXPECT_EQ(timer.interval(), 2000000);
}

TEST(ScanTimer, AnIntervalOfZeroOrLessNeverTicks) {
    for (int32_t interval : {0, -1, -65535}) {
        ScanTimer timer;
        int ticks = 0;
        timer.setOnTick([&] { ++ticks; });
        timer.setInterval(interval);
        timer.setEnabled(true);
        EXPECT_TRUE(timer.enabled()) << interval;
        EXPECT_FALSE(timer.counting()) << interval;
        QCoreApplication::processEvents();
        EXPECT_EQ(ticks, 0);

        // A usable interval set later starts it.
        timer.setInterval(65535);
        EXPECT_TRUE(timer.counting());
    }
}

TEST(ScanTimer, TheLargestIntervalIsKept) {
    ScanTimer timer;
    // 32768 * 65535 is 2147450880, just under the int32 limit of 2147483647, so a remaining time
    // above 2000000000 shows the interval was neither cut nor clamped.
    timer.setInterval(32768 * 65535);
    timer.setEnabled(true);
    EXPECT_TRUE(timer.counting());
    EXPECT_EQ(timer.interval(), 32768 * 65535);
    EXPECT_GT(timer.remainingTime(), 2000000000);
}
