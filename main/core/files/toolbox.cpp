#include "core/files/toolbox.h"

#include "platform/files.h"
#include "platform/folderfd.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvex {

namespace {

bool matchesMask(const std::string& mask, const std::string& name) {
    if (mask.empty() || mask == "*.*" || mask == "*")
        return true;
    return ::fnmatch(mask.c_str(), name.c_str(), 0) == 0;
}

std::string joinPath(const std::string& folder, const std::string& name) {
    if (!folder.empty() && folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

// A file modified this recently may still be being written.
constexpr qint64 kStillWritingMs = 2000;
// Where nothing tells whether a file is open for writing, it is taken only once it has rested this long.
constexpr qint64 kUnknownWriterRestMs = 60000;

// The signal a broken lease sends: SIGURG, whose default is to be ignored, and which the process ignores
// explicitly (set once, for every thread), so a lease broken while it is held never ends the program.
int leaseBreakSignal() {
    static const int signal = [] {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        ::sigemptyset(&ignore.sa_mask);
        return ::sigaction(SIGURG, &ignore, nullptr) == 0 ? SIGURG : 0;
    }();
    return signal;
}

// What a read lease says about the open file `fd`.
enum class Lease { Free, HeldForWriting, Unknown };

Lease tryLease(int fd) {
    // The break signal is set before the lease is taken, so no lease of ours is ever without it.
    const int signal = leaseBreakSignal();
    if (signal == 0 || ::fcntl(fd, F_SETSIG, signal) != 0)
        return Lease::Unknown;
    if (::fcntl(fd, F_SETLEASE, F_RDLCK) != 0)
        return errno == EAGAIN || errno == EBUSY ? Lease::HeldForWriting : Lease::Unknown;
    // A lease broken between taking and releasing it: someone opened the file for writing meanwhile.
    const bool broken = ::fcntl(fd, F_GETLEASE) != F_RDLCK;
    ::fcntl(fd, F_SETLEASE, F_UNLCK);
    return broken ? Lease::HeldForWriting : Lease::Free;
}

QDateTime fromTimestamp(int64_t sec, uint32_t nsec) {
    return QDateTime::fromMSecsSinceEpoch(sec * 1000 + nsec / 1000000);
}

// The entry's creation date (see creationDateOf); with `regularOnly`, invalid for anything but a regular
// file. One statx, links not followed.
QDateTime createdAt(int dirFd, const std::string& name, bool regularOnly) {
    struct statx stx {};
    if (name.empty() ||
        ::statx(dirFd, name.c_str(), AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_BTIME | STATX_MTIME, &stx) != 0)
        return {};
    if (regularOnly && !S_ISREG(stx.stx_mode))
        return {};
    return creationDateOf(stx);
}

} // namespace

void ArclabFileIOSystemToolbox::listFolder(int folderFd, const std::string& folderPath,
                                           const std::vector<std::string>& below, const std::string& mask,
                                           bool subfolders) {
    const UniqueFd dir(folderFd);
    struct stat self {};
    if (::fstat(dir.get(), &self) != 0)
        return;
    const size_t folderIndex = folders_.size();
    folders_.push_back({below, self.st_dev, self.st_ino});
    // Entries are classified with fstatat without following links, so nothing but folders is ever opened.
    std::vector<std::string> files;
    std::vector<std::string> folders;
    for (std::string& name : folderEntryNames(dir.get())) {
        struct stat st {};
        if (::fstatat(dir.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISREG(st.st_mode)) {
            if (matchesMask(mask, name))
                files.push_back(std::move(name));
        } else if (S_ISDIR(st.st_mode) && subfolders) {
            folders.push_back(std::move(name));
        }
    }
    std::sort(files.begin(), files.end());
    std::sort(folders.begin(), folders.end());
    for (const auto& name : files)
        listing_.push_back({joinPath(folderPath, name), folderIndex});
    for (const auto& name : folders) {
        // A folder swapped for a link since it was read is not entered.
        const int fd = openSubfolder(dir.get(), name);
        if (fd < 0)
            continue;
        std::vector<std::string> deeper = below;
        deeper.push_back(name);
        listFolder(fd, joinPath(folderPath, name), deeper, mask, subfolders);
    }
}

QDateTime creationDateOf(const struct statx& stx) {
    if (stx.stx_mask & STATX_BTIME)
        return fromTimestamp(stx.stx_btime.tv_sec, stx.stx_btime.tv_nsec);
    return fromTimestamp(stx.stx_mtime.tv_sec, stx.stx_mtime.tv_nsec);
}

int32_t ArclabFileIOSystemToolbox::ToolboxListFiles(const std::string& folder, const std::string& mask,
                                                    bool subfolders) {
    listing_.clear();
    folders_.clear();
    listedRoot_.reset();
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    listedRoot_ = std::make_shared<UniqueFd>(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
    listFolder(fd, folder, {}, mask, subfolders);
    return static_cast<int32_t>(std::min<size_t>(listing_.size(), INT32_MAX));
}

std::string ArclabFileIOSystemToolbox::ToolboxListedFile(int32_t index) const {
    if (index < 1 || static_cast<size_t>(index) > listing_.size())
        return {};
    return listing_[static_cast<size_t>(index) - 1].path;
}

int ArclabFileIOSystemToolbox::ToolboxOpenListedFolder(int32_t index) const {
    if (index < 1 || static_cast<size_t>(index) > listing_.size() || !listedRoot_ || listedRoot_->get() < 0) {
        errno = ENOENT;
        return -1;
    }
    const ListedFolder& folder = folders_[listing_[static_cast<size_t>(index) - 1].folder];
    int fd = ::fcntl(listedRoot_->get(), F_DUPFD_CLOEXEC, 0);
    for (const std::string& name : folder.below) {
        if (fd < 0)
            break;
        const int deeper = openSubfolder(fd, name);
        ::close(fd);
        fd = deeper;
    }
    struct stat st {};
    if (fd >= 0 && (::fstat(fd, &st) != 0 || st.st_dev != folder.device || st.st_ino != folder.inode)) {
        ::close(fd);
        fd = -1;
    }
    if (fd < 0)
        errno = ENOENT;
    return fd;
}

bool ArclabFileIOSystemToolbox::ToolboxCopyFile(const std::string& source, const std::string& target) {
    return copyReplace(source, target);
}

bool ArclabFileIOSystemToolbox::ToolboxRenameFile(const std::string& source, const std::string& target) {
    return moveNoReplace(source, target);
}

bool ArclabFileIOSystemToolbox::ToolboxMoveFile(const std::string& source, const std::string& target) {
    return moveNoReplace(source, target);
}

QDateTime ArclabFileIOSystemToolbox::ToolboxFileCreated(const std::string& path) const {
    return createdAt(AT_FDCWD, path, false);
}

QDateTime ArclabFileIOSystemToolbox::ToolboxFileCreatedAt(int dirFd, const std::string& name) const {
    return createdAt(dirFd, name, true);
}

QDateTime ArclabFileIOSystemToolbox::ToolboxFileDate(const std::string&) const {
    struct stat st {};
    if (::stat("/proc/self/exe", &st) != 0)
        return {};
    return fromTimestamp(st.st_mtim.tv_sec, static_cast<uint32_t>(st.st_mtim.tv_nsec));
}

bool ArclabFileIOSystemToolbox::ToolboxFileCheck(const std::string& path) const {
    return !path.empty() && ToolboxFileCheckAt(AT_FDCWD, path);
}

bool ArclabFileIOSystemToolbox::ToolboxFileCheckAt(int folderFd, const std::string& name) const {
    struct stat st {};
    if (name.empty() || ::fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
        return false;
    // O_NONBLOCK: should the entry have been swapped for a FIFO meanwhile, opening it does not hang.
    const UniqueFd fd(::openat(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat opened {};
    return fd.get() >= 0 && ::fstat(fd.get(), &opened) == 0 && S_ISREG(opened.st_mode);
}

bool ArclabFileIOSystemToolbox::FileStillBeingWritten(const std::string& path, const QDateTime& now) const {
    return FileStillBeingWrittenAt(AT_FDCWD, path, now);
}

bool ArclabFileIOSystemToolbox::FileStillBeingWrittenAt(int folderFd, const std::string& name,
                                                        const QDateTime& now) const {
    const UniqueFd fd(::openat(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0)
        return errno == EWOULDBLOCK; // another process holds a lease on it
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return false; // the encryption step says what is wrong with it
    // A time ahead of `now` does not count, or a file dated in the future would wait until then.
    const qint64 age = fromTimestamp(st.st_mtim.tv_sec, static_cast<uint32_t>(st.st_mtim.tv_nsec)).msecsTo(now);
    const auto modifiedWithin = [age](qint64 ms) { return age >= 0 && age < ms; };
    if (modifiedWithin(kStillWritingMs))
        return true;
    switch (tryLease(fd.get())) {
    case Lease::Free:
        return false;
    case Lease::HeldForWriting:
        return true;
    case Lease::Unknown:
        break;
    }
    return modifiedWithin(kUnknownWriterRestMs);
}

} // namespace orvex
