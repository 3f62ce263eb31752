#include "imagesource.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

namespace imbrelle {
namespace {

constexpr int kAllocationLimitMiB = static_cast<int>(kMaxPixels * 4 / (1024 * 1024));

std::optional<QImage> decode(QIODevice& device)
{
    QImageReader reader(&device);
    reader.setAutoTransform(false);
    reader.setAllocationLimit(kAllocationLimitMiB);
    const QSize size = reader.size();
    if (size.isValid() && int64_t{size.width()} * size.height() > kMaxPixels)
        return std::nullopt;
    QImage image;
    if (!reader.read(&image))
        return std::nullopt;
    return image;
}

}  // namespace

std::optional<LoadedImage> loadImageFile(const std::string& path)
{
    QFile file(QFile::decodeName(path.c_str()));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    std::optional<QImage> image = decode(file);
    if (!image)
        return std::nullopt;
    return LoadedImage{std::move(*image), readItems(path)};
}

std::optional<LoadedImage> loadImageData(const std::vector<uint8_t>& data)
{
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    std::optional<QImage> image = decode(buffer);
    if (!image)
        return std::nullopt;
    return LoadedImage{std::move(*image), readItems(data)};
}

}  // namespace imbrelle
