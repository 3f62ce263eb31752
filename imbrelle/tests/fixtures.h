// Images made by the tests: pixels by Qt, tags by exiftool, read back by exiftool.
#pragma once

#include <QJsonObject>
#include <QTemporaryDir>

#include <string>
#include <vector>

namespace imbrelle::test {

class Fixtures {
public:
    Fixtures();

    // A path for `name` in the test's own folder.
    std::string path(const std::string& name) const;

    // An image of `width` × `height` pixels in the format Qt names ("JPEG", "PNG", "BMP").
    std::string makeImage(const std::string& name, int width, int height, const char* format = "JPEG") const;

    // A JPEG with tags of every item type written by exiftool: Make, Model and UserComment,
    // Orientation, a signed 32-bit tag 0x9A00, StandardOutputSensitivity, XResolution,
    // ShutterSpeedValue, GPS version, latitude and altitude, and an embedded preview image (IFD1).
    std::string makeTaggedJpeg(const std::string& name, int width = 64, int height = 48) const;

    // Runs exiftool with `arguments`; false when it fails.
    bool exiftool(const std::vector<std::string>& arguments) const;

    // exiftool's reading of the file, numbers unformatted, tag names grouped as "IFD0:Make".
    QJsonObject readTags(const std::string& file) const;

    std::vector<uint8_t> readBytes(const std::string& file) const;
    // How many entries the test's folder holds.
    int entryCount() const;

private:
    QTemporaryDir m_dir;
};

}  // namespace imbrelle::test
