/*
 * Builds test image files in a temporary folder owned by each Fixtures object, and drives exiftool
 * to tag them and to read them back. The constructor writes an exiftool config into that folder,
 * and exiftool() and readTags() pass it on every run so that the OrvexSigned tag can be written
 * and read. makeImage lets Qt encode pixels, while makeGif and makeGreyJpeg build their files byte
 * by byte and hand them to writeBytes, which places them under path(). Failures are recorded as
 * non-fatal gtest expectations, so every maker still returns its path and the test carries on.
 */
#include "fixtures.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace imbrelle::test {
namespace {

// exiftool learns a signed 32-bit tag in IFD0, since no standard tag has that type.
const char* const kExiftoolConfig = R"(%Image::ExifTool::UserDefined = (
    'Image::ExifTool::Exif::Main' => {
        0x9a00 => { Name => 'OrvexSigned', Writable => 'int32s', WriteGroup => 'IFD0' },
    },
);
1;
)";

// Writes `bytes` as the whole of the file named by exactly these bytes.
void writeFile(const std::string& file, const std::vector<uint8_t>& bytes) {
    // std::ios::trunc makes writing to an existing name replace its old contents instead of
    // overlaying them.
    std::ofstream output(file, std::ios::binary | std::ios::trunc);
    output.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Non-fatal, and the file name is streamed into the failure message.
    EXPECT_TRUE(output.good()) << file;
}

// fromStdString reads each string as UTF-8.
QStringList toQStrings(const std::vector<std::string>& texts) {
    QStringList list;
    for (const std::string& text : texts)
        list << QString::fromStdString(text);
    return list;
}

// The caller gets standard output whether or not the run succeeded; `ok` alone tells the
// difference.
QByteArray runExiftool(const QStringList& arguments, bool* ok) {
    QProcess process;
    process.start("exiftool", arguments);
    *ok = process.waitForFinished(60'000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return process.readAllStandardOutput();
}

} // namespace

Fixtures::Fixtures() {
    EXPECT_TRUE(dir_.isValid());
    // The config lives inside the temporary folder, so it is deleted along with it.
    QFile config(dir_.filePath(".exiftool_config"));
    EXPECT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(kExiftoolConfig);
}

std::string Fixtures::path(const std::string& name) const {
    // encodeName gives the folder in the local 8-bit encoding, so `name` is appended as raw bytes
    // with no conversion.
    return QFile::encodeName(dir_.path()).toStdString() + "/" + name;
}

std::string Fixtures::makeImage(const std::string& name, int width, int height, const char* format) const {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, 128));
    }
    const std::string file = path(name);
    EXPECT_TRUE(image.save(QString::fromStdString(file), format));
    return file;
}

std::string Fixtures::makeTaggedJpeg(const std::string& name, int width, int height) const {
    const std::string file = makeImage(name, width, height);
    // The 16 × 12 preview stays in the folder beside the image, so it counts in entryCount().
    const std::string preview = makeImage(name + ".preview.jpg", 16, 12);
    // `<=` makes exiftool read the thumbnail from the preview file, `#=` writes Orientation as the
    // raw number 6, and OrvexSigned is writable only through the config.
    EXPECT_TRUE(exiftool({"-ThumbnailImage<=" + preview, "-overwrite_original", "-Make=Acme", "-Model=Model 1",
                          "-UserComment=hello", "-Orientation#=6", "-OrvexSigned=-5", "-StandardOutputSensitivity=400",
                          "-XResolution=72", "-ShutterSpeedValue=1/250", "-GPSVersionID=2.2.0.0", "-GPSLatitude=48.5",
                          "-GPSLatitudeRef=N", "-GPSAltitude=120", file}));
    return file;
}

std::string Fixtures::makeTaggedTiff(const std::string& name, int width, int height) const {
    const std::string file = makeImage(name, width, height, "TIFF");
    EXPECT_TRUE(exiftool({"-overwrite_original", "-Make=Acme", "-Orientation#=6", "-UserComment=hello",
                          "-OrvexSigned=-5", "-XResolution=300", "-GPSLatitude=48.5", "-GPSLatitudeRef=N", file}));
    return file;
}

