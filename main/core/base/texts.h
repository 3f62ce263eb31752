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

namespace orvex::text {

// ---- Scan pass ----
inline constexpr char kFolderParametersMissing[] =
    "One or all of the folder parameters are missing. Please check below.";
inline constexpr char kNoActivePasswordBox[] = "There is no active password.  Encryption has stopped.";
inline constexpr char kNoActivePasswordLabel[] = "There is no active password.  Encryption has stopped..";
inline constexpr char kCaptionSearching[] = "Orvex is now searching folders!";
inline constexpr char kRunningAt[] = "Orvex Is Running at ";
inline constexpr char kPleaseWaitSearching[] = "Please Wait Orvex is searching for files!";
inline constexpr char kSourceFolderPrefix[] = "Source Folder ";
inline constexpr char kSourceFolderMissingSuffix[] = " does not exist bypassing events!";
inline constexpr char kDestinationFolderPrefix[] = "Destination Folder ";
inline constexpr char kDoneFolderPrefix[] = "Done Folder ";
inline constexpr char kDoesNotExistBypassing[] = " does not exist bypassing ";
inline constexpr char kEventsSuffix[] = " events!";
inline constexpr char kPleaseWaitEncrypting[] = "Please Wait Encrypting files.";
inline constexpr char kListMask[] = "*.*";
inline constexpr char kNoRecordsThisPass[] = "No Records this pass!";
inline constexpr char kEncExtension[] = "enc";
inline constexpr char kScanning[] = "SCANNING";
inline constexpr char kFilePrefix[] = "File ";
inline constexpr char kFileExistsRenameTo[] = " File exists rename file to ";
inline constexpr char kDidNotRename[] = " did not rename file!";
inline constexpr char kDidNotMoveToReject[] = " did not move to reject folder!";
inline constexpr char kDidNotEncrypt[] = " did not encrypt!";
inline constexpr char kRejectStampFormat[] = "yyyyMMdd HHmmss"; // then "_" and the file name
inline constexpr char kPausedAt[] = "Orvex Is PAUSED at ";
inline constexpr char kUserStoppedEncrypting[] = "User Stopped Encrypting Files";
inline constexpr char kCaptionDoneEncrypting[] = "Done Encrpting Files";
inline constexpr char kFoldersMissingEnding[] = "Source, Destination or Done Folders are missing";
inline constexpr char kCaptionProblem[] = "Problem.... ";
inline constexpr char kUserStoppedProcess[] = "User has Stopped Process!D";
inline constexpr char kOnePassQuestion[] = "Would you like to run one full pass once without running continuously?";
inline constexpr char kOnePassTitle[] = "Running ";
inline constexpr char kStartedAt[] = "Orvex Is Started at ";
inline constexpr char kTimerStopped[] = "Orvex Timer Is STOPPED";
inline constexpr char kModeAuto[] = "Mode: Auto";
inline constexpr char kModeStopped[] = "Mode: Stopped";
inline constexpr char kModeRunning[] = "Mode: Running";
// Our own: the line logged when a file's step fails unexpectedly, then the reason.
inline constexpr char kUnexpectedErrorFor[] = "Unexpected error with file ";

} // namespace orvex::text
