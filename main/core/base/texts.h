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
inline constexpr char kAlreadyRunning[] = "Orvex is already running";

// ---- Path and file helpers ----
inline constexpr char kUnknownExtension[] = "Unknown";
inline constexpr char kErrorDeletingFile[] = "Error deleting File";
inline constexpr char kModuleErrorTitle[] = "Error.";
inline constexpr char kModuleErrorModule[] = "Error in module: ";
inline constexpr char kModuleErrorProcedure[] = ", Procedure: ";
inline constexpr char kModuleErrorNumber[] = ".  Error ";

} // namespace orvex::text

namespace orvex::text {
// ---- config: settings file and daily activity log ----
inline constexpr char kSettingsFileName[] = "Orvex.cfg";
inline constexpr char kSettingsTrue[] = "#TRUE#";
inline constexpr char kSettingsFalse[] = "#FALSE#";
inline constexpr char kDailyLogsFolder[] = "Daily Activity Logs";
inline constexpr char kDailyLogSuffix[] = " Activity.Log";
// Our own: a day's log that could not be written, shown in panel 1 (then the path, ": ", the reason), and
// logged once it can be written again (then the time of the first failure, ": ", the path and the reason).
inline constexpr char kDayLogNotWritten[] = "The day's log could not be written: ";
inline constexpr char kDayLogLinesKept[] = " Its lines are kept for the next write.";
inline constexpr char kDayLogNotAFile[] = "It is not a writable file.";
inline constexpr char kDayLogFailedSince[] = "The day's log could not be written from ";
// Our own: on standard error at exit, after the panel-1 text without its last sentence, when the day's log
// still cannot be written; the run's lines it lacks follow, one a line.
inline constexpr char kDayLogUnwrittenFollow[] = " These lines were not written to it:";
// Our own: a settings file that did not read whole, kept before the record is written over it.
inline constexpr char kUnreadableSettingsSuffix[] = ".unreadable";
inline constexpr char kUnreadableSettingsKeptAs[] = "The settings file did not read whole; it is kept as ";
// Our own: logged by the exit backup while such a file lies beside the settings file (then its path, the
// second text and the backup copy's path).
inline constexpr char kSettingsBackupKeptWhileUnreadable[] = "A settings file that did not read whole is kept as ";
inline constexpr char kSettingsBackupKeptUntilRemoved[] = "; until it is removed, the earlier backup stays: ";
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
// Our own: the files a pass left because another program is still writing them, then their paths.
inline constexpr char kStillBeingWritten[] = "Still being written, left for the next pass: ";

} // namespace orvex::text

namespace orvex::text {

// ---- Main window, start-up, tray icon and shutdown ----
inline constexpr char kMainCaption[] = "Corrin Engineering Inc - Folvance(Orvex)";
inline constexpr char kFoldersMissing[] = "One or all of the folders are missing. Please check below.";
inline constexpr char kFolderParametersMissingTwoBlanks[] =
    "One or all of the folder  parameters are missing. Please check below.";
inline constexpr char kOrvexFolderPanel[] = "Orvex Folder = ";
inline constexpr char kLoading[] = "Loading";
inline constexpr char kLoaded[] = "Loaded";
inline constexpr char kTrayTip[] = " Corrin Engineering Inc - Orvex \r\n Double Click or Click Right Mouse Button ";
inline constexpr int kTrayTipField = 64; // the tip field holds 63 characters and a NUL
inline constexpr char kWillNotMinimize[] =
    "You have slected to minimize but the program is not scanning for file. Program will not minimize.";
inline constexpr char kServerLogCaption[] = "Server Log";
inline constexpr char kPasswordFileName[] = "ZIVavevazud.mdb";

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

} // namespace orvex::text

