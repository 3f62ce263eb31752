#pragma once
// The texts of the main window: start-up, the tray icon, shutdown, the server log window, and the menus
// and controls. Each is kept character for character, spellings and double blanks included; the tests
// compare against these constants.

namespace orvex::text {

inline constexpr char kMainCaption[] = "Corrin Engineering Inc - Folvance(Orvex)";
inline constexpr char kFoldersMissing[] = "One or all of the folders are missing. Please check below.";
inline constexpr char kFolderParametersMissingTwoBlanks[] =
    "One or all of the folder  parameters are missing. Please check below.";
inline constexpr char kOrvexFolderPanel[] = "Orvex Folder = ";
inline constexpr char kLoading[] = "Loading";
inline constexpr char kLoaded[] = "Loaded";
// The line logged when a step of start-up, of re-applying the settings or of the exit fails, then the reason
// where there is one; the next step runs.
inline constexpr char kUnexpectedStepError[] = "Unexpected error in the main window: ";
inline constexpr char kTrayTip[] = " Corrin Engineering Inc - Orvex \r\n Double Click or Click Right Mouse Button ";
inline constexpr int kTrayTipField = 64; // the tip field holds 63 characters and a NUL
inline constexpr char kWillNotMinimize[] =
    "You have slected to minimize but the program is not scanning for file. Program will not minimize.";
inline constexpr char kServerLogCaption[] = "Server Log";
// Started from the program folder, when it is there, as the window unloads.
inline constexpr char kKillOrvexExe[] = "KillOrvex.exe";

// Menus and controls of the main window.
inline constexpr char kMenuStartUpOptions[] = "Start Up Options";
inline constexpr char kMenuAddToStartup[] = "Add to Startup";
inline constexpr char kMenuRemoveFromStartup[] = "Remove From  Start UP";
inline constexpr char kMenuStartOnLoad[] = "Start and Run Continually at program Start Up?";
inline constexpr char kMenuRunNormal[] = "Run Normal (Not Minimized) at Start Up?";
inline constexpr char kMenuPasswords[] = "Update/Add Passwords";
inline constexpr char kMenuBackup[] = "Backup Current Configuration Files";
inline constexpr char kMenuOverwrite[] = "Overwrite Existing Files";
inline constexpr char kMenuRestore[] = "Restore Configuration Or Pasword  File From Backup";
inline constexpr char kMenuRestoreConfigUnload[] = "Restore Configuration File Using the Unload Backup (Most Current)";
inline constexpr char kMenuRestoreConfigNormal[] = "Restore Configuration File Using  the Normal Backup (Manul Backup)";
inline constexpr char kMenuRestorePasswordUnload[] = "Restore Password File Using the Unload Backup (Most Current)";
inline constexpr char kMenuRestorePasswordNormal[] = "Restore Password  File Using  the Normal Backup (Manul Backup)";
inline constexpr char kMenuView[] = "View";
inline constexpr char kMenuViewCurrentLog[] = "View Current Log";
inline constexpr char kMenuViewLog[] = "View Log";
inline constexpr char kMenuViewCurrentPassword[] = "View Current Password";
inline constexpr char kMenuHistory[] = "Select DailyHistory File to View";
inline constexpr char kMenuLoggingOff[] = "Turn Off Loging";
inline constexpr char kMenuDeleteDone[] = "Manually Delete Done Files";
inline constexpr char kMenuAbout[] = "About";
inline constexpr char kMenuSysTray[] = "&SysTray";
inline constexpr char kMenuEditPreferences[] = "Edit &Preferences";
inline constexpr char kMenuExit[] = "&Exit";
inline constexpr char kIncludeSubDirectories[] = "Include Sub Directories";
inline constexpr char kIncludeSubDirectoriesTip[] =
    "If on the main screen the question to include subfolders was checked then this will be checked allso.";
inline constexpr char kProcessFilesEvery[] = "Process Fles every  ";
inline constexpr char kMinutes[] = "minute(s)";
inline constexpr char kManualStart[] = "Manual Start";
inline constexpr char kManualStop[] = "Manual Stop";
inline constexpr char kExitAndEnd[] = "Exit and End Program";
inline constexpr char kWeeklyScheduler[] = "Weekly Auto-Delete Scheduler";

// The window's own labels beside its boxes and counters.
inline constexpr char kFolderCaptions[4][19] = {"Source folder", "Destination folder", "Done folder", "Reject folder"};
inline constexpr char kFilesFound[] = "Files found:";
inline constexpr char kFilesProcessed[] = "Files processed:";
inline constexpr char kProcessing[] = "Processing:";
inline constexpr char kLastFile[] = "Last file:";
inline constexpr char kChooseFolder[] = "...";

} // namespace orvex::text
