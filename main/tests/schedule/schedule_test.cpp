// The schedule rules: when the weekly delete fires, the schedule text, and the dialog's positions.
#include "core/config/settingsfile.h"
#include "core/schedule/schedule.h"
#include "testing/tempdir.h"
#include "tests/support/fakecontext.h"

#include <gtest/gtest.h>

using namespace orvex;
using namespace orvex::test;

namespace {

// Only the schedule fields are set, each narrowed to int16_t; every other field keeps the default
// from Settings.
Settings schedule(int weekday, int hour, int minute, const char* ampm, int age = 7) {
    Settings s;
    s.DeleteWeekday = static_cast<int16_t>(weekday);
    s.DeleteHour = static_cast<int16_t>(hour);
    s.DeleteMinute = static_cast<int16_t>(minute);
    s.DeleteAmPm = ampm;
    s.DeleteAgeDays = static_cast<int16_t>(age);
    return s;
}

// 2026-05-04 is a Monday, 2026-05-10 a Sunday.
QDateTime at(int day, int hour, int minute, int second = 0) {
    // Local date and time in May 2026, so at(4, ...) is a Monday and at(10, ...) a Sunday.
    return QDateTime(QDate(2026, 5, day), QTime(hour, minute, second));
}

struct FiringCase {
    const char* what;
    Settings settings;
    QDateTime now;
    bool due;
};

} // namespace

// The rows trace the 12-hour to 24-hour mapping: "PM" adds 12 except at 12, so 7 PM is hour 19 and
// 12 PM is hour 12, while 12 AM is hour 0. Any other AM/PM text, lowercase "pm" or empty, counts
// as morning. Weekdays run 1 (Monday) to 7 (Sunday). The whole minute matches, so 07:30:59 is due
// and 07:31:00 is not, and an age of 0 days blocks firing.
TEST(ScheduleRules, FiringTable) {
    const FiringCase cases[] = {
        {"Monday 7:30 AM at 07:30", schedule(1, 7, 30, "AM"), at(4, 7, 30), true},
        {"last second of the minute", schedule(1, 7, 30, "AM"), at(4, 7, 30, 59), true},
        {"a minute later", schedule(1, 7, 30, "AM"), at(4, 7, 31), false},
        {"a minute early", schedule(1, 7, 30, "AM"), at(4, 7, 29, 59), false},
        {"another weekday", schedule(1, 7, 30, "AM"), at(5, 7, 30), false},
        {"7 PM is hour 19", schedule(1, 7, 30, "PM"), at(4, 19, 30), true},
        {"7 PM is not hour 7", schedule(1, 7, 30, "PM"), at(4, 7, 30), false},
        {"12 AM is hour 0", schedule(1, 12, 0, "AM"), at(4, 0, 0), true},
        {"12 AM is not hour 12", schedule(1, 12, 0, "AM"), at(4, 12, 0), false},
        {"12 PM is hour 12", schedule(1, 12, 0, "PM"), at(4, 12, 0), true},
        {"12 PM is not hour 0", schedule(1, 12, 0, "PM"), at(4, 0, 0), false},
        {"1 PM is hour 13", schedule(1, 1, 5, "PM"), at(4, 13, 5), true},
        {"only exactly PM adds 12", schedule(1, 1, 5, "pm"), at(4, 1, 5), true},
        {"an empty AM/PM is the morning", schedule(1, 1, 5, ""), at(4, 1, 5), true},
        {"Sunday is 7", schedule(7, 11, 59, "PM"), at(10, 23, 59), true},
        {"minute 0", schedule(7, 6, 0, "AM"), at(10, 6, 0), true},
        {"no weekday", schedule(0, 7, 30, "AM"), at(4, 7, 30), false},
        {"weekday -1 (nothing chosen)", schedule(-1, 7, 30, "AM"), at(4, 7, 30), false},
        {"weekday 8", schedule(8, 7, 30, "AM"), at(4, 7, 30), false},
        {"age 0 never fires", schedule(1, 7, 30, "AM", 0), at(4, 7, 30), false},
        {"minute -1 (nothing chosen)", schedule(1, 7, -1, "AM"), at(4, 7, 30), false},
        {"hour 0 (nothing chosen) AM is hour 0", schedule(1, 0, 30, "AM"), at(4, 0, 30), true},
    };
    for (const FiringCase& c : cases)
        EXPECT_EQ(scheduleDue(c.settings, c.now), c.due) << c.what;
}

