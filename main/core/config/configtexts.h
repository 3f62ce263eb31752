#pragma once
// The texts of the settings file and the daily activity log. Each is kept character for character; the
// tests compare against these constants.

namespace orvex::text {

// The settings file
inline constexpr char kSettingsFileName[] = "Orvex.cfg";
inline constexpr char kSettingsTrue[] = "#TRUE#";
inline constexpr char kSettingsFalse[] = "#FALSE#";
// A settings file that did not read whole, kept before the record is written over it.
inline constexpr char kUnreadableSettingsSuffix[] = ".unreadable";
inline constexpr char kUnreadableSettingsKeptAs[] = "The settings file did not read whole; it is kept as ";

// The daily activity log
inline constexpr char kDailyLogsFolder[] = "Daily Activity Logs";
inline constexpr char kDailyLogSuffix[] = " Activity.Log";
// A day's log that could not be written, shown in panel 1 (then the path, ": ", the reason), and
// logged once it can be written again (then the time of the first failure, ": ", the path and the reason).
inline constexpr char kDayLogNotWritten[] = "The day's log could not be written: ";
inline constexpr char kDayLogLinesKept[] = " Its lines are kept for the next write.";
inline constexpr char kDayLogNotAFile[] = "It is not a writable file.";
inline constexpr char kDayLogFailedSince[] = "The day's log could not be written from ";
// On standard error at exit, after the panel-1 text without its last sentence, when the day's log
// still cannot be written; the run's lines it lacks follow, one a line.
inline constexpr char kDayLogUnwrittenFollow[] = " These lines were not written to it:";

} // namespace orvex::text
