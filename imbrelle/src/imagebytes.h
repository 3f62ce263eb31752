// The encoded bytes of one image, read where they are: an open regular file or a block of memory.
#pragma once

#include <QIODevice>

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace imbrelle {

class ImageBytes {
public:
    // Opens the file named by exactly these bytes, once, without blocking; nothing when it cannot be
    // opened or is not a regular file (a FIFO, a device, a folder, a socket).
    static std::optional<ImageBytes> openFile(const std::string& path);
    // Bytes already in memory, which must outlive the object.
    explicit ImageBytes(const std::vector<uint8_t>& data);
    ~ImageBytes();
    ImageBytes(ImageBytes&& other) noexcept;
    ImageBytes& operator=(ImageBytes&&) = delete;
    ImageBytes(const ImageBytes&) = delete;
    ImageBytes& operator=(const ImageBytes&) = delete;

    int64_t size() const { return size_; }
    // The permission bits of the file as opened; 0666 for bytes in memory, which no file keeps private.
    mode_t permissions() const { return permissions_; }
    // Up to `count` bytes from `offset` into `buffer`: fewer at the end, -1 when the read fails.
    int64_t readAt(int64_t offset, void* buffer, int64_t count) const;
    // Every byte at once, for readers that parse a whole file; null when that fails. Valid until unmap().
    const uint8_t* map();
    void unmap();

private:
    ImageBytes(int fd, int64_t size, mode_t permissions);

    int fd_ = -1;
    const uint8_t* memory_ = nullptr;
    int64_t size_ = 0;
    void* mapping_ = nullptr;
    mode_t permissions_ = 0666;
};

// The bytes as a random-access, read-only Qt device for the image decoders. It remembers whether a
// decoder asked for data beyond the end: for some formats the sign that the image data ends early.
class ImageDevice : public QIODevice {
public:
    explicit ImageDevice(const ImageBytes& bytes);

    bool isSequential() const override { return false; }
    qint64 size() const override { return bytes_.size(); }

    bool readPastEnd() const { return readPastEnd_; }
    void forgetReadPastEnd() { readPastEnd_ = false; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    const ImageBytes& bytes_;
    bool readPastEnd_ = false;
};

} // namespace imbrelle
