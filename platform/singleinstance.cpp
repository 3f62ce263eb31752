#include "platform/singleinstance.h"

#include "platform/files.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvex {

namespace {

constexpr char kLockName[] = "Orvex.lock";
// How often the lock is tried again when another start changes the lock file meanwhile.
constexpr int kAttempts = 5;

bool sameEntry(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// True when `path` still names the file open as `fd`.
bool stillNames(const std::string& path, int fd) {
    struct stat atPath {};
    struct stat open {};
    return ::lstat(path.c_str(), &atPath) == 0 && ::fstat(fd, &open) == 0 && sameEntry(atPath, open);
}

// Errors of open(2) that say an entry is there that cannot serve as the lock file.
bool unusableEntry(int error) {
    return error == EACCES || error == EPERM || error == ELOOP || error == EISDIR || error == ENXIO ||
           error == ETXTBSY || error == EOPNOTSUPP;
}

enum class Replaced { Locked, TryAgain, Failed };

// A folder that stood where the lock file goes, now at `moved`, is the user's to look at: it stays beside
// the lock file as "Orvex.lock.moved-aside" (when that name is free; else under `moved`).
void keepFolderAside(const std::string& moved, const std::string& lockPath) {
    renameNoReplace(moved, lockPath + ".moved-aside");
}

// Puts a fresh lock file in place of the entry at `path`, which could not be opened (with `openError`) or
// is not a regular file. The fresh file is locked before anyone can see it and swapped into place; only
// when the entry swapped out is still the one found unusable is it removed and `fd` the lock. An empty
// folder in the way is removed; a folder that holds anything is moved aside, never emptied.
Replaced replaceLockFile(const std::string& folder, const std::string& path, int openError, int& fd, std::string& why) {
    struct stat old {};
    if (::lstat(path.c_str(), &old) != 0) {
        if (errno != ENOENT || openError == 0) {
            why = systemErrorText(errno);
            return errno == ENOENT ? Replaced::TryAgain : Replaced::Failed;
        }
        why = systemErrorText(openError); // nothing there, and none can be made
        return Replaced::Failed;
    }
    if (S_ISDIR(old.st_mode) && ::rmdir(path.c_str()) == 0)
        return Replaced::TryAgain;

    std::string temp = folder + "/." + kLockName + ".XXXXXX";
    const int fresh = ::mkostemp(temp.data(), O_CLOEXEC); // 0600
    if (fresh < 0) {
        why = systemErrorText(errno);
        return Replaced::Failed;
    }
    const auto fail = [&](int error) {
        why = systemErrorText(error);
        ::unlink(temp.c_str());
        ::close(fresh);
        return Replaced::Failed;
    };
    if (::flock(fresh, LOCK_EX | LOCK_NB) != 0)
        return fail(errno);
    if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE) == 0) {
        struct stat swapped {};
        if (::lstat(temp.c_str(), &swapped) == 0 && sameEntry(swapped, old)) {
            if (S_ISDIR(swapped.st_mode))
                keepFolderAside(temp, path);
            else
                ::unlink(temp.c_str());
            fd = fresh;
            return Replaced::Locked;
        }
        // Another start has put a lock file there meanwhile: give it back and lock that one.
        if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE) == 0)
            ::unlink(temp.c_str());
        ::close(fresh);
        return Replaced::TryAgain;
    }
    const int error = errno;
    if ((error == EINVAL || error == ENOSYS) && ::rename(temp.c_str(), path.c_str()) == 0) {
        // No atomic exchange on this file system: the plain rename has replaced the entry.
        fd = fresh;
        return Replaced::Locked;
    }
    return fail(error);
}

} // namespace

SingleInstance::~SingleInstance() {
    release();
}

std::string SingleInstance::lockPath(const std::string& folder) {
    return folder + "/" + kLockName;
}

SingleInstance::Result SingleInstance::unusable(const std::string& what, const std::string& why) {
    error_ = what + ": " + why;
    return Result::Unusable;
}

SingleInstance::Result SingleInstance::tryLock(const std::string& folder) {
    if (fd_ >= 0)
        return Result::Locked;
    error_.clear();
    struct stat st {};
    if (folder.empty())
        return unusable("the data folder", "it has no path.");
    if (::stat(folder.c_str(), &st) != 0)
        return unusable(folder, systemErrorText(errno));
    if (!S_ISDIR(st.st_mode))
        return unusable(folder, systemErrorText(ENOTDIR));
    if (st.st_uid != ::geteuid() || (st.st_mode & 022) != 0)
        return unusable(folder, "it is not a folder of the user's own that only the user may write.");

    const std::string path = lockPath(folder);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        // Only the lock matters, not what the file holds; reading is enough to lock it.
        const int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
        const int openError = fd < 0 ? errno : 0;
        struct stat file {};
        if (fd >= 0 && ::fstat(fd, &file) == 0 && S_ISREG(file.st_mode)) {
            if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
                const int error = errno;
                ::close(fd);
                return error == EWOULDBLOCK ? Result::Held : unusable(path, systemErrorText(error));
            }
            if (stillNames(path, fd)) {
                fd_ = fd;
                return Result::Locked;
            }
            ::close(fd);
            continue; // replaced meanwhile: lock what is there now
        }
        if (fd >= 0)
            ::close(fd);
        else if (!unusableEntry(openError))
            return unusable(path, systemErrorText(openError));
        // Something is there that cannot serve as the lock file: it is replaced.
        std::string why;
        int locked = -1;
        switch (replaceLockFile(folder, path, openError, locked, why)) {
        case Replaced::Locked:
            fd_ = locked;
            return Result::Locked;
        case Replaced::TryAgain:
            continue;
        case Replaced::Failed:
            return unusable(path, why);
        }
    }
    return unusable(path, "it kept changing while the lock was being taken.");
}

void SingleInstance::release() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

} // namespace orvex
