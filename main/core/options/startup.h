#pragma once
// Starting the program when the user logs in: the value "Varn-Orvex" of the per-user Run key, which
// the registry keeps as the desktop entry $XDG_CONFIG_HOME/autostart/Varn-Orvex.desktop.

#include <string>

namespace orvex {

struct Context;
class Registry;

// The program the entry starts: the program folder and the fixed name "Orvex", whatever name the
// running program was started under.
std::string startupProgramPath(const Context& ctx);

// Writes the entry. True when it was written.
bool AddToStartup(const Context& ctx, Registry& registry);

// Removes the entry. True when no entry remains (it was removed, or there was none).
bool RemoveFromStartup(Registry& registry);

} // namespace orvex
