#include "platform/files.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace orvex {

namespace fs = std::filesystem;

namespace {

constexpr size_t kCopyBlock = 1 << 20;
// The end of every temporary name; it keeps the name from ending like the target (".enc" above all).
constexpr char kTemporarySuffix[] = ".part";
constexpr size_t kRandomPart = 6; // the letters and digits mkstemps puts in place of "XXXXXX"

fs::path folderOf(const fs::path& p) {
    fs::path parent = p.parent_path();
    return parent.empty() ? fs::path(".") : parent;
}

// The start of every temporary name of `target`: ".", the name (long names shortened so the temporary
// name still fits the file system's limit) and ".".
std::string temporaryStem(const fs::path& target) {
    std::string stem(1, '.');
    stem.append(target.filename().string(), 0, 200);
    stem.push_back('.');
    return stem;
}

// Gives the open file `fd` the owner and group of `target` when it exists, as far as the writer may: the
// superuser both, another user a group it belongs to. A change of owner clears the set-id bits, so the
// permission bits are set again afterwards.
void takeOwnership(int fd, const fs::path& target, mode_t mode) {
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0)
        return;
    if (::fchown(fd, st.st_uid, st.st_gid) != 0 && ::fchown(fd, static_cast<uid_t>(-1), st.st_gid) != 0)
        return;
    ::fchmod(fd, mode);
}

} // namespace

bool renameNoReplace(const fs::path& from, const fs::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // Where the file system cannot rename without replacing, a second link takes the name only while it is
    // free; the first name then goes.
    if (::link(from.c_str(), to.c_str()) != 0)
        return false;
    if (::unlink(from.c_str()) != 0) {
        // Never leave the file in both places.
        const int error = errno;
        ::unlink(to.c_str());
        errno = error;
        return false;
    }
    return true;
}

void UniqueFd::reset(int fd) {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = fd;
}

ssize_t readSome(int fd, void* buffer, size_t size) {
    for (;;) {
        const ssize_t n = ::read(fd, buffer, size);
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

bool writeAll(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

AtomicFile::~AtomicFile() {
    discard();
}

bool AtomicFile::open(const fs::path& target, mode_t mode) {
    discard();
    target_ = target;
    failed_ = false;
    const std::string pattern = (folderOf(target) / (temporaryStem(target) + "XXXXXX" + kTemporarySuffix)).string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    fd_ = ::mkstemps(buf.data(), static_cast<int>(sizeof(kTemporarySuffix) - 1));
    if (fd_ < 0)
        return false;
    temp_ = buf.data();
    if (::fchmod(fd_, mode) != 0) {
        discard();
        return false;
    }
    takeOwnership(fd_, target, mode);
    return true;
}

bool AtomicFile::write(const void* data, size_t size) {
    if (fd_ < 0 || failed_)
        return false;
    if (!writeAll(fd_, data, size))
        failed_ = true;
    return !failed_;
}

bool AtomicFile::finish(bool replace) {
    if (fd_ < 0)
        return false;
    bool ok = !failed_ && ::fsync(fd_) == 0;
    ok = (::close(fd_) == 0) && ok;
    fd_ = -1;
    if (ok)
        ok = replace ? ::rename(temp_.c_str(), target_.c_str()) == 0 : renameNoReplace(temp_, target_);
    if (!ok) {
        const int error = errno;
        ::unlink(temp_.c_str());
        temp_.clear();
        errno = error;
        return false;
    }
    temp_.clear();
    syncFolder(folderOf(target_));
    return true;
}

bool AtomicFile::commit() {
    return finish(true);
}

bool AtomicFile::commitNoReplace() {
    return finish(false);
}

void AtomicFile::discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
}

bool atomicWrite(const fs::path& target, std::string_view data, mode_t mode) {
    AtomicFile file;
    return file.open(target, mode) && file.write(data) && file.commit();
}

namespace {

// Streams `source` into an open AtomicFile.
bool streamInto(const fs::path& source, AtomicFile& out, struct stat& st) {
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (in < 0)
        return false;
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        return false;
    }
    std::vector<char> buf(kCopyBlock);
    bool ok = true;
    for (;;) {
        const ssize_t n = readSome(in, buf.data(), buf.size());
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        if (!out.write(buf.data(), static_cast<size_t>(n))) {
            ok = false;
            break;
        }
    }
    ::close(in);
    return ok;
}

// Copies `source` into a temporary file beside `target` and renames it into place, when `accept` (if any)
// accepts the complete copy. A move keeps the source's modification time on the copy.
bool copyToAtomic(const fs::path& source, const fs::path& target, std::optional<mode_t> mode, bool replace,
                  bool keepTimes = false, const AcceptCopy& accept = nullptr) {
    struct stat st {};
    if (::stat(source.c_str(), &st) != 0)
        return false;
    if (!S_ISREG(st.st_mode)) {
        errno = EINVAL;
        return false;
    }
    AtomicFile out;
    if (!out.open(target, mode.value_or(st.st_mode & 07777)))
        return false;
    if (!streamInto(source, out, st))
        return false;
    const timespec times[2] = {st.st_atim, st.st_mtim};
    if (keepTimes && ::futimens(out.fd(), times) != 0)
        return false;
    if (accept && !accept(out.tempPath()))
        return false;
    return replace ? out.commit() : out.commitNoReplace();
}

} // namespace

bool copyReplace(const fs::path& source, const fs::path& target, std::optional<mode_t> mode, const AcceptCopy& accept) {
    return copyToAtomic(source, target, mode, true, false, accept);
}

bool moveNoReplace(const fs::path& source, const fs::path& target) {
    struct stat st {};
    if (::lstat(source.c_str(), &st) != 0)
        return false;
    if (renameNoReplace(source, target)) {
        syncFolder(folderOf(target));
        return true;
    }
    if (errno != EXDEV || !S_ISREG(st.st_mode))
        return false;
    // Across file systems: copy and sync under a temporary name, rename it into place without replacing,
    // and only then remove the source.
    if (!copyToAtomic(source, target, std::nullopt, false, true))
        return false;
    if (::unlink(source.c_str()) != 0) {
        const int error = errno;
        ::unlink(target.c_str()); // keep exactly one copy
        errno = error;
        return false;
    }
    syncFolder(folderOf(source));
    return true;
}

bool isAtomicTemporaryName(std::string_view name) {
    const std::string_view suffix(kTemporarySuffix);
    // "." + at least one character of the target's name + "." + the random part + the suffix
    if (name.size() < 3 + kRandomPart + suffix.size() || name.front() != '.' || !name.ends_with(suffix))
        return false;
    const std::string_view random = name.substr(name.size() - suffix.size() - kRandomPart, kRandomPart);
    const auto alnum = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    };
    return name[name.size() - suffix.size() - kRandomPart - 1] == '.' &&
           std::all_of(random.begin(), random.end(), alnum);
}

