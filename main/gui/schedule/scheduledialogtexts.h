#pragma once
// The texts of the weekly-delete schedule dialog (its days and AM/PM are in core/schedule/scheduletexts.h).
// Each is kept character for character; the tests compare against these constants.

namespace orvex::text {

inline constexpr char kWdClockIs[] = "Current Date and Time provided by your PC's clock is:";
inline constexpr char kWdDayOfWeek[] = "Day of week you want auto-delete to happen";
inline constexpr char kWdTimeOfDay[] = "Time of Day that you want weekly deletions to occur";
inline constexpr char kWdHour[] = "Hour";
inline constexpr char kWdMinute[] = "Minute";
inline constexpr char kWdDaysOld[] = "Days Old Greater Than";
inline constexpr char kWdOk[] = "OK";
inline constexpr char kWdCancel[] = "Cancel";
inline constexpr char kWdCommand1[] = "Command1";

} // namespace orvex::text