// Under a German default locale, day and AM/PM names would be spelled differently, yet the rule
// must still match. The saved default is put back so later tests see the usual locale.
TEST(ScheduleRules, DueWhateverTheLocale) {
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_TRUE(scheduleDue(schedule(1, 7, 30, "AM"), at(4, 7, 30)));
    QLocale::setDefault(saved);
}

// The minute is not zero-padded (7:5). An out-of-range weekday such as 9 gives an empty name,
// passes hour 13 and minute 75 through, and leaves an empty AM/PM with stray spaces. Weekday 0
// gives empty text, and -1 gives nullopt, which tells the caller to keep the label's text.
TEST(ScheduleRules, ScheduleText) {
    EXPECT_EQ(scheduleText(schedule(1, 7, 5, "PM", 10)), "Scheduled: Monday 7:5 PM  File Create Date > 10");
    EXPECT_EQ(scheduleText(schedule(7, 12, 0, "AM", 0)), "Scheduled: Sunday 12:0 AM  File Create Date > 0");
    EXPECT_EQ(scheduleText(schedule(9, 13, 75, "", 7)), "Scheduled:  13:75   File Create Date > 7");
    EXPECT_EQ(scheduleText(schedule(0, 7, 5, "PM")), "");
    EXPECT_EQ(scheduleText(schedule(-1, 7, 5, "PM")), std::nullopt); // the label keeps its text
}

// Positions are list indexes. Hour 12 is index 11 and hour 1 is index 0, age 14 is index 7 and age
// 7 is index 0, and the final flag is true only for "AM". A value the lists do not hold, such as
// weekday 8, hour 13, minute 60 or age 15, gives -1.
TEST(ScheduleRules, PositionsFromTheSettingsAndBack) {
    struct Case {
        Settings stored;
        SchedulePositions shown;
    } cases[] = {
        {schedule(3, 12, 59, "AM", 14), {3, 11, 59, 7, true}},
        {schedule(0, 1, 0, "PM", 7), {0, 0, 0, 0, false}},
        {Settings{}, {0, -1, 0, -1, false}},                     // never scheduled
        {schedule(-1, 0, -1, "PM", 0), {-1, -1, -1, -1, false}}, // closed with OK, nothing chosen
        {schedule(8, 13, 60, "AM", 15), {-1, -1, -1, -1, true}}, // hand-edited: nothing the lists hold
        {schedule(7, 12, 0, "PM", 6), {7, 11, 0, -1, false}},
    };
    for (const Case& c : cases) {
        // The stored settings are printed as a settings line so that a failing row can be
        // identified.
        EXPECT_EQ(positionsFromSettings(c.stored), c.shown) << *formatSettingsLine(c.stored);
    }

    Settings s = schedule(2, 5, 5, "AM", 9);
    // When nothing is chosen, the settings get weekday -1, hour 0, minute -1 and "PM", and the age
    // of 9 stays as it was.
    storePositions(s, {-1, -1, -1, -1, false});
    EXPECT_EQ(s, schedule(-1, 0, -1, "PM", 9)); // stored unvalidated; the age keeps its value
    // Index 11 stores hour 12, age index 7 stores 14 days, and the true flag stores "AM".
    storePositions(s, {7, 11, 59, 7, true});
    EXPECT_EQ(s, schedule(7, 12, 59, "AM", 14));
}

TEST(ScheduleRules, WeeklySaveConfigFillsAnEmptyAmPmAndWritesTheFile) {
    FakeServices services;
    TempDir dir;
    Context& ctx = services.ctx;
    ctx.paths.ConfigPath = dir / "Orvex.cfg";
    // Default settings hold an empty AM/PM, which is filled with "PM" before the config line is
    // written.
    WeeklySaveConfig(ctx);
    EXPECT_EQ(ctx.settings.DeleteAmPm, "PM");
    EXPECT_EQ(readFile(ctx.paths.ConfigPath),
              "\"\",#FALSE#,\"\",\"\",#FALSE#,0,0,0,0,\"PM\",0,#FALSE#,\"\",#FALSE#,#FALSE#\r\n");
    ctx.settings.DeleteAmPm = "AM";
    // A non-empty AM/PM is left as it is.
    WeeklySaveConfig(ctx);
    EXPECT_EQ(ctx.settings.DeleteAmPm, "AM");
}
