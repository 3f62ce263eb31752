#pragma once
// The texts of the program's start. Each is kept character for character; the tests compare against these
// constants.

namespace orvex::text {

// A second start for the same data folder starts this program from the program folder, when it is there,
// and says the second text on standard error.
inline constexpr char kOpenedMsgExe[] = "OpenedMsg.exe";
inline constexpr char kAlreadyRunning[] = "Orvex is already running";
// A folder from "/" down to the data folder could be changed by someone else; the folder's path and why
// follow.
inline constexpr char kDataFolderNotSafe[] = "Orvex cannot make sure that no one else can change its data folder: ";
// A folder on the way to the data folder is missing and cannot be made, or cannot be opened; the folder's path
// and why follow.
inline constexpr char kDataFolderUnreachable[] = "Orvex cannot make or open its data folder: ";

} // namespace orvex::text
