/*
 * Reads an image's encoded bytes from an open regular file or from a borrowed memory block, and
 * gives them to Qt's decoders through a read-only QIODevice. openFile checks the path and the file
 * type, then hands the descriptor to the object, which closes it and any mapping when destroyed.
 * readAt copies from memory or loops over pread, and map returns all bytes at once, mapping the
 * file only when first asked and keeping that mapping until unmap. ImageDevice keeps a reference
 * to its ImageBytes, so the bytes must outlive it.
 */
#include "imagebytes.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace imbrelle {

std::optional<ImageBytes> ImageBytes::openFile(const std::string& path) {
    if (path.find('\0') != std::string::npos)
        return std::nullopt; // no file has such a name; its first part would name another one
    // O_NONBLOCK: opening a FIFO without a writer would otherwise wait for one.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    struct stat status {};
    // The type is checked on the descriptor already opened, so the file judged is the one that is
    // read.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    // The mask keeps the permission, setuid, setgid and sticky bits and drops the type bits: a
    // mode of 0100644 gives 0644.
    return ImageBytes(fd, status.st_size, status.st_mode & 07777);
}

ImageBytes::ImageBytes(int fd, int64_t size, mode_t permissions) : fd_(fd), size_(size), permissions_(permissions) {}

ImageBytes::ImageBytes(const std::vector<uint8_t>& data)
    : memory_(data.data()), size_(static_cast<int64_t>(data.size())) {}

// The moved-from object keeps its size but has no descriptor, memory or mapping, so its destructor
// releases nothing.
ImageBytes::ImageBytes(ImageBytes&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), memory_(std::exchange(other.memory_, nullptr)), size_(other.size_),
      mapping_(std::exchange(other.mapping_, nullptr)), permissions_(other.permissions_) {}

ImageBytes::~ImageBytes() {
    unmap();
    if (fd_ >= 0)
        ::close(fd_);
}

// With size 100, offset 90 and count 50, the count is clamped to 10; an offset at or past the end
// reads nothing and returns 0.
int64_t ImageBytes::readAt(int64_t offset, void* buffer, int64_t count) const {
    if (offset < 0 || count < 0)
        return -1;
    if (offset >= size_)
        return 0;
    count = std::min(count, size_ - offset);
    if (memory_) {
        std::memcpy(buffer, memory_ + offset, static_cast<size_t>(count));
        return count;
    }
    // The loop retries reads interrupted by a signal and may return fewer bytes than the clamped
    // count.
    int64_t done = 0;
    while (done < count) {
        const ssize_t got = ::pread(fd_, static_cast<char*>(buffer) + done, static_cast<size_t>(count - done),
                                    static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break; // the file became shorter
        done += got;
    }
    return done;
}

const uint8_t* ImageBytes::map() {
    if (memory_)
        return memory_;
    // An empty file is never mapped, so map returns null for it; a failed mmap leaves mapping_
    // null, and a later call tries again.
    if (!mapping_ && size_ > 0) {
        void* mapping = ::mmap(nullptr, static_cast<size_t>(size_), PROT_READ, MAP_PRIVATE, fd_, 0);
        mapping_ = mapping == MAP_FAILED ? nullptr : mapping;
    }
    return static_cast<const uint8_t*>(mapping_);
}

void ImageBytes::unmap() {
    if (mapping_)
        ::munmap(mapping_, static_cast<size_t>(size_));
    mapping_ = nullptr;
}

ImageDevice::ImageDevice(const ImageBytes& bytes) : bytes_(bytes) {
    // Unbuffered, each read reaches readData at the device's current position.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 ImageDevice::readData(char* data, qint64 maxSize) {
    const int64_t got = bytes_.readAt(pos(), data, maxSize);
    // A request for bytes that gets none means the position was already at the end.
    if (maxSize > 0 && got == 0)
        readPastEnd_ = true;
    return got;
}

qint64 ImageDevice::writeData(const char*, qint64) {
    return -1;
}

} // namespace imbrelle
