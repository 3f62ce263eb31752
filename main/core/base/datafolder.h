#pragma once
// Where the program keeps its own files, the branding values, and the environment lookups behind them.

#include <string>

namespace orvex {

struct Context;

// Looks one variable up with the ordered prefix walk and stores what it finds ("ProgramFiles",
// "ALLUSERSPROFILE" or "OS"). A variable missing altogether gets its Linux stand-in.
void ReadEnvironmentFolder(Context& ctx, const std::string& name);

// Sets the company and product names, the program title and the program file name.
void FindOutWhoAmI(Context& ctx);

// AllUsersDataFolder/<company>/<product>/Bin
std::string dataFolderPath(const Context& ctx);

// Creates the three levels of the data folder, one at a time, where missing; nothing once the folder is held
// (holdDataFolder), as openDataFolder made and checked them then.
void createDataFolderLevels(const Context& ctx);

// The data folder made and checked before the program uses it. Every level from "/" down to it must be a
// folder of the user's own or root's that neither group nor others may write; a level others may write is
// accepted only with the sticky bit (as /tmp), above a level of the user's own or root's (see
// platform/safelevels.h, which also says how links on the way are followed). Its three levels below
// AllUsersDataFolder are the program's own: made where missing (mode 0700), one at a time, and never links.
// Where AllUsersDataFolder lies in the user's home ($HOME), its missing levels below the home are made too.
struct CheckedDataFolder {
    int fd = -1;         // the data folder, open (the caller closes it); -1 when it cannot be used
    std::string folder;  // otherwise: the level that cannot be used
    std::string reason;  // and why
    bool unsafe = false; // true: someone else could change that level; false: it is missing, cannot be made or
                         // opened, or is not a folder
};
CheckedDataFolder openDataFolder(const Context& ctx);

// Reaches the data folder through `fd` (from openDataFolder) from now on, where the system lets a descriptor
// be used as a path.
void holdDataFolder(Context& ctx, int fd);

// The path through which the data folder is reached: once the checked folder is held open
// (ctx.paths.dataFolderFd), the path of that descriptor, so no one can swap a folder on the way; else
// ctx.paths.DataFolder.
std::string dataFolderAccessPath(const Context& ctx);

// The file or folder `name` of the data folder, reached through dataFolderAccessPath().
std::string dataFolderFile(const Context& ctx, const std::string& name);

// The data folder's real path, as the system gives it for the held folder (each of its levels was checked from
// "/" before the folder was held), for a library that takes only a path without links: SQLite refuses the
// descriptor's path when told to follow no link, and would resolve it to this path anyway. Without a held
// folder: ctx.paths.DataFolder.
std::string dataFolderRealPath(const Context& ctx);

// A text that begins with a path reached through the held data folder, with the folder's own path in its
// place, as the operator knows it.
std::string shownPath(const Context& ctx, const std::string& text);

enum class StartupStatus { Continue, EndSilently };

// Looks ProgramFiles up again; ends the program (returned as a status) when it is empty, otherwise
// creates the data folder's levels.
StartupStatus CreateAppDataFolder(Context& ctx);

// The program's version, as built.
const char* programVersion();

} // namespace orvex
