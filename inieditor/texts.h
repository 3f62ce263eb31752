/*
 * Holds every text the INI editor and its INI-file class show, as named constants grouped by where
 * they appear. Many are fragments that open or close a quote and fit around a name:
 * kDeleteSectionAsk, a name such as Paths and kAskEnd give "Delete Section 'Paths'?". Since tests
 * compare against these constants, any change to a character changes what a test expects as well
 * as what the user reads.
 */
#pragma once
// Every text the INI editor and its INI-file class show, word for word as the user sees it.
// Tests compare against these constants.

namespace orvex::initext {

// ---- INI-file class ----
inline constexpr char kNotRegistered[] = "[Section] and FileName Not Registered in Private.Ini!";
// Title that goes with kNotRegistered.
inline constexpr char kLogicErrorTitle[] = "IniFile Logic Error";
// Section name used when none is given.
inline constexpr char kDefaultSection[] = "General";
// Carries its leading dot and is upper case, unlike kDialogDefaultExt, which has no dot.
inline constexpr char kIniExtension[] = ".INI";
inline constexpr char kWinIniName[] = "WIN.INI";
// Boolean values are written to and read from the file as these two words.
inline constexpr char kTrue[] = "True";
inline constexpr char kFalse[] = "False";

// ---- Editor window: opening, parsing and display ----
inline constexpr char kDesignCaption[] = "INI EDIT";
// Body and title of the confirmation asked on exit.
inline constexpr char kAreYouSure[] = "Are You Sure?";
inline constexpr char kExitTitle[] = "Exit...";
// Body and title of the box shown for a file that is invalid or empty.
inline constexpr char kInvalidFile[] = "Invalid or Empty INI File!";
inline constexpr char kInvalidTitle[] = "Invalid";
// These two enclose a file name after kDesignCaption, for example "INI EDIT - 'r.ini'".
inline constexpr char kCaptionOpen[] = " - '";
inline constexpr char kCaptionClose[] = "'";
// Headers of the key and value columns.
inline constexpr char kColumnKey[] = "Key";
inline constexpr char kColumnValue[] = "Value";
// Status bar panels that show the state of the Caps Lock and Num Lock keys.
inline constexpr char kPanelCaps[] = "CAPS";
inline constexpr char kPanelNum[] = "NUM";
// The status fragments fit around counts and names, for example 3, kStatusSections, 12 and
// kStatusKeys give "3 Sections - 12 Keys"; kStatusValue, kStatusInKey and kStatusClose wrap a
// value and its key.
inline constexpr char kStatusSections[] = " Sections - ";
inline constexpr char kStatusKeys[] = " Keys";
inline constexpr char kStatusInSection[] = " keys/values in section '";
inline constexpr char kStatusKeysIn[] = " Keys in '";
inline constexpr char kStatusValue[] = "Value '";
inline constexpr char kStatusInKey[] = "' in key '";
inline constexpr char kStatusClose[] = "'";

// ---- Editor window: file commands, toolbar and views ----
inline constexpr char kDialogDefaultExt[] = "ini";
inline constexpr char kDialogOpenTitle[] = "Open INI";
// Pairs of description and pattern, all separated by "|".
inline constexpr char kDialogFilter[] = "INI Files|*.ini|All Files|*.*";
inline constexpr char kDialogNewTitle[] = "Create new INI File...";
inline constexpr char kNewSection[] = "New Section";
inline constexpr char kNewKey[] = "New Key";
inline constexpr char kNewValue[] = "New Value";
// Lower-case file names, kept apart from the toolbar keys kKeyWinIni and kKeySystemIni, which name
// buttons rather than files.
inline constexpr char kWinIni[] = "win.ini";
inline constexpr char kSystemIni[] = "system.ini";
// Tooltip texts; the toolbar keys below identify the buttons and are never shown.
inline constexpr char kTipBack[] = "Back";
inline constexpr char kTipForward[] = "Forward";
inline constexpr char kTipDelete[] = "Delete";
inline constexpr char kTipWordPad[] = "Open Ini in WordPad";
inline constexpr char kTipRefresh[] = "Refresh";
inline constexpr char kTipExit[] = "Exit";

// Toolbar button keys.
inline constexpr char kKeyStart[] = "tbStart";
inline constexpr char kKeyNew[] = "New";
inline constexpr char kKeyOpen[] = "Open INI";
inline constexpr char kKeyClose[] = "Close";
inline constexpr char kKeyExit[] = "Exit";
inline constexpr char kKeyWinIni[] = "Win.ini";
inline constexpr char kKeySystemIni[] = "System.ini";
inline constexpr char kKeyGridlines[] = "View Gridlines";
inline constexpr char kKeyFind[] = "Find";
inline constexpr char kKeyWordPad[] = "WordPad";
inline constexpr char kKeyLeft[] = "Left";
inline constexpr char kKeyRight[] = "Right";
inline constexpr char kKeyDelete[] = "Delete";
inline constexpr char kKeyRefresh[] = "Refresh";
inline constexpr char kKeyRename[] = "Rename";
inline constexpr char kKeyAbout[] = "about";

// Menu captions.
inline constexpr char kMenuFile[] = "&File";
inline constexpr char kMenuFileExit[] = "&Exit";
inline constexpr char kMenuEdit[] = "&Edit";
inline constexpr char kMenuEditWordPad[] = "&Edit in WordPad";
inline constexpr char kMenuEditRename[] = "&Rename";
inline constexpr char kMenuEditFind[] = "&Find";
inline constexpr char kMenuEditDelete[] = "&Delete";
inline constexpr char kMenuView[] = "&View";
inline constexpr char kMenuViewStatusbar[] = "&Status Bar";
inline constexpr char kMenuViewToolbar[] = "&Toolbar";
inline constexpr char kMenuViewGridlines[] = "&View GridLines";
inline constexpr char kMenuViewIcons[] = "&Icons";
inline constexpr char kMenuViewSmallIcons[] = "S&mall Icons";
inline constexpr char kMenuViewList[] = "&List";
inline constexpr char kMenuViewDetails[] = "&Details";
inline constexpr char kMenuViewRefresh[] = "&Refresh";
inline constexpr char kMenuPop[] = "&pop";
inline constexpr char kMenuCreate[] = "&Create";
inline constexpr char kMenuCreateSection[] = "Create &Section";
inline constexpr char kMenuCreateKeyValue[] = "Create &Key/Value";
inline constexpr char kMenuRename[] = "&Rename";
inline constexpr char kMenuDelete[] = "&Delete";
inline constexpr char kMenuDeleteSection[] = "Delete &Section";
inline constexpr char kMenuDeleteKey[] = "Delete &Key";
inline constexpr char kMenuDeleteValue[] = "Delete &Value";
inline constexpr char kMenuExpande[] = "&Expande";
inline constexpr char kMenuExpandeAll[] = "Expande &All";
inline constexpr char kMenuCollapse[] = "Co&llapse";
inline constexpr char kMenuCollapseAll[] = "Colla&pse All";
inline constexpr char kMenuRefresh[] = "Re&fresh";

// ---- Editor window: creating, renaming and deleting entries ----
inline constexpr char kDeleteSectionAsk[] = "Delete Section '";
inline constexpr char kDeleteSectionTitle[] = "Delete Section...";
inline constexpr char kDeleteKeyAsk[] = "Delete Key '";
inline constexpr char kDeleteKeyTitle[] = "Delete Key...";
inline constexpr char kDeleteValueAsk[] = "Delete value '";
inline constexpr char kDeleteValueTitle[] = "Delete value...";
inline constexpr char kAskEnd[] = "'?";
// kSectionTaken or kKeyTaken, the name and kTakenEnd give "Section 'X' already exists!".
inline constexpr char kSectionTaken[] = "Section '";
inline constexpr char kKeyTaken[] = "Key '";
inline constexpr char kTakenEnd[] = "' already exists!";
inline constexpr char kRenameSectionTitle[] = "Rename Section...";
// The Ask fragment, the old name, kWith and the new name form the question.
inline constexpr char kRenameSectionAsk[] = "Change section '";
inline constexpr char kRenameKeyTitle[] = "Rename Key...";
inline constexpr char kRenameKeyAsk[] = "Change Key '";
inline constexpr char kChangeValueTitle[] = "Change Value...";
inline constexpr char kChangeValueAsk[] = "Change value '";
inline constexpr char kWith[] = "' with '";
// Shown with kNumberNameTitle.
inline constexpr char kNumberName[] = "Please choose a name with at least a letter!";
inline constexpr char kNumberNameTitle[] = "Invalid Section...";
// kErrorSeparator sits between the two parts of the error inside the quote that kErrorAsk opens
// and kErrorEnd closes.
inline constexpr char kErrorAsk[] = "Error '";
inline constexpr char kErrorSeparator[] = " - ";
inline constexpr char kErrorEnd[] = "' occured.";
inline constexpr char kErrorTitle[] = "Error";

// ---- Editor window: drag and drop ----
inline constexpr char kReplaceAsk[] = "Key '";
inline constexpr char kReplaceIn[] = "' already exists in '";
inline constexpr char kReplaceEnd[] = "'!\nReplace?";
inline constexpr char kReplaceTitle[] = "Replace Key...";

// ---- Editor window: the find window, our own ----
inline constexpr char kFindTitle[] = "Find...";
inline constexpr char kFindLabel[] = "Find what:";
inline constexpr char kFindNoMatch[] = "No match!";

// ---- Editor window: refusals of our own, where a name or a write would damage the file ----
inline constexpr char kBadSectionName[] =
    "A section name cannot be empty, begin or end with a blank, or hold \"]\" or a line break.";
// Lists the rules for key names, including "=" and a leading ";" or "[", which would make the line
// read as something other than a key.
inline constexpr char kBadKeyName[] =
    "A key name cannot be empty, begin or end with a blank, begin with \";\" or \"[\", or hold \"=\" or a line break.";
// A line break in a value would split its line in two.
inline constexpr char kBadValue[] = "A value cannot hold a line break.";
// Shown when typed text has no character in the file's 8-bit code page; the text also says that
// the file was left unchanged.
inline constexpr char kNotInCodePage[] = "The file keeps this text in its 8-bit code page (Windows-1252), which has no "
                                         "character for something typed here. Nothing was changed.";
// The description of the general error when the file holds nothing for a delete or a rename to change.
inline constexpr char kSectionNotInFile[] = "The file holds no section '";
// kKeyNotInFile, the key, kNotInSection, the section and kNotInFileEnd give "The file holds no key
// 'k' in section 's'".
inline constexpr char kKeyNotInFile[] = "The file holds no key '";
inline constexpr char kNotInSection[] = "' in section '";
inline constexpr char kNotInFileEnd[] = "'";
// Shown when a write fails; this is kept apart from the not-in-file texts, as the tests require.
inline constexpr char kWriteFailed[] =
    "The file could not be changed (it may be read-only, or its folder may be missing). It is shown as it is now.";

} // namespace orvex::initext
