#pragma once
// The texts of the folder picker's rules: the Create command and the folders it refuses. Each is kept
// character for character; the tests compare against these constants.

namespace orvex::text {

inline constexpr char kNewFolderPrompt[] = "Enter a name for your new folder";
inline constexpr char kNewFolderTitle[] = "Create Folder";
inline constexpr char kFolderExists[] = "A Folder of that name already exists.\r\nPlease enter a different name";
inline constexpr char kFolderBrowserTitle[] = "Quenby Enterprises Folder Browser";
inline constexpr char kRootRefused[] = "You can not define a root of any drive!";
// A name that is not one folder name, a folder that could not be made, a path the settings
// file cannot hold.
inline constexpr char kFolderNameRefused[] =
    "A folder name can not be empty, \".\" or \"..\", and can not hold \"/\".\r\nPlease enter a different name";
inline constexpr char kFolderNotCreated[] = "The folder could not be created: ";
inline constexpr char kFolderNotStorable[] =
    "This folder can not be kept in the settings: its path holds a double quote or a line break.\r\n"
    "Please choose or create another folder.";

} // namespace orvex::text
