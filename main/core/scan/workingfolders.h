#pragma once
// The check a pass makes of its four working folders before it uses them.

namespace orvex {

struct Context;

// True when the pass may use the source, destination, done and reject folders. A folder is left alone when
// someone other than the user or root could change a level on the way to it from "/" (the folder itself may
// be one that others write, as a shared inbox), and the source folder when it is the data folder, lies in it
// or, with subfolders included, holds it: no pass takes the program's own files. The folder, the level and
// the reason are logged. A folder that is missing or cannot be opened is left to the pass's own checks.
bool workingFoldersUsable(Context& ctx);

} // namespace orvex