namespace orvex::text {

// ---- files: file-I/O services, the AES component and the encryption step ----
inline constexpr char kEncSuffix[] = ".enc";
inline constexpr char kAesAlgorithm[] = "aes";
inline constexpr char kAesMode[] = "ecb";
inline constexpr int kAesKeyLength = 256;
inline constexpr char kAesEncoding[] = "ascii";

// Panel 1 and the run log
inline constexpr char kEncryptEncryptingFile[] = " Encrypting file ";
inline constexpr char kEncryptExistsPanelEnd[] = " already exists in the folder!.";
inline constexpr char kEncryptMovingOrginalFile[] = " Moving orginal file ";
inline constexpr char kEncryptLogEncrypting[] = "Encrypting:  ";
inline constexpr char kEncryptLogFailed[] = " - FAILED: ";
inline constexpr char kEncryptLogEncryped[] = "Encryped:  ";
inline constexpr char kEncryptLogSucessful[] = " - Sucessful: ";
// Our own: the end of the "Encryped:" line of a file whose output went in beside another file's output of
// this pass: "saved as <stamped name>.enc; <name>.enc" and this.
inline constexpr char kEncryptSavedAs[] = "saved as ";
inline constexpr char kEncryptHoldsEarlierFile[] = " holds another file of that name, encrypted earlier in this pass.";
// "File <path> did not move to done folder!"
inline constexpr char kEncryptFilePrefix[] = "File ";
inline constexpr char kEncryptDidNotMoveToDone[] = " did not move to done folder!";

// The two overwrite questions
inline constexpr char kEncryptOverwriteTitle[] = "Overwrite Files";
inline constexpr char kEncryptTheOrginalFile[] = " The orginal file  ";
inline constexpr char kEncryptExistsInFolder[] = " already exists in the folder ";
inline constexpr char kEncryptOverwriteQuestion[] = "Do you want to overwrite this file?";
inline constexpr char kEncryptIfNoMovedTo[] = "If No Files will be moved to the folder ";
inline constexpr char kEncryptQuestionEnd[] = " !";

// Reasons given in a FAILED line by the encryption step itself
inline constexpr char kEncryptOutputIsTheFile[] = "The output file is the file itself.";
inline constexpr char kEncryptDoneIsTheFile[] = "The file in the done folder is the file itself.";
inline constexpr char kEncryptChangedWentBack[] =
    "The file changed before its move into the done folder; it went back to ";
inline constexpr char kEncryptForNextPass[] = " for the next pass.";
inline constexpr char kEncryptChangedCouldNotGoBack[] =
    "The file changed before its move into the done folder and could not go back: ";
inline constexpr char kEncryptStaysInDoneAs[] = " It stays in the done folder as ";
// Our own: logged at start-up for each folder that held some, then the folder, ": " and how many.
inline constexpr char kLeftoverTemporariesRemoved[] = "Leftover temporary files removed from ";

// The AES component's error texts (never carry key material)
inline constexpr char kAesErrAlgorithm[] = "The cipher algorithm is not supported; only \"aes\" is.";
inline constexpr char kAesErrMode[] = "The cipher mode is not supported; only \"ecb\" is.";
inline constexpr char kAesErrKeyLength[] = "The key length is not supported; only 256 bits is.";
inline constexpr char kAesErrEncoding[] = "The text encoding is not supported; only \"ascii\" is.";
inline constexpr char kAesErrNoKey[] = "No key has been set.";
inline constexpr char kAesErrEmptyKey[] = "The key is empty.";
inline constexpr char kAesErrKeyNotAscii[] = "The key contains a character outside ASCII.";
inline constexpr char kAesErrKeyNul[] = "The key contains a NUL character.";
inline constexpr char kAesErrIvNotAscii[] = "The IV contains a character outside ASCII.";
inline constexpr char kAesErrSourceOpen[] = "The source file cannot be opened: ";
inline constexpr char kAesErrSourceNotRegular[] = "The source is not a regular file.";
inline constexpr char kAesErrSourceRead[] = "The source file cannot be read: ";
inline constexpr char kAesErrSourceChanged[] = "The file changed while it was being encrypted.";
inline constexpr char kAesErrTargetName[] = "The output name is too long for the file system.";
inline constexpr char kAesErrTargetIsSource[] = "The output file is the source file.";
inline constexpr char kAesErrTargetWrite[] = "The output file cannot be written: ";
inline constexpr char kAesErrTargetExists[] = "The output file already exists.";
inline constexpr char kAesErrRandom[] = "No random salt could be made.";
inline constexpr char kAesErrCipher[] = "The cipher failed.";

} // namespace orvex::text

