#pragma once
// Every text the program shows, logs or writes, exactly as the program has always worded it
// (spellings and double blanks included). Tests compare against these constants.
//
// Each area of the program keeps its texts in its own block below.

namespace orvex::text {

// ---- Branding and data folder ----
inline constexpr char kCompanyName[] = "Corrin Engineering, Inc";
inline constexpr char kProductName[] = "Pellmark Folvance";
inline constexpr char kProgramFileName[] = "Orvex.exe";
inline constexpr char kBinFolder[] = "Bin";
inline constexpr char kXpAppData[] = "/Application Data";
inline constexpr char kWinXP[] = "WinXP";
inline constexpr char kOpenedMsgExe[] = "OpenedMsg.exe";
inline constexpr char kKillOrvexExe[] = "KillOrvex.exe";

// ---- Path and file helpers ----
inline constexpr char kUnknownExtension[] = "Unknown";
inline constexpr char kErrorDeletingFile[] = "Error deleting File";
inline constexpr char kModuleErrorTitle[] = "Error.";

} // namespace orvex::text

namespace orvex::text {
// ---- config: settings file and daily activity log ----
inline constexpr char kSettingsFileName[] = "Orvex.cfg";
inline constexpr char kSettingsTrue[] = "#TRUE#";
inline constexpr char kSettingsFalse[] = "#FALSE#";
inline constexpr char kDailyLogsFolder[] = "Daily Activity Logs";
inline constexpr char kDailyLogSuffix[] = " Activity.Log";
} // namespace orvex::text
