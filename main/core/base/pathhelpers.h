#pragma once
// Small path and file helpers shared by the whole program. The separator is "/"; a backslash is an
// ordinary character in a file name. A hidden entry is one whose name begins with ".".

#include <cstdint>
#include <functional>
#include <string>

namespace orvex {

struct Context;

// The text after the last "/" (empty when the path ends with "/"); the whole path when there is none.
std::string GetFileNameFromPath(const std::string& path);

// An extension of 1 to 4 characters (the text after a dot among the last five characters, nearest the
// end first), or "Unknown".
std::string GetFileExtension(const std::string& path);

// True when a folder, or a file, that is not hidden exists at the path.
bool IsFolderPresent(const std::string& path);

// True when something other than a folder exists at the path, hidden or read-only included.
bool IsFilePresent(const std::string& path);

// Creates one folder level (mode 0700) when it is missing; never a chain. Errors are ignored.
void CreateFolderIfMissing(const std::string& path);

// True when anything at all (a file, a folder, a dangling link) holds the path.
bool nameTaken(const std::string& path);

// A free name in `folder` for a file called `name` whose own name is taken there: "yyyyMMdd HHmmss_<name>"
// at the current time, numbered "yyyyMMdd HHmmss_2_<name>" and on when two such names fall in one second.
std::string timeStampedPath(const Context& ctx, const std::string& folder, const std::string& name);
// The same form of name, the first one that `isFree` accepts (for a name that must be free in more than
// one folder).
std::string timeStampedName(const Context& ctx, const std::string& name,
                            const std::function<bool(const std::string& candidate)>& isFree);

// `path` when nothing holds that name, else the first free one of "<path>.2", "<path>.3", ...
std::string firstFreePath(const std::string& path);

// Deletes the entry `name` of the open folder `dirFd` (AT_FDCWD: `name` is a path); a link is removed, not
// followed. A read-only file (one its owner may not write) is not deleted. False when the entry stays.
bool deleteFileAt(int dirFd, const std::string& name);

// Deletes a file as deleteFileAt does; tells the operator "Error deleting File" when it cannot.
void KillFile(Context& ctx, const std::string& path);
// The box KillFile shows for a file it could not delete.
void ShowKillFileError(Context& ctx);

// The error box for a failed step of a procedure; number 58 (file already exists) shows nothing.
void ShowModuleError(Context& ctx, const std::string& module, const std::string& procedure, int32_t number,
                     const std::string& description);

} // namespace orvex
