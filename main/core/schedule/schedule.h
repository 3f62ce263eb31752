#pragma once
// The weekly-delete schedule: what its five settings fields mean, the text that shows it, the test that
// tells when it is due, and the schedule dialog's lists as positions.

#include "core/base/settings.h"

#include <QDateTime>
#include <optional>
#include <string>

namespace orvex {

struct Context;

// "Monday" to "Sunday" for 1 to 7 (the clock's day-of-week numbering); empty for any other number.
std::string weekdayName(int weekday);

// The scheduled hour on the 24-hour clock: DeleteHour modulo 12, plus 12 when DeleteAmPm is exactly "PM"
// (12 AM is hour 0, 12 PM is hour 12).
int scheduledHour24(const Settings& s);

// The schedule text `lbSched`: empty when no weekday is scheduled (0); nullopt when the weekday is below 0
// (nothing chosen), which leaves the label as it was.
std::optional<std::string> scheduleText(const Settings& s);

// True when the schedule fires at `now`: a weekday and an age are set, and the weekday, the hour and the
// minute of `now` are the scheduled ones. The weekday is compared by number, never by a localised name.
bool scheduleDue(const Settings& s, const QDateTime& now);

// The weekday, hour and minute of `now` to the minute: runs of one scheduled minute share it.
qint64 minuteKey(const QDateTime& now);

// The schedule dialog's four lists and its AM/PM choice. A position of -1 means nothing chosen.
struct SchedulePositions {
    int weekday = -1; // 0 "-None-", 1 Monday .. 7 Sunday
    int hour = -1;    // 0 .. 11 for "1" .. "12"
    int minute = -1;  // 0 .. 59 for "00" .. "59"
    int age = -1;     // 0 .. 7 for "7" .. "14"
    bool am = false;

    bool operator==(const SchedulePositions&) const = default;
};

inline constexpr int kWeekdayItems = 8;
inline constexpr int kHourItems = 12;
inline constexpr int kMinuteItems = 60;
inline constexpr int kAgeItems = 8;
inline constexpr int kFirstAge = 7;

// The positions the dialog opens with. A stored value no list holds (a hand-edited weekday above 7, an
// hour above 12, a minute above 59, an age outside 7 to 14) gives no position, so the dialog never shows a
// value it would not store.
SchedulePositions positionsFromSettings(const Settings& s);

// What OK stores, unvalidated: weekday := position (-1 none), hour := position + 1 (0 none), minute :=
// position (-1 none), age := 7 + position (kept when none), AM/PM from the choice.
void storePositions(Settings& s, const SchedulePositions& p);

// "PM" into an empty DeleteAmPm, then the settings file is written.
void WeeklySaveConfig(Context& ctx);

} // namespace orvex
