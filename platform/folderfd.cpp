/*
 * Moves files out of or into a folder held open by descriptor, never replacing an existing target.
 * Each move first tries renameat2 with RENAME_NOREPLACE through the descriptor. When the file
 * system refuses that rename (across file systems, or no support for the flag), it falls back to
 * moveNoReplace. The fallback uses a /proc/self/fd path so that it still resolves inside the same
 * open folder.
 */
#include "platform/folderfd.h"

#include "platform/files.h"

#include <cerrno>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

namespace orvex {

std::string pathThroughOpenFolder(int folderFd, const std::string& name) {
    // AT_FDCWD has no entry under /proc/self/fd, and `name` is already a path from the working
    // folder.
    if (folderFd == AT_FDCWD)
        return name;
    return pathOfOpenFile(folderFd) + "/" + name;
}

int openSubfolder(int folderFd, const std::string& name) {
    return ::openat(folderFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

bool moveNoReplaceFrom(const FileInFolder& file, const std::filesystem::path& target) {
    if (::renameat2(file.folderFd, file.name.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
        // Only the target's folder is synced, since it holds the new entry that must survive a
        // crash.
        syncFolder(target.parent_path());
        return true;
    }
    // Across file systems, or where the file system cannot rename without replacing: the general move,
    // still through the open folder.
    if (errno != EXDEV && errno != EINVAL && errno != ENOSYS)
        return false;
    return moveNoReplace(pathThroughOpenFolder(file.folderFd, file.name), target);
}

bool moveNoReplaceInto(const std::filesystem::path& source, const FileInFolder& to) {
    if (::renameat2(AT_FDCWD, source.c_str(), to.folderFd, to.name.c_str(), RENAME_NOREPLACE) == 0) {
        ::fsync(to.folderFd);
        return true;
    }
    // Any other errno, EEXIST above all, is the answer itself and is left for the caller with no
    // fallback.
    if (errno != EXDEV && errno != EINVAL && errno != ENOSYS)
        return false;
    return moveNoReplace(source, pathThroughOpenFolder(to.folderFd, to.name));
}

} // namespace orvex
