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
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    return ImageBytes(fd, status.st_size);
}

ImageBytes::ImageBytes(int fd, int64_t size) : m_fd(fd), m_size(size) {}

ImageBytes::ImageBytes(const std::vector<uint8_t>& data)
    : m_memory(data.data()), m_size(static_cast<int64_t>(data.size())) {}

ImageBytes::ImageBytes(ImageBytes&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_memory(std::exchange(other.m_memory, nullptr)), m_size(other.m_size),
      m_mapping(std::exchange(other.m_mapping, nullptr)) {}

ImageBytes::~ImageBytes() {
    unmap();
    if (m_fd >= 0)
        ::close(m_fd);
}

int64_t ImageBytes::readAt(int64_t offset, void* buffer, int64_t count) const {
    if (offset < 0 || count < 0)
        return -1;
    if (offset >= m_size)
        return 0;
    count = std::min(count, m_size - offset);
    if (m_memory) {
        std::memcpy(buffer, m_memory + offset, static_cast<size_t>(count));
        return count;
    }
    int64_t done = 0;
    while (done < count) {
        const ssize_t got = ::pread(m_fd, static_cast<char*>(buffer) + done, static_cast<size_t>(count - done),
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
    if (m_memory)
        return m_memory;
    if (!m_mapping && m_size > 0) {
        void* mapping = ::mmap(nullptr, static_cast<size_t>(m_size), PROT_READ, MAP_PRIVATE, m_fd, 0);
        m_mapping = mapping == MAP_FAILED ? nullptr : mapping;
    }
    return static_cast<const uint8_t*>(m_mapping);
}

void ImageBytes::unmap() {
    if (m_mapping)
        ::munmap(m_mapping, static_cast<size_t>(m_size));
    m_mapping = nullptr;
}

ImageDevice::ImageDevice(const ImageBytes& bytes) : m_bytes(bytes) {
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 ImageDevice::readData(char* data, qint64 maxSize) {
    const int64_t got = m_bytes.readAt(pos(), data, maxSize);
    if (maxSize > 0 && got == 0)
        m_readPastEnd = true;
    return got;
}

qint64 ImageDevice::writeData(const char*, qint64) {
    return -1;
}

} // namespace imbrelle
