#pragma once
// The texts of the option commands, start at login, backups and restores, and the main window's utility
// procedures. Each is kept character for character, spellings and double blanks included; the tests compare
// against these constants.

namespace orvex::text {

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
// The start-at-login entry could not be written or removed.
inline constexpr char kNotAddedToStartup[] = "Orvex could NOT be added to Start UP.";
inline constexpr char kNotRemovedFromStartup[] = "Orvex could NOT be removed from Start UP.";

// Backups and restores (the backup folders' names are in core/base/datafoldertexts.h)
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
// Where a restore keeps the live file it replaces ("<name>.before-restore").
inline constexpr char kBeforeRestoreSuffix[] = ".before-restore";
// Logged when a backup copy is not replaced, then the backup copy's path.
inline constexpr char kSettingsNotBackedUpUnusable[] =
    "The settings file does not read whole and was not backed up; the earlier backup stays: ";
inline constexpr char kDatabaseNotBackedUpUnusable[] =
    "The password database is not usable and was not backed up; the earlier backup stays: ";
inline constexpr char kSettingsBackupKept[] =
    "This run's settings replaced a file that did not read whole; the earlier backup stays: ";
// Logged by the exit backup while a settings file that did not read whole is kept beside the settings file
// (then its path, the second text and the backup copy's path).
inline constexpr char kSettingsBackupKeptWhileUnreadable[] = "A settings file that did not read whole is kept as ";
inline constexpr char kSettingsBackupKeptUntilRemoved[] = "; until it is removed, the earlier backup stays: ";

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