size_t removeAtomicTemporaries(const fs::path& folder) {
    const UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0)
        return 0;
    const uid_t me = ::geteuid();
    size_t removed = 0;
    for (const std::string& name : folderEntryNames(fd.get())) {
        struct stat st {};
        if (isAtomicTemporaryName(name) && ::fstatat(fd.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(st.st_mode) && st.st_uid == me && ::unlinkat(fd.get(), name.c_str(), 0) == 0)
            ++removed;
    }
    return removed;
}

size_t removeAtomicTemporariesOf(const fs::path& target) {
    const UniqueFd fd(::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0)
        return 0;
    const std::string stem = temporaryStem(target);
    const size_t length = stem.size() + kRandomPart + std::strlen(kTemporarySuffix);
    size_t removed = 0;
    for (const std::string& name : folderEntryNames(fd.get())) {
        struct stat st {};
        if (name.size() == length && name.starts_with(stem) && isAtomicTemporaryName(name) &&
            ::fstatat(fd.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            ::unlinkat(fd.get(), name.c_str(), 0) == 0)
            ++removed;
    }
    return removed;
}

std::optional<fs::path> followSymlinks(const fs::path& path) {
    constexpr int kMaxLinks = 40; // as the kernel's own limit
    fs::path current = path;
    for (int links = 0; links <= kMaxLinks; ++links) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        char buffer[PATH_MAX];
        const ssize_t n = ::readlink(current.c_str(), buffer, sizeof buffer);
        if (n < 0)
            return std::nullopt;
        if (static_cast<size_t>(n) == sizeof buffer) {
            errno = ENAMETOOLONG;
            return std::nullopt;
        }
        const fs::path target(std::string(buffer, static_cast<size_t>(n)));
        current = target.is_absolute() ? target : folderOf(current) / target;
    }
    errno = ELOOP;
    return std::nullopt;
}

std::vector<std::string> folderEntryNames(int dirFd) {
    std::vector<std::string> names;
    const int listFd = ::dup(dirFd);
    if (listFd < 0)
        return names;
    DIR* dir = ::fdopendir(listFd);
    if (!dir) {
        ::close(listFd);
        return names;
    }
    ::rewinddir(dir); // the duplicate shares the position of `dirFd`
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    ::closedir(dir);
    return names;
}

std::string systemErrorText(int error) {
    return std::string(std::strerror(error)) + ".";
}

void syncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace orvex
