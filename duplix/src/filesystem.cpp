// The file operations of the copy engine over POSIX calls.

#include "filesystem.h"

#include "platform/files.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace duplixor::detail {

// stat follows symbolic links. The mask keeps the set-user-ID, set-group-ID and sticky bits along
// with the permission bits, so st_mode 0100644 gives 0644.
std::optional<FileSystem::Status> PosixFileSystem::status(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return std::nullopt;
    return Status{static_cast<int64_t>(st.st_size), static_cast<mode_t>(st.st_mode & 07777)};
}

FileSystem::Occupant PosixFileSystem::occupant(const std::string& path) {
    struct stat st {};
    // lstat comes first, so a symbolic link that leads nowhere counts as Other instead of None.
    // Only the second, following stat fails for such a link.
    if (::lstat(path.c_str(), &st) != 0)
        return Occupant::None;
    if (S_ISLNK(st.st_mode) && ::stat(path.c_str(), &st) != 0)
        return Occupant::Other;
    return S_ISREG(st.st_mode) ? Occupant::File : Occupant::Other;
}

std::string PosixFileSystem::follow(const std::string& path) {
    struct stat st {};
    // A path that is no link comes back unchanged, not made canonical. A missing path falls
    // through to canonical, which fails and gives "".
    if (::lstat(path.c_str(), &st) == 0 && !S_ISLNK(st.st_mode))
        return path;
    std::error_code error;
    const std::filesystem::path file = std::filesystem::canonical(path, error);
    return error ? std::string() : file.string();
}

int PosixFileSystem::openRead(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    // The result of the read-ahead hint is ignored, since the file is usable either way.
    if (fd >= 0)
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return fd;
}

namespace {

// What a new file is created with: the bits asked for, which the umask then limits, or, for bits set exactly
// afterwards, its owner's alone until then.
mode_t creationBits(const FileSystem::Permissions& permissions) {
    // With `exact`, the file starts readable and writable by its owner only, and withPermissions
    // then sets the asked bits with fchmod, which the umask does not limit.
    return permissions.exact ? S_IRUSR | S_IWUSR : permissions.bits & 0777;
}

// Closes a file just created that cannot be used, keeping the errno of what went wrong.
int discard(int fd, const std::string& path) {
    // close and unlink may change errno, so the first failure's code is saved and restored.
    const int error = errno;
    ::close(fd);
    // An unnamed file has no path to unlink, and closing it is enough to make it gone.
    if (!path.empty())
        ::unlink(path.c_str());
    errno = error;
    return -1;
}

// Gives a file just created exact bits past the umask; returns it, or -1 when that fails.
int withPermissions(int fd, const FileSystem::Permissions& permissions, const std::string& path) {
    if (!permissions.exact || ::fchmod(fd, permissions.bits & 0777) == 0)
        return fd;
    return discard(fd, path);
}

} // namespace

std::string temporaryName(const std::string& folder) {
    // Each thread seeds its own generator once, so threads never share generator state.
    static thread_local std::mt19937 random{std::random_device{}()};
    // "/tmp" and "/tmp/" both give "/tmp/". An empty folder gives a name relative to the working
    // folder.
    const std::string prefix = folder.empty() ? "" : folder.back() == '/' ? folder : folder + "/";
    char name[32];
    // One 32-bit draw prints as eight hex digits, so 42 gives "flcop0000002a.tmp".
    std::snprintf(name, sizeof name, "flcop%08x.tmp", static_cast<unsigned>(random()));
    return prefix + name;
}

int PosixFileSystem::createTemporary(const std::string& folder, int attempts, Permissions permissions,
                                     std::string& path) {
    int fd = -1;
    // Only EEXIST, a name already taken, leads to another draw. With attempts of 0 or less, no
    // name is opened and -1 is returned.
    for (int drawn = 0; drawn < attempts && fd < 0; ++drawn) {
        path = temporaryName(folder);
        // O_EXCL together with O_NOFOLLOW refuses any existing entry, including a symbolic link,
        // so a file found in place is never opened.
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                    creationBits(permissions));
        if (fd < 0 && errno != EEXIST)
            return -1;
    }
    if (fd < 0)
        return -1;
    return withPermissions(fd, permissions, path);
}

int PosixFileSystem::createUnnamed(const std::string& folder, Permissions permissions) {
    // The file is named through its entry in /proc/self/fd; without that there is no naming it.
    static const bool namable = ::access("/proc/self/fd", F_OK) == 0;
    if (!namable) {
        errno = EOPNOTSUPP;
        return -1;
    }
    const int fd =
        ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, creationBits(permissions));
    if (fd < 0)
        return -1;
    return withPermissions(fd, permissions, {});
}

FileSystem::Moved PosixFileSystem::transfer(int from, int to, size_t size) {
    Moved moved;
    while (moved.bytes < size) {
        // Null offsets make copy_file_range read and write at, and advance, both file positions.
        // For example, asking for 10 bytes from a 4-byte file gives n=4, then n=0, which ends the
        // loop with 4 bytes moved and error 0.
        const ssize_t n = ::copy_file_range(from, nullptr, to, nullptr, size - moved.bytes, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            moved.error = errno;
        if (n <= 0)
            break;
        moved.bytes += static_cast<size_t>(n);
    }
    return moved;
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

std::optional<mode_t> PosixFileSystem::permissions(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return std::nullopt;
    // Unlike status, this masks out the set-user-ID, set-group-ID and sticky bits.
    return static_cast<mode_t>(st.st_mode & 0777);
}

bool PosixFileSystem::setPermissions(int fd, mode_t bits) {
    return ::fchmod(fd, bits & 0777) == 0;
}

bool PosixFileSystem::close(int fd) {
    return ::close(fd) == 0;
}

bool PosixFileSystem::remove(const std::string& path) {
    return ::unlink(path.c_str()) == 0;
}

bool PosixFileSystem::mayReplace(const std::string& path) {
    // access checks the file's own write permission with the real user and group IDs, and gives
    // false for a missing file.
    return ::access(path.c_str(), W_OK) == 0;
}

bool PosixFileSystem::replace(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0)
        return false;
    // The folder is synced so that the renamed entry persists. The rename has already happened, so
    // the sync's result does not change the true returned here.
    orvex::syncFolder(folderOf(to).empty() ? "." : folderOf(to));
    return true;
}

bool PosixFileSystem::placeNew(const std::string& from, const std::string& to) {
    return orvex::renameNoReplace(from, to);
}

bool PosixFileSystem::placeUnnamed(int fd, const std::string& to) {
    // The unnamed file is reached through its path under /proc/self/fd, which AT_SYMLINK_FOLLOW
    // makes linkat resolve to the open file itself. linkat fails with EEXIST when `to` exists.
    return ::linkat(AT_FDCWD, orvex::pathOfOpenFile(fd).c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// "a/b" gives "a", "/b" gives "/", "b" gives "" and "a/" gives "a".
std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string fileNameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    // "a/b" gives "b", while "a/" gives "".
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace duplixor::detail
