#pragma once
// The texts of the history viewer: the list of daily activity logs and the window that shows one. Each is
// kept character for character; the tests compare against these constants.

namespace orvex::text {

inline constexpr char kHistoryWindowName[] = "frmHistory";
inline constexpr char kHistoryCaption[] = "History";
inline constexpr char kHistoryFilesHeader[] = "Files";
inline constexpr char kHistoryLoad[] = "Load Selected History";
inline constexpr char kHistoryExit[] = "Exit";
inline constexpr char kHistoryInfoWindowName[] = "frmHistoryInfo";
inline constexpr char kHistoryInfoCaption[] = "History Log";

} // namespace orvex::text
