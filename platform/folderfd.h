#pragma once
// Files reached through a folder held open, so that nothing done to the folder's path meanwhile (a folder
// renamed away, a symbolic link put in its place) can lead a step anywhere else.

#include <filesystem>
#include <string>
#include <sys/types.h>

namespace orvex {

// A file named by the open folder it lies in and its name there. `folderFd` AT_FDCWD: `name` is a path.
struct FileInFolder {
    int folderFd = -1;
    std::string name;
};

// The path of entry `name` of the open folder `folderFd` through the process's table of open files
// ("/proc/self/fd/<fd>/<name>"): it leads into that very folder, wherever the folder's own path now leads.
// `name` itself for AT_FDCWD.
std::string pathThroughOpenFolder(int folderFd, const std::string& name);

// Opens the folder `name` of the open folder `folderFd` without following a link. -1 on failure (errno).
int openSubfolder(int folderFd, const std::string& name);

// Moves `file` to `target` and fails instead of replacing an existing target, as moveNoReplace does; the
// file is reached only through its open folder. On failure errno says why and the file stays.
bool moveNoReplaceFrom(const FileInFolder& file, const std::filesystem::path& target);

// Moves `source` to the entry `to` of an open folder, never replacing, as moveNoReplaceFrom.
bool moveNoReplaceInto(const std::filesystem::path& source, const FileInFolder& to);

} // namespace orvex
