#pragma once
// The texts of the folder dialog. Each is kept character for character; the tests compare against these
// constants.

namespace orvex::text {

// The title the main window's four "..." buttons give the dialog.
inline constexpr char kPickerTitle[] = "Select Current Folder or Create New Folder";
// The dialog's own title when it is given none, and its buttons.
inline constexpr char kPickerDefaultTitle[] = "Select a Folder";
inline constexpr char kPickerCreate[] = "Create";
inline constexpr char kPickerOk[] = "OK";
inline constexpr char kPickerCancel[] = "Cancel";

} // namespace orvex::text
