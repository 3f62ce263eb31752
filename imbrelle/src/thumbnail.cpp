/*
 * Makes thumbnail files in five steps: pick a Qt image writer by MIME type, scale the image,
 * encode it in memory, write the kept metadata items into the encoded bytes, then replace the
 * target file. Checks that need no pixel work run first, so a bad size or an unwritable target
 * fails cheaply. resizeToFit separately works out a size that keeps the image's proportions inside
 * a box.
 */
#include "thumbnail.h"

#include "quiet.h"
#include "replacefile.h"

#include <QBuffer>
#include <QImageWriter>

#include <png.h>

#include <cmath>
#include <limits>
#include <optional>

namespace imbrelle {

// Ties the constant to libpng's limits, so a libpng with different limits fails to build.
static_assert(kMaxPngSide == PNG_USER_WIDTH_MAX && kMaxPngSide == PNG_USER_HEIGHT_MAX);

namespace {

// NaN becomes 0, and values are clamped to the int32 range, then truncated toward zero: 12.9 gives
// 12, and 1e10 gives INT32_MAX.
int32_t truncateToInt(double value) {
    if (std::isnan(value))
        return 0;
    const double limited =
        std::clamp(value, double{std::numeric_limits<int32_t>::min()}, double{std::numeric_limits<int32_t>::max()});
    return static_cast<int32_t>(limited);
}

const char* mimeTypeOf(ThumbnailFormat format) {
    return format == ThumbnailFormat::Png ? "image/png" : "image/jpeg";
}

// The writer's format name for the MIME type, matched exactly.
std::optional<QByteArray> encoderFor(ThumbnailFormat format) {
    // Only an exact MIME match counts, and the first format name listed for it is used.
    const QByteArray mimeType = mimeTypeOf(format);
    if (!QImageWriter::supportedMimeTypes().contains(mimeType))
        return std::nullopt;
    const QList<QByteArray> formats = QImageWriter::imageFormatsForMimeType(mimeType);
    if (formats.isEmpty())
        return std::nullopt;
    return formats.front();
}

std::optional<std::vector<uint8_t>> encode(const QImage& thumbnail, const QByteArray& encoder, ThumbnailFormat format,
                                           int quality) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, encoder);
    // Quality is set only for JPEG.
    if (format == ThumbnailFormat::Jpeg)
        writer.setQuality(quality);
    if (!writer.write(thumbnail))
        return std::nullopt;
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

} // namespace

bool hasEncoder(ThumbnailFormat format) {
    return encoderFor(format).has_value();
}

// The side ratios are computed in doubles. A zero side can give infinity or NaN, which
// truncateToInt turns into a limit or 0; for a 0x0 image, 0 times infinity is NaN, giving 0x0.
Size resizeToFit(Size image, Size box) {
    const double W = image.width;
    const double H = image.height;
    const double w = box.width;
    const double h = box.height;
    double newWidth = 0;
    double newHeight = 0;
    // When the image fits inside the box it grows by the smaller ratio. A 20x10 image in a 50x50
    // box has rh 5 and rw 2.5, so the scale is 2.5, giving 50x25.
    if (W <= w && H <= h) {
        const double rh = h / H;
        const double rw = w / W;
        const double scale = rh > rw ? rw : rh;
        newWidth = W * scale;
        newHeight = H * scale;
    } else {
        // When the image overflows, it scales by height if the height overflows, otherwise by
        // width, and then shrinks again if the other side is still too big. A 200x100 image in a
        // 50x50 box scales by 0.5 to 100x50, then by 0.5 again to 50x25.
        const double r = H > h ? h / H : w / W;
        newWidth = W * r;
        newHeight = H * r;
        if (newWidth > w) {
            const double f = w / newWidth;
            newWidth *= f;
            newHeight *= f;
        } else if (newHeight > h) {
            const double f = h / newHeight;
            newWidth *= f;
            newHeight *= f;
        }
    }
    return {truncateToInt(newWidth), truncateToInt(newHeight)};
}

SaveOutcome saveThumbnail(const QImage& image, const PropertyItems& items, Size size, ThumbnailFormat format,
                          int quality, const std::string& path, mode_t permissions) {
    const std::optional<QByteArray> encoder = encoderFor(format);
    if (!encoder)
        return SaveOutcome::NoEncoder;
    // The product is taken in 64 bits so that sides like 65500 by 65500 cannot overflow before the
    // comparison.
    if (image.isNull() || size.width <= 0 || size.height <= 0 || int64_t{size.width} * size.height > kMaxPixels)
        return SaveOutcome::NotMade;
    const int32_t maxSide = format == ThumbnailFormat::Png ? kMaxPngSide : kMaxJpegSide;
    if (size.width > maxSide || size.height > maxSide)
        return SaveOutcome::NotSaved; // before any work: the encoder would refuse it, on standard error
    if (!mayReplace(path))
        return SaveOutcome::NotSaved; // before any work: a folder, a FIFO, a device or a read-only file stays
    // The quiet scope covers scaling, encoding, item writing and replacing the file.
    const QuietScope quiet;
    // The aspect ratio is ignored, so the output is exactly `size`; keeping proportions is left to
    // the caller, for example through resizeToFit.
    const QImage thumbnail = image.scaled(size.width, size.height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (thumbnail.isNull())
        return SaveOutcome::NotMade;
    std::optional<std::vector<uint8_t>> bytes = encode(thumbnail, *encoder, format, quality);
    if (!bytes)
        return SaveOutcome::NotSaved;
    // Metadata goes into the encoded bytes before anything touches the disk, so a failure here
    // leaves the target file as it was.
    if (!writeItems(*bytes, thumbnailItems(items)))
        return SaveOutcome::ItemsNotWritten;
    // replaceFile checks the target again, since it may have changed after the mayReplace check
    // above.
    return replaceFile(path, *bytes, permissions) ? SaveOutcome::Saved : SaveOutcome::NotSaved;
}

} // namespace imbrelle
