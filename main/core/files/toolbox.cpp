#include "core/files/toolbox.h"

#include "platform/files.h"

#include <algorithm>
#include <cerrno>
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

// Lists one folder, read through `dirFd` (taken over and closed here). Entries are classified with
// fstatat without following links, so nothing but folders is ever opened.
void listFolder(int dirFd, const std::string& folderPath, const std::string& mask, bool subfolders,
                std::vector<std::string>& out) {
    const UniqueFd dir(dirFd);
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
        out.push_back(joinPath(folderPath, name));
    for (const auto& name : folders) {
        // O_NOFOLLOW: a folder swapped for a link since it was read is not entered.
        const int fd = ::openat(dir.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0)
            listFolder(fd, joinPath(folderPath, name), mask, subfolders, out);
    }
}

// A file modified this recently may still be being written.
constexpr qint64 kStillWritingMs = 2000;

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

QDateTime creationDateOf(const struct statx& stx) {
    if (stx.stx_mask & STATX_BTIME)
        return fromTimestamp(stx.stx_btime.tv_sec, stx.stx_btime.tv_nsec);
    return fromTimestamp(stx.stx_mtime.tv_sec, stx.stx_mtime.tv_nsec);
}

int32_t ArclabFileIOSystemToolbox::ToolboxListFiles(const std::string& folder, const std::string& mask,
                                                    bool subfolders) {
    listing_.clear();
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    listFolder(fd, folder, mask, subfolders, listing_);
    return static_cast<int32_t>(std::min<size_t>(listing_.size(), INT32_MAX));
}

std::string ArclabFileIOSystemToolbox::ToolboxListedFile(int32_t index) const {
    if (index < 1 || static_cast<size_t>(index) > listing_.size())
        return {};
    return listing_[static_cast<size_t>(index) - 1];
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
    struct stat st {};
    if (path.empty() || ::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    // O_NONBLOCK: should the entry have been swapped for a FIFO meanwhile, opening it does not hang.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat opened {};
    const bool ok = ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode);
    ::close(fd);
    return ok;
}

bool ArclabFileIOSystemToolbox::FileStillBeingWritten(const std::string& path, const QDateTime& now) const {
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0)
        return errno == EWOULDBLOCK; // another process holds a lease on it
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return false; // the encryption step says what is wrong with it
    // A writer that opens the file for each piece holds it open only for a moment, so no lease test sees
    // it: a file modified this recently waits in any case. (A time ahead of `now` does not count, or a file
    // dated in the future would wait until then.)
    const qint64 age = fromTimestamp(st.st_mtim.tv_sec, static_cast<uint32_t>(st.st_mtim.tv_nsec)).msecsTo(now);
    if (age >= 0 && age < kStillWritingMs)
        return true;
    if (::fcntl(fd.get(), F_SETLEASE, F_RDLCK) == 0) {
        ::fcntl(fd.get(), F_SETLEASE, F_UNLCK);
        return false;
    }
    return errno == EAGAIN || errno == EBUSY; // open for writing somewhere
}

} // namespace orvex
