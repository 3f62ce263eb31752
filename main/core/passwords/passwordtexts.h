#pragma once
// The texts of the password database and of the active password. Each is kept character for character,
// double blanks included; the tests compare against these constants.

namespace orvex::text {

inline constexpr char kPasswordFileName[] = "ZIVavevazud.mdb";
inline constexpr char kPasswordTable[] = "EncDecPasswords";
inline constexpr char kDbKindAccess[] = "MSACCESS";
inline constexpr char kMissingDataBase[] = "Missing Data Base";
inline constexpr char kNoPasswordsDefined[] = "There is not any passwords defined.";
// No password is active: the box and the label that the scan pass and the password window's lookup show.
inline constexpr char kNoActivePasswordBox[] = "There is no active password.  Encryption has stopped.";
inline constexpr char kNoActivePasswordLabel[] = "There is no active password.  Encryption has stopped..";
// Why a password list is not used, as the database error box says it after the error number.
inline constexpr char kListNotOwn[] = "access permission denied: the password list is not a file of the user's own";
inline constexpr char kListRunsCode[] =
    "not authorized: the password list holds views, triggers or virtual tables, which are not run";
inline constexpr char kListNotPlainTable[] =
    "not authorized: the password list is not the plain table EncDecPasswords (Password, Active) that Orvex makes";
inline constexpr char kListRowTooLong[] =
    "string or blob too big: a row of the password list is longer than 65536 bytes";

} // namespace orvex::text