std::string Fixtures::makeGif(const std::string& name, int width, int height) const {
    constexpr int kCodeSize = 4; // 16 colours
    constexpr uint32_t kClear = 1 << kCodeSize;
    constexpr uint32_t kEnd = kClear + 1;
    constexpr int kCodeBits = kCodeSize + 1;
    // After a clear the decoder holds 18 codes; 14 literal codes add 13 entries, ending at 31,
    // below the 32 that would widen the codes to 6 bits.
    constexpr int kPixelsPerClear = (1 << kCodeSize) - 2; // the codes stay 5 bits wide
    std::vector<uint8_t> gif{'G', 'I', 'F', '8', '9', 'a'};
    // GIF stores 16-bit fields little-endian, low byte first.
    const auto le16 = [&](int value) {
        gif.push_back(static_cast<uint8_t>(value));
        gif.push_back(static_cast<uint8_t>(value >> 8));
    };
    le16(width);
    le16(height);
    gif.insert(gif.end(), {0xF3, 0, 0}); // a global table of 16 colours
    for (int i = 0; i < 16; ++i)
        gif.insert(gif.end(), {static_cast<uint8_t>(i * 16), static_cast<uint8_t>(255 - i * 16), 128});
    gif.push_back(0x2C);
    le16(0);
    le16(0);
    le16(width);
    le16(height);
    // A zero flags byte (no local colour table), then the minimum LZW code size.
    gif.insert(gif.end(), {0, kCodeSize});
    std::vector<uint8_t> codes;
    uint32_t bits = 0;
    int bitCount = 0;
    // Packs codes least significant bit first. For example, clear (16) leaves bits = 16 with
    // bitCount 5; the next code, 0, brings bitCount to 10, so byte 16 is emitted and 2 bits carry
    // over.
    const auto put = [&](uint32_t code) {
        bits |= code << bitCount;
        for (bitCount += kCodeBits; bitCount >= 8; bitCount -= 8, bits >>= 8)
            codes.push_back(static_cast<uint8_t>(bits));
    };
    for (int i = 0; i < width * height; ++i) {
        if (i % kPixelsPerClear == 0)
            put(kClear);
        // Each palette index is (x + y) % 16, which draws diagonal stripes.
        put(static_cast<uint32_t>((i % width + i / width) % 16));
    }
    put(kEnd);
    // Flushes any final partial byte; its unused high bits are zero.
    if (bitCount > 0)
        codes.push_back(static_cast<uint8_t>(bits));
    // LZW data goes out in sub-blocks of at most 255 bytes, each preceded by its length.
    for (size_t at = 0; at < codes.size(); at += 255) {
        const size_t length = std::min<size_t>(255, codes.size() - at);
        gif.push_back(static_cast<uint8_t>(length));
        gif.insert(gif.end(), codes.begin() + static_cast<ptrdiff_t>(at),
                   codes.begin() + static_cast<ptrdiff_t>(at + length));
    }
    gif.insert(gif.end(), {0, 0x3B}); // the end of the image data, the trailer
    return writeBytes(name, gif);
}

