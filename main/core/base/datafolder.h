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

// Creates the three levels of the data folder, one at a time, where missing.
void createDataFolderLevels(const Context& ctx);

enum class StartupStatus { Continue, EndSilently };

// Looks ProgramFiles up again; ends the program (returned as a status) when it is empty, otherwise
// creates the data folder's levels.
StartupStatus CreateAppDataFolder(Context& ctx);

// The program's version, as built.
const char* programVersion();

} // namespace orvex
