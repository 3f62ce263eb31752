// The PNG decoder gives the pixels Qt's own PNG reader gives, for every kind of PNG, and refuses what
// is too large before allocating its pixels.
#include "imagebytes.h"
#include "pngdecoder.h"

#include <png.h>

#include <QBuffer>
#include <QColor>
#include <QColorSpace>
#include <QImage>
#include <QImageWriter>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace imbrelle {
namespace {

// Every pixel differs from its neighbours, with alpha where the format has any.
QImage pattern(QImage::Format format, int width, int height) {
    // Builds the pattern in 16-bit RGBA so the gradients keep full precision, then converts once
    // at the end. Grey, palette and one-bit targets quantise it, but Qt and our decoder read the
    // same encoded bytes, so that loss does not matter. The static_casts wrap values past 65535.
    // For example, green at row 16 is 16 × 4099 = 65584, which wraps to 48. Red at x = 36 of 37 is
    // 36 × 65535 / 37 = 63763 by integer division.
    QImage image(width, height, QImage::Format_RGBA64);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y,
                                QColor::fromRgba64(static_cast<quint16>(x * 65535 / width),
                                                   static_cast<quint16>(y * 4099),
                                                   static_cast<quint16>((x * 7 + y * 13) * 257),
                                                   static_cast<quint16>(65535 - x * 300)));
    return image.convertToFormat(format);
}

// Takes the image by value so the caller's copy keeps its colour space. The sRGB and
// colour-profile cases rely on the colour space set here being written into the PNG, because the
// test compares colour spaces after decoding.
QImage withColorSpace(QImage image, QColorSpace::NamedColorSpace space) {
    image.setColorSpace(space);
    return image;
}

// Encodes into an in-memory QBuffer, so no file is touched. The write is checked with EXPECT
// rather than ASSERT because gtest's ASSERT macros can only return from void functions. On failure
// the test is marked failed and whatever bytes were produced are still returned.
std::vector<uint8_t> encodedByQt(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(QImageWriter(&buffer, "png").write(image));
    return {bytes.begin(), bytes.end()};
}

// An interlaced 8-bit RGB PNG, which Qt does not write.
std::vector<uint8_t> interlacedPng(const QImage& rgb) {
    std::vector<uint8_t> out;
    // Sends libpng's output into the vector through a write callback that finds the vector via the
    // io pointer. No flush callback is needed for memory. The lambda has no captures, so it
    // converts to the plain function pointer libpng expects.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, size_t n) {
            auto* sink = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
            sink->insert(sink->end(), data, data + n);
        },
        nullptr);
    // The header must agree with the rows handed over below: 8 bits per sample, three samples per
    // pixel, and Adam7 interlacing.
    png_set_IHDR(png, info, static_cast<png_uint_32>(rgb.width()), static_cast<png_uint_32>(rgb.height()), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Converting to RGB888 makes each scan line exactly three bytes per pixel in R, G, B order,
    // matching the header. The row pointers point into this local image, so it must stay alive
    // until png_write_image returns.
    const QImage image = rgb.convertToFormat(QImage::Format_RGB888);
    std::vector<png_bytep> rows;
    for (int y = 0; y < image.height(); ++y)
        rows.push_back(const_cast<png_bytep>(image.constScanLine(y)));
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// The default limit of one million pixels is far above the 37 × 23 = 851 pixels of each case, so
// only the refusal test meets it.
std::optional<QImage> decode(const std::vector<uint8_t>& data, int64_t maxPixels = 1'000'000) {
    const ImageBytes bytes(data);
    return decodePng(bytes, maxPixels);
}

TEST(PngDecoder, GivesThePixelsQtReadsForEveryKindOfPng) {
    const struct {
        const char* name;
        std::vector<uint8_t> png;
    } cases[] = {
        {"RGB, 8 bits", encodedByQt(pattern(QImage::Format_RGB32, 37, 23))},
        {"RGBA, 8 bits", encodedByQt(pattern(QImage::Format_ARGB32, 37, 23))},
        {"RGB, 16 bits", encodedByQt(pattern(QImage::Format_RGBX64, 37, 23))},
        {"RGBA, 16 bits", encodedByQt(pattern(QImage::Format_RGBA64, 37, 23))},
        {"grey, 8 bits", encodedByQt(pattern(QImage::Format_Grayscale8, 37, 23))},
        {"grey, 16 bits", encodedByQt(pattern(QImage::Format_Grayscale16, 37, 23))},
        {"palette", encodedByQt(pattern(QImage::Format_RGB32, 37, 23).convertToFormat(QImage::Format_Indexed8))},
        {"one bit", encodedByQt(pattern(QImage::Format_RGB32, 37, 23).convertToFormat(QImage::Format_Mono))},
        {"interlaced", interlacedPng(pattern(QImage::Format_RGB32, 37, 23))},
        {"sRGB", encodedByQt(withColorSpace(pattern(QImage::Format_ARGB32, 37, 23), QColorSpace::SRgb))},
        {"colour profile", encodedByQt(withColorSpace(pattern(QImage::Format_RGB32, 37, 23), QColorSpace::DisplayP3))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Qt's own reader is the reference. A null result would mean the encoded case itself is
        // broken, not our decoder.
        const QImage byQt = QImage::fromData(c.png.data(), static_cast<int>(c.png.size()), "PNG");
        ASSERT_FALSE(byQt.isNull());
        const std::optional<QImage> ours = decode(c.png);
        ASSERT_TRUE(ours);
        ASSERT_EQ(ours->size(), byQt.size());
        EXPECT_EQ(ours->hasAlphaChannel(), byQt.hasAlphaChannel());
        EXPECT_EQ(ours->colorSpace(), byQt.colorSpace());
        // A deep source must stay deep: our image must be over 32 bits per pixel exactly when Qt's
        // is. Grayscale16 counts as deep even though its depth is only 16, because it keeps 16-bit
        // samples.
        EXPECT_EQ(ours->depth() > 32, byQt.depth() > 32 || byQt.format() == QImage::Format_Grayscale16);
        // Both images are widened to RGBA64 so images with different layouts compare sample by
        // sample. ASSERT stops at the first differing pixel rather than reporting all 851.
        const QImage a = ours->convertToFormat(QImage::Format_RGBA64);
        const QImage b = byQt.convertToFormat(QImage::Format_RGBA64);
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                ASSERT_EQ(a.pixelColor(x, y), b.pixelColor(x, y)) << x << "," << y;
    }
}

TEST(PngDecoder, RefusesMorePixelsThanAllowedAndWhatIsNoPng) {
    // 100 × 50 = 5000 pixels, so a limit of 5000 passes and 4999 fails: the limit is inclusive.
    const std::vector<uint8_t> png = encodedByQt(pattern(QImage::Format_RGB32, 100, 50));
    EXPECT_TRUE(decode(png, 5000));
    EXPECT_FALSE(decode(png, 4999));
    EXPECT_FALSE(decode({}));
    // The first 40 bytes hold the 8-byte signature and the complete 25-byte header chunk, so the
    // size is known, but no image data is present.
    EXPECT_FALSE(decode(std::vector<uint8_t>(png.begin(), png.begin() + 40)));
    // Only the last byte of the final chunk is missing, yet the stream must still be refused.
    EXPECT_FALSE(decode(std::vector<uint8_t>(png.begin(), png.end() - 1)));
    std::vector<uint8_t> notPng = png;
    // Byte 1 is the 'P' of the standard PNG signature. Changing it alone must be enough to refuse
    // the data.
    notPng[1] = 'Q';
    EXPECT_FALSE(decode(notPng));
}

} // namespace
} // namespace imbrelle
