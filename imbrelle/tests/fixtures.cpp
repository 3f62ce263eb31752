#include "fixtures.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

#include <gtest/gtest.h>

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

QStringList toQStrings(const std::vector<std::string>& texts)
{
    QStringList list;
    for (const std::string& text : texts)
        list << QString::fromStdString(text);
    return list;
}

QByteArray runExiftool(const QStringList& arguments, bool* ok)
{
    QProcess process;
    process.start("exiftool", arguments);
    *ok = process.waitForFinished(60'000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return process.readAllStandardOutput();
}

}  // namespace

Fixtures::Fixtures()
{
    EXPECT_TRUE(m_dir.isValid());
    QFile config(m_dir.filePath(".exiftool_config"));
    EXPECT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(kExiftoolConfig);
}

std::string Fixtures::path(const std::string& name) const
{
    return m_dir.filePath(QString::fromStdString(name)).toStdString();
}

std::string Fixtures::makeImage(const std::string& name, int width, int height, const char* format) const
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, 128));
    }
    const std::string file = path(name);
    EXPECT_TRUE(image.save(QString::fromStdString(file), format));
    return file;
}

std::string Fixtures::makeTaggedJpeg(const std::string& name, int width, int height) const
{
    const std::string file = makeImage(name, width, height);
    const std::string preview = makeImage(name + ".preview.jpg", 16, 12);
    EXPECT_TRUE(exiftool({"-ThumbnailImage<=" + preview,"-overwrite_original", "-Make=Acme", "-Model=Model 1", "-UserComment=hello",
                          "-Orientation#=6", "-OrvexSigned=-5", "-StandardOutputSensitivity=400",
                          "-XResolution=72", "-ShutterSpeedValue=1/250", "-GPSVersionID=2.2.0.0",
                          "-GPSLatitude=48.5", "-GPSLatitudeRef=N", "-GPSAltitude=120", file}));
    return file;
}

bool Fixtures::exiftool(const std::vector<std::string>& arguments) const
{
    bool ok = false;
    runExiftool(QStringList{"-config", m_dir.filePath(".exiftool_config"), "-q"} + toQStrings(arguments), &ok);
    return ok;
}

QJsonObject Fixtures::readTags(const std::string& file) const
{
    bool ok = false;
    const QByteArray json = runExiftool(
        {"-config", m_dir.filePath(".exiftool_config"), "-j", "-n", "-G1", "-All", "-JPEGQualityEstimate",
         QString::fromStdString(file)}, &ok);
    EXPECT_TRUE(ok);
    return QJsonDocument::fromJson(json).array().at(0).toObject();
}

std::vector<uint8_t> Fixtures::readBytes(const std::string& file) const
{
    QFile input(QString::fromStdString(file));
    if (!input.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = input.readAll();
    return {bytes.begin(), bytes.end()};
}

int Fixtures::entryCount() const
{
    return static_cast<int>(QDir(m_dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot).size());
}

}  // namespace imbrelle::test
