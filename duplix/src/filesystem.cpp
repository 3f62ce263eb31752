// The file operations of the copy engine over POSIX calls.

#include "filesystem.h"

#include "platform/files.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace duplixor::detail {

bool PosixFileSystem::fileExists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::optional<FileSystem::Status> PosixFileSystem::status(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return Status{static_cast<int64_t>(st.st_size), static_cast<mode_t>(st.st_mode & 07777)};
}

std::string PosixFileSystem::tempFileName(const std::string& folder) {
    static thread_local std::mt19937 random{std::random_device{}()};
    char name[32];
    std::snprintf(name, sizeof name, "flcop%08x.tmp", static_cast<unsigned>(random()));
    if (folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

int PosixFileSystem::openRead(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd >= 0)
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return fd;
}

int PosixFileSystem::createNew(const std::string& path, mode_t mode) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, mode);
}

ssize_t PosixFileSystem::read(int fd, void* buffer, size_t size) {
    return orvex::readSome(fd, buffer, size);
}

bool PosixFileSystem::write(int fd, const void* data, size_t size) {
    errno = ENOSPC; // what a write that takes nothing means
    return orvex::writeAll(fd, data, size);
}

bool PosixFileSystem::sync(int fd) {
    return ::fsync(fd) == 0;
}

bool PosixFileSystem::close(int fd) {
    return ::close(fd) == 0;
}

bool PosixFileSystem::remove(const std::string& path) {
    return ::unlink(path.c_str()) == 0;
}

bool PosixFileSystem::mayReplace(const std::string& path) {
    return ::access(path.c_str(), W_OK) == 0;
}

bool PosixFileSystem::replace(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0)
        return false;
    orvex::syncFolder(folderOf(to).empty() ? "." : folderOf(to));
    return true;
}

std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string fileNameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace duplixor::detail
