#pragma once
// The program's names and the folders of its data folder, <all users' data>/<company>/<product>/Bin. Each
// text is kept character for character; the tests compare against these constants.

namespace orvex::text {

inline constexpr char kCompanyName[] = "Corrin Engineering, Inc";
inline constexpr char kProductName[] = "Pellmark Folvance";
inline constexpr char kProgramFileName[] = "Orvex.exe";
inline constexpr char kBinFolder[] = "Bin";
inline constexpr char kXpAppData[] = "/Application Data";
inline constexpr char kWinXP[] = "WinXP";
// The backup folders in the data folder: the manual backup's and the one made at exit.
inline constexpr char kConfigBackupFolder[] = "Config Backup";
inline constexpr char kLastConfigBackupFolder[] = "Last Config Backup";

} // namespace orvex::text