std::string Fixtures::makeGreyJpeg(const std::string& name, int width, int height) const {
    std::vector<uint8_t> jpeg{0xFF, 0xD8};
    // A segment's length is big-endian and counts its own two bytes along with the content.
    const auto segment = [&](uint8_t marker, const std::vector<uint8_t>& content) {
        const size_t length = content.size() + 2;
        jpeg.insert(jpeg.end(), {0xFF, marker, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)});
        jpeg.insert(jpeg.end(), content.begin(), content.end());
    };
    // The first byte selects 8-bit precision and table 0; the 64 entries that follow are all 1.
    std::vector<uint8_t> quantisation(65, 1);
    quantisation[0] = 0;
    segment(0xDB, quantisation);
    // Frame header: 8-bit samples, height and width big-endian, one component with id 1, sampling
    // 1×1, quantisation table 0.
    segment(0xC0, {8, static_cast<uint8_t>(height >> 8), static_cast<uint8_t>(height), static_cast<uint8_t>(width >> 8),
                   static_cast<uint8_t>(width), 1, 1, 0x11, 0});
    // One code of one bit in each Huffman table: DC difference 0, and end of block.
    std::vector<uint8_t> huffman(18, 0);
    // A count of 1 for code length 1 and a single symbol, 0, in the last byte. The first table
    // uses class/id byte 0 (DC table 0), the second 0x10 (AC table 0).
    huffman[1] = 1;
    segment(0xC4, huffman);
    huffman[0] = 0x10;
    segment(0xC4, huffman);
    // Scan header: one component, id 1, both Huffman tables 0, spectral range 0 to 63, no
    // successive approximation.
    segment(0xDA, {1, 1, 0x00, 0, 63, 0});
    // Computed in 64 bits so large sizes cannot overflow int. For example, 10 × 9 pixels gives 2 ×
    // 2 = 4 blocks, which is exactly one zero byte.
    const int64_t blocks = int64_t{(width + 7) / 8} * ((height + 7) / 8);
    jpeg.resize(jpeg.size() + static_cast<size_t>(blocks / 4), 0x00); // "00" a block
    if (blocks % 4 != 0)
        jpeg.push_back(static_cast<uint8_t>(0xFF >> (2 * (blocks % 4)))); // padded with one bits
    jpeg.insert(jpeg.end(), {0xFF, 0xD9});
    return writeBytes(name, jpeg);
}

std::string Fixtures::truncatedCopy(const std::string& file, int64_t keep, const std::string& suffix) const {
    std::vector<uint8_t> bytes = readBytes(file);
    // A `keep` larger than the file keeps the whole file.
    bytes.resize(static_cast<size_t>(std::min<int64_t>(keep, static_cast<int64_t>(bytes.size()))));
    const std::string copy = file + suffix;
    writeFile(copy, bytes);
    return copy;
}

bool Fixtures::exiftool(const std::vector<std::string>& arguments) const {
    bool ok = false;
    // The config options come first, ahead of the caller's arguments; -q suppresses exiftool's
    // messages.
    runExiftool(QStringList{"-config", dir_.filePath(".exiftool_config"), "-q"} + toQStrings(arguments), &ok);
    return ok;
}

QJsonObject Fixtures::readTags(const std::string& file) const {
    bool ok = false;
    // JSON output with numeric values (-n) and family-1 group prefixes (-G1) for all tags, plus
    // JPEGQualityEstimate.
    const QByteArray json = runExiftool({"-config", dir_.filePath(".exiftool_config"), "-j", "-n", "-G1", "-All",
                                         "-JPEGQualityEstimate", QString::fromStdString(file)},
                                        &ok);
    EXPECT_TRUE(ok);
    // One file gives a one-element array; output that does not parse yields an empty object.
    return QJsonDocument::fromJson(json).array().at(0).toObject();
}

std::vector<std::string> Fixtures::validationWarnings(const std::string& file) const {
    bool ok = false;
    // Runs without the custom config, and turns the bytes of `file` into a QString through the
    // local encoding.
    const QByteArray text = runExiftool({"-validate", "-warning", "-a", "-s3", QFile::decodeName(file.c_str())}, &ok);
    EXPECT_TRUE(ok);
    std::vector<std::string> warnings;
    // With -s3 the first line is the summary value, so the warnings begin on the second line;
    // empty output yields no warnings.
    const QList<QByteArray> lines = text.trimmed().split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) // after the summary ("OK", "2 Warnings (1 minor)")
        warnings.push_back(lines[i].toStdString());
    return warnings;
}

std::vector<uint8_t> Fixtures::readBytes(const std::string& file) const {
    std::ifstream input(file, std::ios::binary);
    // A file that cannot be opened yields an empty vector.
    return {std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>()};
}

std::string Fixtures::writeBytes(const std::string& name, const std::vector<uint8_t>& bytes) const {
    const std::string file = path(name);
    writeFile(file, bytes);
    return file;
}

int Fixtures::entryCount() const {
    // QDir::Hidden is not set, so on Unix the dot-named .exiftool_config is not counted.
    return static_cast<int>(QDir(dir_.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot).size());
}

} // namespace imbrelle::test
