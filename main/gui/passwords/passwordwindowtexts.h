/*
 * Holds the fixed texts of the password editor as UTF-8 C strings, which the window turns into
 * QStrings for captions, boxes and list cells.
 */
#pragma once
// The texts of the password editor window. Each is kept character for character, spellings and double
// blanks included; the tests compare against these constants.

namespace orvex::text {

// Used as the window's objectName, not as visible text.
inline constexpr char kPwWindowName[] = "frmZIVavevazud";
inline constexpr char kPwCaption[] = "Add/Edit Passwords";
inline constexpr char kPwFontFamily[] = "MS Sans Serif";
// The leading blanks are part of the heading and shift it to the right within its label.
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
// The True and False texts are written into the Active column and compared back by
// ListView1_Click, so changing either affects both places.
inline constexpr char kPwTrue[] = "True";
inline constexpr char kPwFalse[] = "False";
inline constexpr char kPwMustBeEntered[] = "A password must be entered!";
// The Yes/No question addSteps asks before it saves a password whose Active box is unchecked.
inline constexpr char kPwNotActiveQuestion[] = "This password is not the active password is this OK?";
inline constexpr char kPwActiveTitle[] = "Active Password";
inline constexpr char kPwDeleteActiveQuestion[] =
    "This password is the active password  are you sure you want to delete this password?";
// Shown by addSteps when keyTextFault reports a fault other than NUL; kPwHoldsNul covers the NUL
// case.
inline constexpr char kPwNotAscii[] =
    "This password was not saved: files are encrypted under the password's ASCII bytes, so a password may "
    "hold only ASCII characters (letters, digits, punctuation and blanks, without accents).";
inline constexpr char kPwHoldsNul[] =
    "This password was not saved: it holds a NUL character, and no file can be encrypted under it.";

} // namespace orvex::text
