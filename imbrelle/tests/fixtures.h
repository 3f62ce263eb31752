// Images made by the tests: pixels by Qt, tags by exiftool, read back by exiftool.
#pragma once

#include <QJsonObject>
#include <QTemporaryDir>

#include <cstdint>
#include <string>
#include <vector>

namespace imbrelle::test {

class Fixtures {
public:
    Fixtures();

    // A path for `name` in the test's own folder; `name` is taken as bytes.
    std::string path(const std::string& name) const;

    // An image of `width` × `height` pixels in the format Qt names ("JPEG", "PNG", "BMP").
    std::string makeImage(const std::string& name, int width, int height, const char* format = "JPEG") const;

    // A JPEG with tags of every item type written by exiftool: Make, Model and UserComment,
    // Orientation, a signed 32-bit tag 0x9A00, StandardOutputSensitivity, XResolution,
    // ShutterSpeedValue, GPS version, latitude and altitude, and an embedded preview image (IFD1).
    std::string makeTaggedJpeg(const std::string& name, int width = 64, int height = 48) const;

    // A TIFF as Qt writes it (strips, the directory at the end) tagged by exiftool: Make, Orientation,
    // UserComment, GPS latitude, XResolution, and the signed tag 0x9A00, which libtiff does not know.
    std::string makeTaggedTiff(const std::string& name, int width = 64, int height = 48) const;

    // A GIF with a 16-colour palette, its LZW codes written without compression.
    std::string makeGif(const std::string& name, int width, int height) const;

    // A baseline JPEG of one mid-grey component. Each 8 × 8 block takes two bits, so even 120
    // megapixels take under half a megabyte; decoded it takes one byte a pixel.
    std::string makeGreyJpeg(const std::string& name, int width, int height) const;

    // A copy of `file` with only its first `keep` bytes, beside it.
    std::string truncatedCopy(const std::string& file, int64_t keep, const std::string& suffix = ".cut") const;

    // Runs exiftool with `arguments`; false when it fails.
    bool exiftool(const std::vector<std::string>& arguments) const;

    // exiftool's reading of the file, numbers unformatted, tag names grouped as "IFD0:Make".
    QJsonObject readTags(const std::string& file) const;

    // exiftool's validation warnings for the file ("[minor] IFD0 tag 0x0100 ImageWidth is not allowed...").
    std::vector<std::string> validationWarnings(const std::string& file) const;

    std::vector<uint8_t> readBytes(const std::string& file) const;
    std::string writeBytes(const std::string& name, const std::vector<uint8_t>& bytes) const;
    // How many entries the test's folder holds.
    int entryCount() const;

private:
    QTemporaryDir dir_;
};

} // namespace imbrelle::test
