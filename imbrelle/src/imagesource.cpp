/*
 * Loads an image from a file or a memory block. It finds the format from the bytes, refuses data
 * whose structure shows it ends early, and decodes PNG with its own libpng decoder and other
 * formats with QImageReader. It then attaches the property items read from the same bytes and the
 * file's permission bits. All decoder output is silenced for the whole load.
 */
#include "imagesource.h"

#include "imagebytes.h"
#include "imageending.h"
#include "pngdecoder.h"
#include "quiet.h"

#include <QImageReader>

namespace imbrelle {
namespace {

// Room for the largest image at eight bytes a pixel, as sixteen-bit formats are decoded.
constexpr int kAllocationLimitMiB = static_cast<int>(kMaxPixels * 8 / (1024 * 1024) + 1);

// The product is taken in 64 bits: 20000 by 20000 gives 400,000,000, over the limit, where an int
// product would overflow.
bool tooLarge(QSize size) {
    return int64_t{size.width()} * size.height() > kMaxPixels;
}

std::optional<LoadedImage> loadImage(ImageBytes& bytes) {
    const QuietScope quiet;
    ImageDevice device(bytes);
    const QByteArray format = QImageReader::imageFormat(&device);
    if (format.isEmpty())
        return std::nullopt;
    const Ending ending = imageEnding(format, bytes);
    if (ending == Ending::Cut)
        return std::nullopt;
    if (format == "png") {
        std::optional<QImage> image = decodePng(bytes, kMaxPixels);
        if (!image)
            return std::nullopt;
        return LoadedImage{std::move(*image), readItems(bytes), bytes.permissions()};
    }
    // Detecting the format and its ending already read through the device, so it is rewound and
    // its flag cleared to reflect only the decode.
    device.seek(0);
    device.forgetReadPastEnd();
    QImageReader reader(&device, format);
    reader.setAutoTransform(false);
    reader.setAllocationLimit(kAllocationLimitMiB);
    const QSize size = reader.size();
    // An invalid size means the reader could not tell it from the header; the decoded size is
    // checked after reading instead.
    if (size.isValid() && tooLarge(size))
        return std::nullopt;
    QImage image;
    if (!reader.read(&image) || tooLarge(image.size()))
        return std::nullopt;
    // For JPEG and run-length BMP, a decoder read past the end is the only sign of a cut image.
    if (ending == Ending::DecoderTells && device.readPastEnd())
        return std::nullopt;
    return LoadedImage{std::move(image), readItems(bytes), bytes.permissions()};
}

} // namespace

std::optional<LoadedImage> loadImageFile(const std::string& path) {
    std::optional<ImageBytes> bytes = ImageBytes::openFile(path);
    if (!bytes)
        return std::nullopt;
    return loadImage(*bytes);
}

std::optional<LoadedImage> loadImageData(const std::vector<uint8_t>& data) {
    ImageBytes bytes(data);
    return loadImage(bytes);
}

} // namespace imbrelle
