#include "imageending.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

namespace imbrelle {
namespace {

uint32_t bigEndian32(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

uint32_t littleEndian32(const uint8_t* p) {
    return uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
}

uint16_t littleEndian16(const uint8_t* p) {
    return static_cast<uint16_t>(p[1] << 8 | p[0]);
}

bool readExactly(const ImageBytes& bytes, int64_t offset, uint8_t* buffer, int64_t count) {
    return bytes.readAt(offset, buffer, count) == count;
}

// PNG: the chunks, each a length, a type, its data and a CRC, must reach a whole IEND.
Ending pngEnding(const ImageBytes& bytes) {
    constexpr int64_t kSignatureSize = 8;
    constexpr int64_t kChunkOverhead = 12; // length, type and CRC
    int64_t offset = kSignatureSize;
    std::array<uint8_t, 8> head{};
    while (readExactly(bytes, offset, head.data(), head.size())) {
        offset += kChunkOverhead + bigEndian32(head.data());
        if (offset > bytes.size())
            return Ending::Cut;
        if (head[4] == 'I' && head[5] == 'E' && head[6] == 'N' && head[7] == 'D')
            return Ending::Whole;
    }
    return Ending::Cut;
}

// Reads forward through the bytes a block at a time.
class ForwardReader {
public:
    explicit ForwardReader(const ImageBytes& bytes, int64_t offset) : bytes_(bytes), offset_(offset) {}

    bool byte(uint8_t& value) {
        if (next_ == end_) {
            const int64_t got = bytes_.readAt(offset_, buffer_.data(), buffer_.size());
            if (got <= 0)
                return false;
            offset_ += got;
            next_ = 0;
            end_ = got;
        }
        value = buffer_[static_cast<size_t>(next_++)];
        return true;
    }

    void skip(int64_t count) {
        const int64_t buffered = std::min(count, end_ - next_);
        next_ += buffered;
        offset_ += count - buffered;
    }

private:
    const ImageBytes& bytes_;
    int64_t offset_;
    std::array<uint8_t, 64 * 1024> buffer_{};
    int64_t next_ = 0;
    int64_t end_ = 0;
};

// Skips a chain of data sub-blocks up to its terminator; false when the bytes end first.
bool skipSubBlocks(ForwardReader& reader) {
    for (uint8_t length = 0;;) {
        if (!reader.byte(length))
            return false;
        if (length == 0)
            return true;
        reader.skip(length);
    }
}

int64_t colourTableSize(uint8_t flags) {
    return (flags & 0x80) ? 3 * (int64_t{2} << (flags & 0x07)) : 0;
}

// GIF: the blocks after the header, extensions and images with their sub-blocks, must reach the trailer.
Ending gifEnding(const ImageBytes& bytes) {
    constexpr int64_t kHeaderSize = 13; // signature, screen size, flags, background, aspect
    std::array<uint8_t, kHeaderSize> header{};
    if (!readExactly(bytes, 0, header.data(), header.size()))
        return Ending::Cut;
    ForwardReader reader(bytes, kHeaderSize);
    reader.skip(colourTableSize(header[10]));
    for (uint8_t block = 0; reader.byte(block);) {
        switch (block) {
        case 0x3B: // trailer
            return Ending::Whole;
        case 0x21: { // extension: a label, then sub-blocks
            uint8_t label = 0;
            if (!reader.byte(label) || !skipSubBlocks(reader))
                return Ending::Cut;
            break;
        }
        case 0x2C: { // image: position and size, flags, a colour table, the code size, then sub-blocks
            reader.skip(8);
            uint8_t flags = 0;
            uint8_t codeSize = 0;
            if (!reader.byte(flags))
                return Ending::Cut;
            reader.skip(colourTableSize(flags));
            if (!reader.byte(codeSize) || !skipSubBlocks(reader))
                return Ending::Cut;
            break;
        }
        default:
            return Ending::Whole; // not a block at all: for the decoder to refuse
        }
    }
    return Ending::Cut;
}

// BMP: uncompressed rows must all be there; run-length encoded ones are followed by the decoder.
Ending bmpEnding(const ImageBytes& bytes) {
    constexpr uint32_t kRgb = 0;
    constexpr uint32_t kRle8 = 1;
    constexpr uint32_t kRle4 = 2;
    constexpr uint32_t kBitFields = 3;
    constexpr uint32_t kAlphaBitFields = 6;
    std::array<uint8_t, 34> header{}; // file header and the start of the information header
    if (!readExactly(bytes, 0, header.data(), 26))
        return Ending::Cut;
    const int64_t pixelsOffset = littleEndian32(&header[10]);
    const uint32_t infoSize = littleEndian32(&header[14]);
    int64_t width = 0;
    int64_t height = 0;
    uint32_t bitsPerPixel = 0;
    uint32_t compression = kRgb;
    if (infoSize == 12) { // the old core header: 16-bit sizes, never compressed
        width = littleEndian16(&header[18]);
        height = littleEndian16(&header[20]);
        bitsPerPixel = littleEndian16(&header[24]);
    } else {
        if (!readExactly(bytes, 0, header.data(), header.size()))
            return Ending::Cut;
        width = static_cast<int32_t>(littleEndian32(&header[18]));
        height = static_cast<int32_t>(littleEndian32(&header[22])); // negative: rows top-down
        bitsPerPixel = littleEndian16(&header[28]);
        compression = littleEndian32(&header[30]);
    }
    if (compression == kRle8 || compression == kRle4)
        return Ending::DecoderTells;
    if (compression != kRgb && compression != kBitFields && compression != kAlphaBitFields)
        return Ending::Whole;
    if (width <= 0 || height == 0)
        return Ending::Whole;
    const int64_t rowSize = (width * bitsPerPixel + 31) / 32 * 4;
    const int64_t rows = height < 0 ? -height : height;
    if (rowSize > 0 && rows > (std::numeric_limits<int64_t>::max() - pixelsOffset) / rowSize)
        return Ending::Cut;
    return pixelsOffset + rowSize * rows > bytes.size() ? Ending::Cut : Ending::Whole;
}

} // namespace

Ending imageEnding(const QByteArray& format, const ImageBytes& bytes) {
    if (format == "png")
        return pngEnding(bytes);
    if (format == "gif")
        return gifEnding(bytes);
    if (format == "bmp")
        return bmpEnding(bytes);
    if (format == "jpeg")
        return Ending::DecoderTells; // a cut scan makes it ask for more
    return Ending::Whole;
}

} // namespace imbrelle
