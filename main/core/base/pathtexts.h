#pragma once
// The texts of the path and file helpers. Each is kept character for character, double blanks included;
// the tests compare against these constants.

namespace orvex::text {

inline constexpr char kUnknownExtension[] = "Unknown";
inline constexpr char kErrorDeletingFile[] = "Error deleting File";
inline constexpr char kModuleErrorTitle[] = "Error.";
inline constexpr char kModuleErrorModule[] = "Error in module: ";
inline constexpr char kModuleErrorProcedure[] = ", Procedure: ";
inline constexpr char kModuleErrorNumber[] = ".  Error ";
inline constexpr char kRejectStampFormat[] = "yyyyMMdd HHmmss"; // then "_" and the file name

} // namespace orvex::text
