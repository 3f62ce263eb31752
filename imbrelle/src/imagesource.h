// Decoding an image and its property items, from a file or from bytes fetched elsewhere.
#pragma once

#include "propertyitems.h"

#include <QImage>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace imbrelle {

// The largest image decoded, in pixels: 64 megapixels, 256 MiB at four bytes a pixel.
inline constexpr int64_t kMaxPixels = int64_t{64} * 1024 * 1024;

struct LoadedImage {
    QImage image;
    PropertyItems items;
};

// The decoded image with its items, or nothing when the pixels cannot be decoded or the image is
// larger than kMaxPixels (refused before its pixels are allocated). Orientation tags are not applied.
std::optional<LoadedImage> loadImageFile(const std::string& path);
std::optional<LoadedImage> loadImageData(const std::vector<uint8_t>& data);

}  // namespace imbrelle
