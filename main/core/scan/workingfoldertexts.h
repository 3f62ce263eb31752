#pragma once
// What a pass says when it leaves a working folder alone. Each text is kept character for character; the
// tests compare against these constants.

namespace orvex::text {

inline constexpr char kRejectFolderPrefix[] = "Reject Folder ";
// After a folder's prefix and path: someone else could change a level on the way to it; that level's path and
// why follow.
inline constexpr char kWorkingFolderNotUsed[] = " is not used: ";
// After "Source Folder " and its path, for a source folder that would hand the program's own files to the pass.
inline constexpr char kSourceIsInDataFolder[] = " is not used: it is the program's data folder or lies in it.";
inline constexpr char kSourceHoldsDataFolder[] = " is not used: the program's data folder lies in it.";

} // namespace orvex::text
