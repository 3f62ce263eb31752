#pragma once
// The four working folders as the "..." buttons number them, what a folder chosen for one of them does
// to the settings, and the folder dialog's Create command.

#include "core/base/settings.h"

#include <optional>
#include <string>

namespace orvex {

struct Context;

// 1 source, 2 destination, 3 done, 4 reject.
inline constexpr int kFolderSlots = 4;
std::string& folderSetting(Settings& s, int index);

enum class FolderChoice {
    Unchanged,  // the dialog was cancelled: nothing changes and nothing is shown
    Root,       // "/": the setting is emptied and Label2 says why; the path box keeps its text
    Unstorable, // the settings file cannot hold the path: a box says so and nothing changes
    Set,        // the setting holds the path; the reject folder is saved at once, the others with the next save
};

// Applies the dialog's result (empty when it was cancelled) to slot `index`.
FolderChoice applyChosenFolder(Context& ctx, int index, const std::string& chosen);

// True when `name` is one folder name: not empty, not "." or "..", without "/" or NUL.
bool isSingleFolderName(const std::string& name);

// Create: asks for a name and makes that folder inside `parent`. Returns the folder to select next: the
// new folder, or `parent` after a box when the name is refused, already taken or cannot be made. Nullopt
// when the input box was cancelled or left empty: nothing is made and nothing is said.
std::optional<std::string> CreateFolderClick(Context& ctx, const std::string& parent);

} // namespace orvex
