#pragma once
// The file operations of the copy engine. Every failing call returns -1 or false and leaves the reason in
// errno. Tests derive from PosixFileSystem to make single calls fail.

#include <cstdint>
#include <optional>
#include <string>
#include <sys/types.h>

namespace duplixor::detail {

class FileSystem {
public:
    virtual ~FileSystem() = default;

    // What one look at the file `path` names (through symbolic links) finds: nothing when no file is there,
    // when a folder is there, or when a symbolic link points nowhere.
    struct Status {
        int64_t length = 0;
        mode_t mode = 0; // the permission bits
    };
    virtual std::optional<Status> status(const std::string& path) = 0;
    // What takes the name `path`.
    enum class Occupant {
        None,  // nothing, not even a symbolic link
        File,  // a regular file, itself or at the end of its symbolic links
        Other, // a folder, a FIFO, a device or a socket, or a symbolic link to one of these or to nothing
    };
    virtual Occupant occupant(const std::string& path) = 0;
    // The path of an existing file that `path` leads to through its symbolic links, without links or dot
    // folders; `path` itself when it is no link, "" when the links lead to nothing.
    virtual std::string follow(const std::string& path) = 0;

    // An existing file opened for reading.
    virtual int openRead(const std::string& path) = 0;
    // The permission bits of a file the copy creates: `bits` limited by the umask, as any new file gets
    // them, or, when `exact`, `bits` as they are. Never a set-user-ID, set-group-ID or sticky bit. The file
    // is open for writing whatever its bits.
    struct Permissions {
        mode_t bits = 0666;
        bool exact = false;
    };
    // Creates a new file for writing under a free temporary name "flcop....tmp" in `folder`, drawing at most
    // `attempts` names, and puts its path in `path`. Nothing that is already there, links included, is
    // opened.
    virtual int createTemporary(const std::string& folder, int attempts, Permissions permissions,
                                std::string& path) = 0;
    // Creates a new file for writing in `folder` that has no name until `placeUnnamed` gives it one. Closed
    // without a name, it is gone. -1 where the file system makes no such file.
    virtual int createUnnamed(const std::string& folder, Permissions permissions) = 0;
    // Moves up to `size` bytes from `from` to `to` inside the kernel, each at its file position. Fewer bytes
    // are moved only at the end of `from` or when a call fails; then `error` holds its errno.
    struct Moved {
        size_t bytes = 0;
        int error = 0;
    };
    virtual Moved transfer(int from, int to, size_t size) = 0;
    // Up to `size` bytes; 0 at the end of the file.
    virtual ssize_t read(int fd, void* buffer, size_t size) = 0;
    // All of `size` bytes.
    virtual bool write(int fd, const void* data, size_t size) = 0;
    virtual bool sync(int fd) = 0;
    // The permission bits of an open file, and giving it exactly `bits` (never a set-user-ID, set-group-ID or
    // sticky bit).
    virtual std::optional<mode_t> permissions(int fd) = 0;
    virtual bool setPermissions(int fd, mode_t bits) = 0;
    virtual bool close(int fd) = 0;

    virtual bool remove(const std::string& path) = 0;
    // True when the caller may replace the file at `path`.
    virtual bool mayReplace(const std::string& path) = 0;
    // Renames `from` over `to` in one step.
    virtual bool replace(const std::string& from, const std::string& to) = 0;
    // Gives `from` the name `to` only while nothing takes that name; fails with EEXIST otherwise.
    virtual bool placeNew(const std::string& from, const std::string& to) = 0;
    // Gives the file without a name open as `fd` the name `to` only while nothing takes that name; fails with
    // EEXIST otherwise.
    virtual bool placeUnnamed(int fd, const std::string& to) = 0;
};

class PosixFileSystem : public FileSystem {
public:
    std::optional<Status> status(const std::string& path) override;
    Occupant occupant(const std::string& path) override;
    std::string follow(const std::string& path) override;
    int openRead(const std::string& path) override;
    int createTemporary(const std::string& folder, int attempts, Permissions permissions, std::string& path) override;
    int createUnnamed(const std::string& folder, Permissions permissions) override;
    Moved transfer(int from, int to, size_t size) override;
    ssize_t read(int fd, void* buffer, size_t size) override;
    bool write(int fd, const void* data, size_t size) override;
    bool sync(int fd) override;
    std::optional<mode_t> permissions(int fd) override;
    bool setPermissions(int fd, mode_t bits) override;
    bool close(int fd) override;
    bool remove(const std::string& path) override;
    bool mayReplace(const std::string& path) override;
    bool replace(const std::string& from, const std::string& to) override;
    bool placeNew(const std::string& from, const std::string& to) override;
    bool placeUnnamed(int fd, const std::string& to) override;
};

// A path in `folder` under a temporary name "flcop....tmp" drawn at random; nothing is made.
std::string temporaryName(const std::string& folder);

// The folder part of a path ("" when it has none) and the file-name part.
std::string folderOf(const std::string& path);
std::string fileNameOf(const std::string& path);

} // namespace duplixor::detail
