#include "pngdecoder.h"

#include <png.h>

#include <QByteArray>
#include <QColorSpace>
#include <QSysInfo>

#include <algorithm>
#include <csetjmp>
#include <utility>
#include <vector>

namespace imbrelle {
namespace {

// The file's bytes handed to libpng in blocks of 64 KiB.
struct Source {
    explicit Source(const ImageBytes& bytes) : bytes(bytes) {}
    const ImageBytes& bytes;
    int64_t offset = 0; // of the first byte not yet handed over
    std::vector<uint8_t> block = std::vector<uint8_t>(65536);
    size_t blockStart = 0;
    size_t blockEnd = 0;
};

// An error ends the decoding at once, a warning is dropped; neither is printed.
[[noreturn]] void stop(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void dropWarning(png_structp, png_const_charp) {}

void readBytes(png_structp png, png_bytep data, size_t length) {
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    while (length > 0) {
        if (source->blockStart == source->blockEnd) {
            const int64_t got =
                source->bytes.readAt(source->offset, source->block.data(), static_cast<int64_t>(source->block.size()));
            if (got <= 0)
                png_error(png, "the data ends early");
            source->offset += got;
            source->blockStart = 0;
            source->blockEnd = static_cast<size_t>(got);
        }
        const size_t n = std::min(length, source->blockEnd - source->blockStart);
        std::copy_n(source->block.data() + source->blockStart, n, data);
        source->blockStart += n;
        data += n;
        length -= n;
    }
}

// What a decoding makes; it lives in the caller's frame, as a decoder error jumps back into decodeInto past
// every frame between.
struct Decoded {
    QImage image;
    std::vector<png_bytep> rows;
    QByteArray iccProfile;
    bool srgb = false;
};

// The file's colour space, as Qt's own reader gives it: its embedded ICC profile, else sRGB where the
// file says so.
void readColorSpace(png_structp png, png_infop info, Decoded& decoded) {
    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 length = 0;
    if (png_get_iCCP(png, info, &name, &compression, &profile, &length) == PNG_INFO_iCCP && profile)
        decoded.iccProfile = QByteArray(reinterpret_cast<const char*>(profile), static_cast<qsizetype>(length));
    decoded.srgb = png_get_valid(png, info, PNG_INFO_sRGB) != 0;
}

// Decodes into `decoded`; nothing with a destructor is made inside this function after setjmp.
bool decodeInto(png_structp png, png_infop info, Source& source, int64_t maxPixels, Decoded& decoded) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, &source, &readBytes);
    png_read_info(png, info);
    readColorSpace(png, info, decoded);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (width == 0 || height == 0 || int64_t{width} * height > maxPixels)
        return false;
    const int colorType = png_get_color_type(png, info);
    const bool wide = png_get_bit_depth(png, info) == 16;
    const bool alpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    png_set_expand(png); // palettes and grey levels below eight bits to eight bits, transparency to alpha
    if ((colorType & PNG_COLOR_MASK_COLOR) == 0)
        png_set_gray_to_rgb(png);
    if (!alpha)
        png_set_filler(png, wide ? 0xFFFF : 0xFF, PNG_FILLER_AFTER);
    if (wide && QSysInfo::ByteOrder == QSysInfo::LittleEndian)
        png_set_swap(png); // Qt's sixteen-bit formats hold each channel in the machine's byte order
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const QImage::Format format = wide ? (alpha ? QImage::Format_RGBA64 : QImage::Format_RGBX64)
                                       : (alpha ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888);
    decoded.image = QImage(static_cast<int>(width), static_cast<int>(height), format);
    if (decoded.image.isNull() || png_get_rowbytes(png, info) != size_t{width} * (wide ? 8 : 4))
        return false;
    decoded.rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        decoded.rows[y] = decoded.image.scanLine(static_cast<int>(y));
    png_read_image(png, decoded.rows.data());
    png_read_end(png, nullptr);
    return true;
}

} // namespace

std::optional<QImage> decodePng(const ImageBytes& bytes, int64_t maxPixels) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, &stop, &dropWarning);
    if (!png)
        return std::nullopt;
    png_infop info = png_create_info_struct(png);
    Source source(bytes);
    Decoded decoded;
    const bool whole = info && decodeInto(png, info, source, maxPixels, decoded);
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    if (!whole)
        return std::nullopt;
    if (!decoded.iccProfile.isEmpty())
        decoded.image.setColorSpace(QColorSpace::fromIccProfile(decoded.iccProfile));
    else if (decoded.srgb)
        decoded.image.setColorSpace(QColorSpace::SRgb);
    return std::move(decoded.image);
}

} // namespace imbrelle
