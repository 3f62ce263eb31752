#pragma once
// What identifies a file's content for the purpose of noticing a change: the inode, the size and the
// modification time.

#include <cstdint>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace orvex {

struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    int64_t mtimeSec = 0;
    int64_t mtimeNsec = 0;

    bool operator==(const FileStamp&) const = default;

    static FileStamp of(const struct stat& st) {
        return {st.st_dev, st.st_ino, st.st_size, static_cast<int64_t>(st.st_mtim.tv_sec),
                static_cast<int64_t>(st.st_mtim.tv_nsec)};
    }
};

// True when `moved` is the file that `read` describes, after a move: the same inode when the move stayed
// on one file system; else (the move was a copy, which keeps the modification time) the same size and a
// modification time within the 2 seconds the coarsest file systems round to.
inline bool sameFileAfterMove(const FileStamp& moved, const FileStamp& read) {
    if (moved.device == read.device)
        return moved == read;
    const int64_t apart =
        moved.mtimeSec > read.mtimeSec ? moved.mtimeSec - read.mtimeSec : read.mtimeSec - moved.mtimeSec;
    return moved.size == read.size && apart < 2;
}

// The stamp of the entry `name` of the open folder `folderFd` (AT_FDCWD: `name` is a path); a symbolic link
// is not followed. nullopt when nothing is there.
inline std::optional<FileStamp> stampOfAt(int folderFd, const std::string& name) {
    struct stat st {};
    if (::fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return FileStamp::of(st);
}

// The stamp of what is at `path` (a symbolic link is not followed); nullopt when nothing is there.
inline std::optional<FileStamp> stampOf(const std::string& path) {
    return stampOfAt(AT_FDCWD, path);
}

} // namespace orvex
