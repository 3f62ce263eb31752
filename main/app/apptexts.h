#pragma once
// The texts of the program's start. Each is kept character for character; the tests compare against these
// constants.

namespace orvex::text {

// A second start for the same data folder starts this program from the program folder, when it is there,
// and says the second text on standard error.
inline constexpr char kOpenedMsgExe[] = "OpenedMsg.exe";
inline constexpr char kAlreadyRunning[] = "Orvex is already running";

} // namespace orvex::text
