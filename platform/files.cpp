#include "platform/files.h"

#include "platform/temporaryrecord.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/random.h>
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

struct AtomicFile::Noted {
    temporaries::Entry entry;
};

namespace {

std::atomic<bool> namelessAllowed{true};

// Errors of open(2) with O_TMPFILE that say the folder's file system has no nameless files.
bool noNamelessFiles(int error) {
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

// A nameless file is linked through its entry under /proc/self/fd, which must be there.
bool canLinkNameless() {
    static const bool proc = ::access("/proc/self/fd", X_OK) == 0;
    return proc;
}

// Six letters or digits, as mkstemps makes them.
std::string randomPart() {
    static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[kRandomPart];
    if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        std::random_device device;
        for (unsigned char& b : bytes)
            b = static_cast<unsigned char>(device());
    }
    std::string out;
    for (const unsigned char b : bytes)
        out.push_back(letters[b % (sizeof letters - 1)]);
    return out;
}

} // namespace

AtomicFile::AtomicFile() = default;

AtomicFile::~AtomicFile() {
    discard();
}

bool AtomicFile::open(const fs::path& target, mode_t mode, Temporary kind) {
    discard();
    target_ = target;
    failed_ = false;
    nameless_ = false;
    const fs::path folder = folderOf(target);
    if (kind == Temporary::NamelessWhereAllowed && namelessAllowed && canLinkNameless()) {
        fd_ = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode & 0777);
        if (fd_ >= 0) {
            nameless_ = true;
            temp_ = pathOfOpenFile(fd_);
        } else if (!noNamelessFiles(errno)) {
            return false;
        }
    }
    if (fd_ < 0) {
        const std::string pattern = (folder / (temporaryStem(target) + "XXXXXX" + kTemporarySuffix)).string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        fd_ = ::mkstemps(buf.data(), static_cast<int>(sizeof(kTemporarySuffix) - 1));
        if (fd_ < 0)
            return false;
        temp_ = buf.data();
        // Recorded before anything relies on it; a record that cannot be written leaves the file to be
        // removed by this writer alone.
        if (auto entry = temporaries::entryFor(folder, temp_.filename().string(), target.filename().string(), fd_);
            entry && temporaries::note(*entry))
            noted_ = std::make_unique<Noted>(Noted{std::move(*entry)});
    }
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

void AtomicFile::forgetName() {
    if (noted_) {
        temporaries::forget(noted_->entry);
        noted_.reset();
    }
}

// Gives the nameless file a temporary name beside the target, recorded before the link is made.
bool AtomicFile::linkUnderTemporaryName() {
    const fs::path folder = folderOf(target_);
    // The folder and the file are the same for every name tried: they are looked at once.
    auto entry = temporaries::entryFor(folder, {}, target_.filename().string(), fd_);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path name = folder / (temporaryStem(target_) + randomPart() + kTemporarySuffix);
        if (entry) {
            entry->name = name.filename().string();
            if (temporaries::note(*entry))
                noted_ = std::make_unique<Noted>(Noted{*entry});
        }
        if (::linkat(AT_FDCWD, temp_.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            temp_ = name;
            nameless_ = false;
            return true;
        }
        const int error = errno;
        forgetName();
        errno = error;
        if (error != EEXIST)
            return false;
    }
    return false;
}

bool AtomicFile::finish(bool replace) {
    if (fd_ < 0)
        return false;
    bool ok = !failed_ && ::fsync(fd_) == 0;
    if (ok && nameless_) {
        // Linked while the file is still open: the link goes through its descriptor.
        ok = replace ? linkUnderTemporaryName()
                     : ::linkat(AT_FDCWD, temp_.c_str(), AT_FDCWD, target_.c_str(), AT_SYMLINK_FOLLOW) == 0;
        if (ok && !replace)
            temp_.clear();
    }
    const int linkError = errno;
    ok = (::close(fd_) == 0) && ok;
    fd_ = -1;
    if (ok && !temp_.empty())
        ok = replace ? ::rename(temp_.c_str(), target_.c_str()) == 0 : renameNoReplace(temp_, target_);
    else if (!ok)
        errno = linkError;
    if (!ok) {
        const int error = errno;
        if (!nameless_)
            ::unlink(temp_.c_str());
        forgetName();
        temp_.clear();
        nameless_ = false;
        errno = error;
        return false;
    }
    forgetName();
    temp_.clear();
    nameless_ = false;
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
    if (!temp_.empty() && !nameless_)
        ::unlink(temp_.c_str());
    forgetName();
    temp_.clear();
    nameless_ = false;
}

bool atomicWrite(const fs::path& target, std::string_view data, mode_t mode) {
    AtomicFile file;
    return file.open(target, mode) && file.write(data) && file.commit();
}

namespace {

// Streams the file open as `in` into an open AtomicFile.
bool streamInto(int in, AtomicFile& out) {
    std::vector<char> buf(kCopyBlock);
    for (;;) {
        const ssize_t n = readSome(in, buf.data(), buf.size());
        if (n <= 0)
            return n == 0;
        if (!out.write(buf.data(), static_cast<size_t>(n)))
            return false;
    }
}

// Copies `source` into a temporary file beside `target` and renames it into place, when `accept` (if any)
// accepts the complete copy. A move keeps the source's modification time on the copy. The permission bits
// and times are those of the very file the content is read from.
bool copyToAtomic(const fs::path& source, const fs::path& target, std::optional<mode_t> mode, bool replace,
                  bool keepTimes = false, const AcceptCopy& accept = nullptr) {
    // Anything but a regular file is refused, and never opened (a device may act on an open); what is opened
    // is looked at again, in case the name was given to something else meanwhile.
    struct stat st {};
    if (::stat(source.c_str(), &st) != 0)
        return false;
    UniqueFd in;
    if (S_ISREG(st.st_mode)) {
        in.reset(::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW));
        if (in.get() < 0 || ::fstat(in.get(), &st) != 0)
            return false;
    }
    if (!S_ISREG(st.st_mode)) {
        errno = EINVAL;
        return false;
    }
    AtomicFile out;
    // A copy that is looked at before it takes its place needs a name to be looked at by.
    if (!out.open(target, mode.value_or(st.st_mode & 07777),
                  accept ? AtomicFile::Temporary::Named : AtomicFile::Temporary::NamelessWhereAllowed))
        return false;
    if (!streamInto(in.get(), out))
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

namespace {

size_t removeRecordedIn(const fs::path& folder, std::optional<std::string> target) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return 0;
    size_t removed = 0;
    for (const auto& [where, count] : temporaries::removeRecorded({std::make_pair(st.st_dev, st.st_ino), target}))
        removed += count;
    return removed;
}

} // namespace

size_t removeAtomicTemporaries(const fs::path& folder) {
    return removeRecordedIn(folder, std::nullopt);
}

size_t removeAtomicTemporariesOf(const fs::path& target) {
    return removeRecordedIn(folderOf(target), target.filename().string());
}

std::vector<std::pair<std::string, size_t>> removeAllRecordedTemporaries() {
    return temporaries::removeRecorded({});
}

void setTemporaryRecord(const fs::path& record) {
    temporaries::setRecordPath(record);
}

void setNamelessTemporariesAllowed(bool allowed) {
    namelessAllowed = allowed;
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

std::string pathOfOpenFile(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

} // namespace orvex
