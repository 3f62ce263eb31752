#pragma once
// The texts of the weekly delete: the schedule, its text and the delete run. Each is kept character for
// character, double blanks included; the tests compare against these constants.

namespace orvex::text {

// The schedule dialog lists these days, and shows the AM and PM choices.
inline constexpr const char* kWeekdayItems[] = {"-None-",   "Monday", "Tuesday",  "Wednesday",
                                                "Thursday", "Friday", "Saturday", "Sunday"};
inline constexpr char kAm[] = "AM";
inline constexpr char kPm[] = "PM";
inline constexpr char kScheduled[] = "Scheduled: ";
inline constexpr char kFileCreateDate[] = "  File Create Date > ";
inline constexpr char kDeletingFile[] = "Executing Weekly Delete ...Deleting File: ";
// The done folder setting cannot be used (not set, not a full path, the root), so the run deletes nothing
// (then the folder setting as it is).
inline constexpr char kDeleteSkipped[] = "Weekly Delete skipped: the Done folder is not a full path of a folder "
                                         "other than the root: ";

} // namespace orvex::text
