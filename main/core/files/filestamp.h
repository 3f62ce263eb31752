#pragma once
// What identifies a file's content for the purpose of noticing a change: the inode, the size and the
// modification time.

#include <cstdint>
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

// The stamp of what is at `path` (a symbolic link is not followed); nullopt when nothing is there.
inline std::optional<FileStamp> stampOf(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return std::nullopt;
    return FileStamp::of(st);
}

} // namespace orvex