namespace orvex::text {

// ---- Scan pass: unexpected errors (our own wording) ----
inline constexpr char kUnexpectedScanError[] = "Unexpected error in the scan pass: ";

} // namespace orvex::text

namespace orvex::text {

// ---- options: option commands, scan interval, start at login, backups and restores ----
// "Overwrite Existing Files": the question is these pieces around the destination and done folders.
inline constexpr char kOverwriteOptionsTitle[] = "File Overwrite Options";
inline constexpr char kOverwriteAskStart[] =
    " Are you sure you want to overwrite existing files?\r\n\r\nIf a previous encrypted file exists in the folder ";
inline constexpr char kOverwriteAskMiddle[] =
    "\r\nit will be overwritten\r\n\r\nand if the orginal file exists in the folder ";
inline constexpr char kOverwriteAskEnd[] = "\r\nit will be overwritten!";
// "Turn Off Loging"
inline constexpr char kLoggingOptionsTitle[] = "Logging Options";
inline constexpr char kLoggingOffQuestion[] =
    "If logging is turned off entries in the Activies Log will stop logging and events will not be captured. Is "
    "this OK?";
inline constexpr char kKeepLogging[] = "Ok then this program will keep logging.";
inline constexpr char kUserTurnedOffLogging[] = "User Turned off Logging";
inline constexpr char kUserTurnedOnLogging[] = "User Turned on Logging";
// The coupling of the two start-up options
inline constexpr char kRunningOptionsTitle[] = "Running Options";
inline constexpr char kStartOnLoadNotChecked[] =
    "Menu option 'Start Up Options - Start and Run Continually at program Start Up' is not checked.\r\nThis option "
    "must be checked in order to run minimized.\r\n\r\nWould you like to check this option?";
inline constexpr char kWillNotRunMinimized[] = "Ok then this program will not run minimized at start up.";
inline constexpr char kRunMinimizedNow[] = "Would you like to run minimized now?";
inline constexpr char kRunNormalNotChecked[] =
    "Menu option 'Start Up Options - Run Normal (Not Minimized) at Start Up' is not checked.\r\nThis option can not "
    "be unchecked (i.e. Does NOT run continuously) until Menu option \r\n'Start Up Options - Run Normal (Not "
    "Minimized) at Start Up (i.e. Does NOT Run minimized') is checked.\r\n\r\nWould you like to check this option "
    "now?\r\nIf so the program will run NOT minimized and NOT continuously at start up";
inline constexpr char kWillRunMinimizedAndContinuously[] =
    "Ok then this program will run minimized and continuously at start up.";
// Start at login
inline constexpr char kRunValueName[] = "Varn-Orvex";
inline constexpr char kStartupProgramName[] = "Orvex"; // the program file the entry starts
inline constexpr char kStartupRefusedInPass[] =
    "Please confirm file change notification by closing the PopUp at the bottom left\r\nhand corner of your "
    "screen, by clicking the X to close.\r\nThen try here again!";
inline constexpr char kAddedToStartup[] = "Orvex Now Added to Start UP.  On the next boot Orvex will be take affect.";
inline constexpr char kRemovedFromStartup[] = "Orvex is Now Removed Start UP. ";
// Our own: the start-at-login entry could not be written or removed.
inline constexpr char kNotAddedToStartup[] = "Orvex could NOT be added to Start UP.";
inline constexpr char kNotRemovedFromStartup[] = "Orvex could NOT be removed from Start UP.";

// Backups and restores
inline constexpr char kConfigBackupFolder[] = "Config Backup";
inline constexpr char kLastConfigBackupFolder[] = "Last Config Backup";
inline constexpr char kConfigNotSavedToBackup[] = "Configruation file has NOT been saveed to the backup folder.";
inline constexpr char kConfigBackedUp[] = "Current config file is backed up.";
inline constexpr char kConfigNotBackedUp[] = "Current Config File is NOT backed up.";
inline constexpr char kPasswordNotSavedToBackup[] = "Password file has NOT been saveed to the backup folder.";
inline constexpr char kPasswordBackedUp[] = "Password file is backed up.";
inline constexpr char kPasswordNotBackedUp[] = "Password File is NOT backed up.";
inline constexpr char kConfigNotRestored[] = "Configruation file has NOT been restored from backup.";
// The normal backup's failed copy says it with the word spelled right.
inline constexpr char kConfigNotRestoredNormal[] = "Configuration file has NOT been restored from backup.";
inline constexpr char kConfigRestored[] = "Configruation file has been restored from backup.";
inline constexpr char kConfigRestoreErrorSuffix[] = "   Configruation file has NOT been restored from backup.";
inline constexpr char kPasswordNotRestored[] = "Password file has NOT been restored from backup.";
inline constexpr char kPasswordRestored[] = "Password file has been restored from backup.";
inline constexpr char kPasswordRestoreErrorSuffix[] = "   Password file has NOT been restored from backup.";
inline constexpr char kPasswordNormalRestoreErrorSuffix[] = "  Password file has NOT been restored from backup.";
// Our own: where a restore keeps the live file it replaces ("<name>.before-restore").
inline constexpr char kBeforeRestoreSuffix[] = ".before-restore";
// Our own: logged when a backup copy is not replaced, then the backup copy's path.
inline constexpr char kSettingsNotBackedUpUnusable[] =
    "The settings file does not read whole and was not backed up; the earlier backup stays: ";
inline constexpr char kDatabaseNotBackedUpUnusable[] =
    "The password database is not usable and was not backed up; the earlier backup stays: ";
inline constexpr char kSettingsBackupKept[] =
    "This run's settings replaced a file that did not read whole; the earlier backup stays: ";

// Utility procedures of the main window
inline constexpr char kConversionErrorPrefix[] = "Error: ";
inline constexpr char kFileNotCreated[] = "ERROR: File NOT created ";
inline constexpr char kConversionTimeOut[] = "ERROR: Time Out... File NOT created ";
inline constexpr char kOperationComplete[] = "Operation Complete";
inline constexpr char kFileOperationsTitle[] = "File Operations";
inline constexpr char kFolderNotValidOnOs[] = "Folder Not Valid on this OS";
inline constexpr char kShellCopy[] = "COPY";
inline constexpr char kShellMove[] = "MOVE";
inline constexpr char kShellRename[] = "RENAME";
inline constexpr char kShellDelete[] = "DELETE";

} // namespace orvex::text

