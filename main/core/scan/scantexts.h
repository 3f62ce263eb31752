#pragma once
// The texts the scan pass shows and logs. Each is kept character for character, spellings and double
// blanks included; the tests compare against these constants.

namespace orvex::text {

inline constexpr char kFolderParametersMissing[] =
    "One or all of the folder parameters are missing. Please check below.";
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
inline constexpr char kDidNotRename[] = " did not rename file!";
inline constexpr char kDidNotMoveToReject[] = " did not move to reject folder!";
inline constexpr char kDidNotEncrypt[] = " did not encrypt!";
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
// The line logged when a file's step fails unexpectedly, then the reason.
inline constexpr char kUnexpectedErrorFor[] = "Unexpected error with file ";
// The files a pass left because another program is still writing them, then their paths.
inline constexpr char kStillBeingWritten[] = "Still being written, left for the next pass: ";
// The line logged when the pass itself fails unexpectedly, then the reason where there is one.
inline constexpr char kUnexpectedScanError[] = "Unexpected error in the scan pass: ";

} // namespace orvex::text
