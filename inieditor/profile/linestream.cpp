#include "inieditor/profile/linestream.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvex::ini {

namespace {

constexpr std::size_t kBlockSize = 64 * 1024;

int openRegularFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a path finally names: a symbolic link is followed to its target.
std::string resolved(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    char buffer[PATH_MAX];
    return ::realpath(path.c_str(), buffer) ? std::string(buffer) : path;
}

bool writeAllBytes(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

void syncFolderOf(const std::string& path) {
    const int fd = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

bool isRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

LineReader::LineReader(const std::string& path) : fd_(openRegularFile(path)), buffer_(kBlockSize) {}

LineReader::~LineReader() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool LineReader::fill() {
    if (end_ || fd_ < 0)
        return false;
    ssize_t n;
    do {
        n = ::read(fd_, buffer_.data(), buffer_.size());
    } while (n < 0 && errno == EINTR);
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
        const auto* newline = static_cast<const char*>(std::memchr(start, '\n', len_ - pos_));
        if (!newline) {
            text.append(start, len_ - pos_);
            pos_ = len_;
            continue;
        }
        text.append(start, static_cast<std::size_t>(newline - start));
        pos_ += static_cast<std::size_t>(newline - start) + 1;
        if (!text.empty() && text.back() == '\r') {
            text.pop_back();
            eol.push_back('\r');
        }
        eol.push_back('\n');
        return true;
    }
}

AtomicOutput::~AtomicOutput() {
    if (fd_ >= 0) {
        ::close(fd_);
        ::unlink(temp_.c_str());
    }
}

bool AtomicOutput::open(const std::string& path) {
    target_ = resolved(path);
    struct stat st {};
    exists_ = ::stat(target_.c_str(), &st) == 0;
    // A file nobody may write is read-only, for the superuser too.
    const bool readOnly = (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    if (exists_ && (!S_ISREG(st.st_mode) || readOnly || ::access(target_.c_str(), W_OK) != 0))
        return false;
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        temp_ = folderOf(target_) + "/." + nameOf(target_) + "." + std::to_string(::getpid()) + "." +
                std::to_string(counter++) + ".part";
        fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0 && errno != EEXIST)
            return false;
    }
    if (fd_ >= 0 && exists_)
        ::fchmod(fd_, st.st_mode & 07777);
    return fd_ >= 0;
}

bool AtomicOutput::write(std::string_view data) { return fd_ >= 0 && writeAllBytes(fd_, data); }

bool AtomicOutput::commit() {
    if (fd_ < 0)
        return false;
    const bool synced = ::fsync(fd_) == 0;
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    if (!synced || !closed || ::rename(temp_.c_str(), target_.c_str()) != 0) {
        ::unlink(temp_.c_str());
        return false;
    }
    syncFolderOf(target_);
    return true;
}

} // namespace orvex::ini
