#include "inieditor/profile/linestream.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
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

// The file a path finally names: a symbolic link is followed to its target.
std::string resolved(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    char buffer[PATH_MAX];
    return ::realpath(path.c_str(), buffer) ? std::string(buffer) : path;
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

bool AtomicOutput::open(const std::string& path) {
    target_ = resolved(path);
    struct stat st {};
    exists_ = ::stat(target_.c_str(), &st) == 0;
    // A file nobody may write is read-only, for the superuser too.
    const bool readOnly = (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    if (exists_ && (!S_ISREG(st.st_mode) || readOnly || ::access(target_.c_str(), W_OK) != 0))
        return false;
    // The new content keeps the file's permission bits; a new file gets those of any file created now.
    return file_.open(target_, exists_ ? (st.st_mode & 07777) : newFileMode());
}

bool AtomicOutput::write(std::string_view data) { return file_.write(data); }

bool AtomicOutput::commit() { return file_.commit(); }

} // namespace orvex::ini
