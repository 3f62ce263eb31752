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
// Why a level of the data folder cannot be trusted, after its path and ": ".
inline constexpr char kLevelNotAFolder[] = "it is not a folder (a link is not followed).";
inline constexpr char kLevelOthersOwn[] = "it belongs to another user.";
inline constexpr char kLevelOthersWrite[] = "others may write it.";

} // namespace orvex::text
