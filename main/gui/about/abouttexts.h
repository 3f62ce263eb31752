#pragma once
// The texts of the about box. Each is kept character for character; the tests compare against these
// constants.

namespace orvex::text {

inline constexpr char kAboutWindowName[] = "frmAbout";
inline constexpr char kAboutCaptionPrefix[] = "About ";
inline constexpr char kAboutVersionPrefix[] = "Version ";
inline constexpr char kAboutCopyright[] = "Copyright \u00A9 ";
inline constexpr char kAboutDateLabel[] = "The Software Executable Date is :";
inline constexpr char kAboutOk[] = "OK";
inline constexpr char kAboutSysInfo[] = "&System Info...";
inline constexpr char kSysInfoUnavailable[] = "System Information Is Unavailable At This Time";

} // namespace orvex::text
