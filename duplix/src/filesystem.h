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

    // True when something other than a folder is at `path` (a symbolic link counts as itself).
    virtual bool fileExists(const std::string& path) = 0;
    // The length in bytes and the permission bits of the file `path` names.
    struct Status {
        int64_t length = 0;
        mode_t mode = 0;
    };
    virtual std::optional<Status> status(const std::string& path) = 0;
    // A new temporary name "flcop....tmp" in `folder`; successive calls give different names.
    virtual std::string tempFileName(const std::string& folder) = 0;

    // An existing file opened for reading.
    virtual int openRead(const std::string& path) = 0;
    // A new file created for writing; fails when anything is already at `path`, links included.
    virtual int createNew(const std::string& path, mode_t mode) = 0;
    // Up to `size` bytes; 0 at the end of the file.
    virtual ssize_t read(int fd, void* buffer, size_t size) = 0;
    // All of `size` bytes.
    virtual bool write(int fd, const void* data, size_t size) = 0;
    virtual bool sync(int fd) = 0;
    virtual bool close(int fd) = 0;

    virtual bool remove(const std::string& path) = 0;
    // True when the caller may replace the file at `path`.
    virtual bool mayReplace(const std::string& path) = 0;
    // Renames `from` over `to` in one step.
    virtual bool replace(const std::string& from, const std::string& to) = 0;
};

class PosixFileSystem : public FileSystem {
public:
    bool fileExists(const std::string& path) override;
    std::optional<Status> status(const std::string& path) override;
    std::string tempFileName(const std::string& folder) override;
    int openRead(const std::string& path) override;
    int createNew(const std::string& path, mode_t mode) override;
    ssize_t read(int fd, void* buffer, size_t size) override;
    bool write(int fd, const void* data, size_t size) override;
    bool sync(int fd) override;
    bool close(int fd) override;
    bool remove(const std::string& path) override;
    bool mayReplace(const std::string& path) override;
    bool replace(const std::string& from, const std::string& to) override;
};

// The folder part of a path ("" when it has none) and the file-name part.
std::string folderOf(const std::string& path);
std::string fileNameOf(const std::string& path);

} // namespace duplixor::detail
