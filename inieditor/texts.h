#pragma once
// Every text the INI editor and its INI-file class show, exactly as they have always been worded.
// Tests compare against these constants.

namespace orvex::initext {

// ---- INI-file class ----
inline constexpr char kNotRegistered[] = "[Section] and FileName Not Registered in Private.Ini!";
inline constexpr char kLogicErrorTitle[] = "IniFile Logic Error";
inline constexpr char kDefaultSection[] = "General";
inline constexpr char kIniExtension[] = ".INI";
inline constexpr char kWinIniName[] = "WIN.INI";
inline constexpr char kTrue[] = "True";
inline constexpr char kFalse[] = "False";

} // namespace orvex::initext
