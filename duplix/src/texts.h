#pragma once
// Every text the file-copy component shows or records.

namespace duplixor::texts {

// Source of a recorded error: a class name directly followed by a procedure text.
inline constexpr char kDuplixClass[] = "Duplix";
inline constexpr char kDuplixErrorClass[] = "DuplixError";

inline constexpr char kGetSourceFileNameProc[] = "GetSourceFileName Get;";
inline constexpr char kGetTargetFileNameProc[] = "GetTargetFileName Get;";
inline constexpr char kAddFileToCopyProc[] = "AddFileToCopy;";
inline constexpr char kCopyFileProc[] = "CopyFile;";
inline constexpr char kCopyAllFilesProc[] = "CopyAllFiles;";
inline constexpr char kRemoveFileProc[] = "RemoveFile;";
inline constexpr char kRaiseCurrentProc[] = "RaiseCurrent;";

inline constexpr char kIndexInvalid[] = "The index suppplied is invalid.";
inline constexpr char kSameNames[] = "The file name and target are the same.";
inline constexpr char kNoData[] = "The file has no data.";
inline constexpr char kCancelled[] = "Operation was cancelled.";
inline constexpr char kDeleteFailedStart[] = "Failed to delete the partially copied file ";
inline constexpr char kDeleteFailedEnd[] = " when the operation was cancelled.";
inline constexpr char kRemoveFailedStart[] = "Could not remove the file ";
inline constexpr char kRemoveFailedEnd[] =
    " from the collection of files to copy because it could not be found in the collection.";
inline constexpr char kOverwriteFailedStart[] = "Failed to overwrite '";
inline constexpr char kOverwriteFailedMiddle[] = "'.\rThe file has been saved under :\r'";
inline constexpr char kOverwriteFailedEnd[] = "'";
inline constexpr char kFileStart[] = "The file '";
inline constexpr char kNotExistEnd[] = "' does not exist.";
inline constexpr char kExistsEnd[] = "' already exists.\rSpecify the OverwriteExisting flag to overwrite the file.";
// What stands at the target, with OverwriteExisting given, is a folder, a FIFO, a device or a link to none
// of them or to nothing.
inline constexpr char kNotRegularEnd[] = "' is not a regular file, so it cannot be overwritten.";

// Fallback texts of failed system calls.
inline constexpr char kOpenFileFailed[] = "The OpenFile function failed.";
inline constexpr char kCreateFileFailed[] = "The CreateFile function failed.";
inline constexpr char kReadFileFailed[] = "The ReadFile function failed.";
inline constexpr char kWriteFileFailed[] = "The WriteFile function failed.";
inline constexpr char kVersionFailed[] = "The API call to GetVersionEx() failed.";

// Prefixes of a raised error's description.
inline constexpr char kNoErrorPrefix[] = "No Error : ";
inline constexpr char kInternalPrefix[] = "Sonaret Error : ";
inline constexpr char kWin32sPrefix[] = "Windows 32S (Version ";
inline constexpr char kWin9xPrefix[] = "Windows 95/98 (Version ";
inline constexpr char kWinNtPrefix[] = "Windows NT (Version ";
inline constexpr char kVersionEnd[] = ") Error : ";

// Runtime failures caught inside the component, with the numbers and texts clients know them by.
inline constexpr char kRuntimeSource[] = "Duplixor";
inline constexpr char kOverflow[] = "Overflow";
inline constexpr char kOutOfMemory[] = "Out of memory";
inline constexpr char kSubscriptOutOfRange[] = "Subscript out of range";
inline constexpr char kTypeMismatch[] = "Type mismatch";
inline constexpr char kFileNotFound[] = "File not found";
inline constexpr char kObjectNotSet[] = "Object variable or With block variable not set";
inline constexpr char kAutomationError[] = "Automation error";

// The progress window.
inline constexpr char kWindowCaption[] = "Copying";
inline constexpr char kDuplixingCaption[] = "File Copying.....";
inline constexpr char kFromToCaption[] = "Copying From ... To ...";
inline constexpr char kCancelCaption[] = "Cancel";
inline constexpr char kCountdownCaption[] = "40 Seconds Remaining";
inline constexpr char kFrom[] = "From '";
inline constexpr char kTo[] = "' To '";
inline constexpr char kToEnd[] = "' ";
inline constexpr char kAs[] = " As '";
inline constexpr char kAsEnd[] = "'";
inline constexpr char kAnimationFile[] = "Duplix.avi";

} // namespace duplixor::texts
