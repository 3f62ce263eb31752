#include "inieditor/profile/linestream.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvex::ini {

namespace {

constexpr std::size_t kBlockSize = 64 * 1024;
// How often a rewrite starts over because another writer was quicker before it gives up.
constexpr int kMaxAttempts = 1000;

std::function<void(const std::string&)>& beforeReplaceHook() {
    static std::function<void(const std::string&)> hook;
    return hook;
}

bool sameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

int openRegularFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The permission bits a file created now gets: 0666 less the process's file-creation mask, read without
// changing it (changing it, even for a moment, would affect files other threads create meanwhile).
mode_t newFileMode() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0)
            return 0666 & ~static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
    return 0600; // unknown mask: the owner alone
}

} // namespace

bool isRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

LineReader::LineReader(const std::string& path) : fd_(openRegularFile(path)), buffer_(kBlockSize) {}

LineReader::LineReader(Adopt open) : fd_(open.fd), buffer_(kBlockSize) {}

LineReader::~LineReader() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool LineReader::fill() {
    if (end_ || fd_ < 0)
        return false;
    const ssize_t n = readSome(fd_, buffer_.data(), buffer_.size());
    if (n <= 0) {
        failed_ = n < 0;
        end_ = true;
        return false;
    }
    pos_ = 0;
    len_ = static_cast<std::size_t>(n);
    return true;
}

bool LineReader::next(std::string& text, std::string& eol) {
    text.clear();
    eol.clear();
    bool any = false;
    for (;;) {
        if (pos_ == len_ && !fill())
            return any && !failed_;
        any = true;
        const char* start = buffer_.data() + pos_;
        const std::size_t available = len_ - pos_;
        const auto* lf = static_cast<const char*>(std::memchr(start, '\n', available));
        const std::size_t before = lf ? static_cast<std::size_t>(lf - start) : available;
        const auto* cr = static_cast<const char*>(std::memchr(start, '\r', before));
        if (!lf && !cr) {
            text.append(start, available);
            pos_ = len_;
            continue;
        }
        const char* end = cr ? cr : lf;
        text.append(start, static_cast<std::size_t>(end - start));
        pos_ += static_cast<std::size_t>(end - start) + 1;
        eol.push_back(*end);
        if (!cr)
            return true;
        // A CR ends the line; an LF right after it, in this block or the next, belongs to the same ending.
        if (pos_ == len_ && !fill())
            return !failed_;
        if (buffer_[pos_] == '\n') {
            ++pos_;
            eol.push_back('\n');
        }
        return true;
    }
}

bool FileRewrite::open(const std::string& path) {
    const auto target = followSymlinks(path);
    if (!target)
        return false;
    target_ = target->string();
    if (!lockCurrentFile())
        return false;
    if (!exists_) // a new file gets the permission bits of any file created now
        return file_.open(target_, newFileMode());
    // A file nobody may write is read-only, for the superuser too.
    const bool readOnly = (read_.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    if (readOnly) {
        errno = EACCES;
        return false;
    }
    if (::access(target_.c_str(), W_OK) != 0)
        return false;
    if (read_.st_nlink > 1)
        return openInPlace();
    // No other rewrite of the file runs now: a temporary file of it is one a killed rewrite left.
    removeAtomicTemporariesOf(target_);
    if (file_.open(target_, read_.st_mode & 07777))
        return true;
    // The folder refuses a new file, but the file itself may be written.
    return (errno == EACCES || errno == EPERM) && openInPlace();
}

bool FileRewrite::openInPlace() {
    // The locked file itself, opened again for writing: not whatever the path may name by now.
    const std::string self = "/proc/self/fd/" + std::to_string(locked_.get());
    inPlace_.reset(::open(self.c_str(), O_WRONLY | O_CLOEXEC));
    if (inPlace_.get() < 0)
        return false;
    std::error_code ec;
    const auto temp = std::filesystem::temp_directory_path(ec);
    spool_.reset(ec ? -1 : ::open(temp.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    if (spool_.get() < 0)
        spool_.reset(::memfd_create("ini-rewrite", MFD_CLOEXEC));
    return spool_.get() >= 0;
}

bool FileRewrite::copyInPlace() {
    const off_t size = ::lseek(spool_.get(), 0, SEEK_CUR);
    if (size < 0 || ::lseek(spool_.get(), 0, SEEK_SET) != 0)
        return false;
    // The room for a longer content is taken first: a disk that has none fails the write before a byte changes.
    if (size > read_.st_size) {
        if (const int error = ::posix_fallocate(inPlace_.get(), 0, size); error != 0) {
            errno = error;
            return false;
        }
    }
    std::vector<char> block(kBlockSize);
    off_t at = 0;
    for (;;) {
        const ssize_t n = readSome(spool_.get(), block.data(), block.size());
        if (n < 0)
            return false;
        if (n == 0)
            break;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::pwrite(inPlace_.get(), block.data() + done, static_cast<std::size_t>(n - done), at);
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                return false;
            done += w;
            at += w;
        }
    }
    return at == size && ::ftruncate(inPlace_.get(), size) == 0 && ::fsync(inPlace_.get()) == 0;
}

bool FileRewrite::lockCurrentFile() {
    for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
        // Non-blocking, so a FIFO in the file's place does not hang the open; reads of a file still wait.
        locked_.reset(::open(target_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
        if (locked_.get() < 0) {
            exists_ = false;
            reader_.emplace(LineReader::Adopt{-1});
            return errno == ENOENT;
        }
        if (::fstat(locked_.get(), &read_) != 0 || !S_ISREG(read_.st_mode))
            return false;
        // A file system without locks still has the check before the replace.
        while (::flock(locked_.get(), LOCK_EX) != 0 && errno == EINTR) {
        }
        struct stat now {};
        if (::stat(target_.c_str(), &now) != 0 || !sameFile(now, read_))
            continue; // replaced or removed while this writer waited: start over on what the path names now
        if (::fstat(locked_.get(), &read_) != 0)
            return false;
        exists_ = true;
        reader_.emplace(LineReader::Adopt{::dup(locked_.get())});
        return reader_->ok();
    }
    return false;
}

bool FileRewrite::write(std::string_view data) {
    if (inPlace_.get() >= 0)
        return writeAll(spool_.get(), data.data(), data.size());
    return file_.write(data);
}

bool FileRewrite::unchangedSinceRead() const {
    struct stat now {};
    struct stat named {};
    return ::fstat(locked_.get(), &now) == 0 && now.st_size == read_.st_size && sameTime(now.st_mtim, read_.st_mtim) &&
           sameTime(now.st_ctim, read_.st_ctim) && ::stat(target_.c_str(), &named) == 0 && sameFile(named, read_);
}

FileRewrite::Outcome FileRewrite::commit() {
    if (beforeReplaceHook())
        beforeReplaceHook()(target_);
    if (exists_) {
        if (!unchangedSinceRead()) {
            file_.discard();
            return Outcome::Changed;
        }
        if (inPlace_.get() >= 0)
            return copyInPlace() ? Outcome::Replaced : Outcome::Failed;
        return file_.commit() ? Outcome::Replaced : Outcome::Failed;
    }
    if (file_.commitNoReplace())
        return Outcome::Replaced;
    struct stat st {};
    return ::lstat(target_.c_str(), &st) == 0 ? Outcome::Changed : Outcome::Failed;
}

void setBeforeReplaceHook(std::function<void(const std::string& path)> hook) {
    beforeReplaceHook() = std::move(hook);
}

} // namespace orvex::ini
