/*
 * Turns the five weekly-delete settings fields into the schedule text, a due test and the dialog's
 * list positions, and back again. scheduleText and scheduleDue build on weekdayName and
 * scheduledHour24, while positionsFromSettings and storePositions map between stored values and
 * positions for every value the lists hold.
 */
#include "core/schedule/schedule.h"

#include "core/base/context.h"
#include "core/config/settingsfile.h"
#include "core/schedule/scheduletexts.h"

namespace orvex {

std::string weekdayName(int weekday) {
    return weekday >= 1 && weekday <= 7 ? text::kWeekdayItems[weekday] : "";
}

int scheduledHour24(const Settings& s) {
    // Example: DeleteHour 12 with "PM" gives 0 + 12 = 12, 12 "AM" gives 0, and 3 "PM" gives 15.
    return s.DeleteHour % 12 + (s.DeleteAmPm == text::kPm ? 12 : 0);
}

std::optional<std::string> scheduleText(const Settings& s) {
    if (s.DeleteWeekday < 0)
        return std::nullopt;
    if (s.DeleteWeekday == 0)
        return std::string();
    return text::kScheduled + weekdayName(s.DeleteWeekday) + " " + std::to_string(s.DeleteHour) + ":" +
           std::to_string(s.DeleteMinute) + " " + s.DeleteAmPm + text::kFileCreateDate +
           std::to_string(s.DeleteAgeDays);
}

bool scheduleDue(const Settings& s, const QDateTime& now) {
    if (s.DeleteWeekday == 0 || s.DeleteAgeDays == 0)
        return false;
    // A weekday outside 1 to 7 gives an empty name, so it never fires.
    if (weekdayName(s.DeleteWeekday).empty() || now.date().dayOfWeek() != s.DeleteWeekday)
        return false;
    return now.time().hour() == scheduledHour24(s) && now.time().minute() == s.DeleteMinute;
}

qint64 minuteKey(const QDateTime& now) {
    // Julian day times 1440 plus the minutes into the day, so each calendar minute has one value.
    return now.date().toJulianDay() * 24 * 60 + now.time().hour() * 60 + now.time().minute();
}

namespace {

// The position of `value - first` in a list of `count` items, or -1.
int positionOf(int value, int first, int count) {
    const int p = value - first;
    // Example: an hour of 12 with first 1 gives 11, while 13 gives 12, which is outside 12 items,
    // so -1.
    return p >= 0 && p < count ? p : -1;
}

} // namespace

SchedulePositions positionsFromSettings(const Settings& s) {
    SchedulePositions p;
    p.weekday = positionOf(s.DeleteWeekday, 0, kWeekdayItems);
    p.hour = positionOf(s.DeleteHour, 1, kHourItems);
    p.minute = positionOf(s.DeleteMinute, 0, kMinuteItems);
    p.age = positionOf(s.DeleteAgeDays, kFirstAge, kAgeItems);
    p.am = s.DeleteAmPm == text::kAm;
    return p;
}

void storePositions(Settings& s, const SchedulePositions& p) {
    s.DeleteWeekday = static_cast<int16_t>(p.weekday);
    s.DeleteHour = static_cast<int16_t>(p.hour + 1);
    s.DeleteMinute = static_cast<int16_t>(p.minute);
    // The guard keeps an unchosen or out-of-range age position from being stored.
    if (p.age >= 0 && p.age < kAgeItems)
        s.DeleteAgeDays = static_cast<int16_t>(kFirstAge + p.age);
    s.DeleteAmPm = p.am ? text::kAm : text::kPm;
}

void WeeklySaveConfig(Context& ctx) {
    if (ctx.settings.DeleteAmPm.empty())
        ctx.settings.DeleteAmPm = text::kPm;
    SaveConfig(ctx);
}

} // namespace orvex