namespace orvex::text {
// ---- passwords: the password database ----
// The file name is kPasswordFileName (main window block).
inline constexpr char kPasswordTable[] = "EncDecPasswords";
inline constexpr char kDbKindAccess[] = "MSACCESS";
inline constexpr char kMissingDataBase[] = "Missing Data Base";
inline constexpr char kNoPasswordsDefined[] = "There is not any passwords defined.";
} // namespace orvex::text

namespace orvex::text {

// ---- Password editor window ----
inline constexpr char kPwWindowName[] = "frmZIVavevazud";
inline constexpr char kPwCaption[] = "Add/Edit Passwords";
inline constexpr char kPwFontFamily[] = "MS Sans Serif";
inline constexpr char kPwHeading[] = "    Encryption/Decryption Passwords";
inline constexpr char kPwEnterHere[] = "Enter password here";
inline constexpr char kPwCaseNote[] = "Note: Case Sensitive";
inline constexpr char kPwActive[] = "Active";
inline constexpr char kPwAdd[] = "Add >>";
inline constexpr char kPwDelete[] = "Delete from List <<";
inline constexpr char kPwDeleteTip[] = "Names deleted from this list will have to be manually reentered";
inline constexpr char kPwEdit[] = "Edit >>";
inline constexpr char kPwExit[] = "Exit";
inline constexpr char kPwSelectBelow[] = "Select Below to Edit ";
inline constexpr char kPwColumnPassword[] = "Password";
inline constexpr char kPwColumnActive[] = "Active";
inline constexpr char kPwTrue[] = "True";
inline constexpr char kPwFalse[] = "False";
inline constexpr char kPwMustBeEntered[] = "A password must be entered!";
inline constexpr char kPwNotActiveQuestion[] = "This password is not the active password is this OK?";
inline constexpr char kPwActiveTitle[] = "Active Password";
inline constexpr char kPwDeleteActiveQuestion[] =
    "This password is the active password  are you sure you want to delete this password?";
inline constexpr char kPwNotAscii[] =
    "This password was not saved: files are encrypted under the password's ASCII bytes, so a password may "
    "hold only ASCII characters (letters, digits, punctuation and blanks, without accents).";
inline constexpr char kPwHoldsNul[] =
    "This password was not saved: it holds a NUL character, and no file can be encrypted under it.";

} // namespace orvex::text

namespace orvex::text {

// ---- About box ----
inline constexpr char kAboutWindowName[] = "frmAbout";
inline constexpr char kAboutCaptionPrefix[] = "About ";
inline constexpr char kAboutVersionPrefix[] = "Version ";
inline constexpr char kAboutCopyright[] = "Copyright \u00A9 ";
inline constexpr char kAboutDateLabel[] = "The Software Executable Date is :";
inline constexpr char kAboutOk[] = "OK";
inline constexpr char kAboutSysInfo[] = "&System Info...";
inline constexpr char kSysInfoUnavailable[] = "System Information Is Unavailable At This Time";

// ---- History viewer ----
inline constexpr char kHistoryWindowName[] = "frmHistory";
inline constexpr char kHistoryCaption[] = "History";
inline constexpr char kHistoryFilesHeader[] = "Files";
inline constexpr char kHistoryLoad[] = "Load Selected History";
inline constexpr char kHistoryExit[] = "Exit";
inline constexpr char kHistoryInfoWindowName[] = "frmHistoryInfo";
inline constexpr char kHistoryInfoCaption[] = "History Log";

} // namespace orvex::text

namespace orvex::text {

// ---- Weekly auto-delete: the schedule, the delete run and the schedule dialog ----
inline constexpr const char* kWeekdayItems[] = {"-None-",   "Monday", "Tuesday",  "Wednesday",
                                               "Thursday", "Friday", "Saturday", "Sunday"};
inline constexpr char kAm[] = "AM";
inline constexpr char kPm[] = "PM";
inline constexpr char kScheduled[] = "Scheduled: ";
inline constexpr char kFileCreateDate[] = "  File Create Date > ";
inline constexpr char kDeletingFile[] = "Executing Weekly Delete ...Deleting File: ";
// Our own: the done folder cannot be used, so the run deletes nothing (then the folder setting as it is).
inline constexpr char kDeleteSkipped[] = "Weekly Delete skipped: the Done folder is not a full path of an existing "
                                         "folder other than the root: ";
// The schedule dialog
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

namespace orvex::text {

// ---- Folder picker: the four "..." buttons and the folder dialog ----
inline constexpr char kPickerTitle[] = "Select Current Folder or Create New Folder";
inline constexpr char kPickerDefaultTitle[] = "Select a Folder";
inline constexpr char kPickerCreate[] = "Create";
inline constexpr char kPickerOk[] = "OK";
inline constexpr char kPickerCancel[] = "Cancel";
inline constexpr char kNewFolderPrompt[] = "Enter a name for your new folder";
inline constexpr char kNewFolderTitle[] = "Create Folder";
inline constexpr char kFolderExists[] = "A Folder of that name already exists.\r\nPlease enter a different name";
inline constexpr char kFolderBrowserTitle[] = "Quenby Enterprises Folder Browser";
inline constexpr char kRootRefused[] = "You can not define a root of any drive!";
// Our own: a name that is not one folder name, a folder that could not be made, a path the settings
// file cannot hold.
inline constexpr char kFolderNameRefused[] =
    "A folder name can not be empty, \".\" or \"..\", and can not hold \"/\".\r\nPlease enter a different name";
inline constexpr char kFolderNotCreated[] = "The folder could not be created: ";
inline constexpr char kFolderNotStorable[] =
    "This folder can not be kept in the settings: its path holds a double quote or a line break.\r\n"
    "Please choose or create another folder.";

} // namespace orvex::text
