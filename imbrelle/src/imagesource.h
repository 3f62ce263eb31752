// Decoding an image and its property items, from a file or from bytes fetched elsewhere.
#pragma once

#include "propertyitems.h"

#include <QImage>

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace imbrelle {

// The largest image decoded, in pixels: 200 megapixels, 800 MB at four bytes a pixel (1.6 GB at
// sixteen bits a channel). Larger ones, and headers that claim more, are refused before any pixels
// are allocated.
inline constexpr int64_t kMaxPixels = 200'000'000;

struct LoadedImage {
    QImage image;
    PropertyItems items;
    mode_t permissions = 0666; // of the file it came from; 0666 for data from elsewhere
};

// The decoded image with its items, or nothing when the pixels cannot be decoded, the image data ends
// early or the image is larger than kMaxPixels. Orientation tags are not applied. A file is named by
// the exact bytes of `path`, opened once, and must be a regular file.
std::optional<LoadedImage> loadImageFile(const std::string& path);
std::optional<LoadedImage> loadImageData(const std::vector<uint8_t>& data);

} // namespace imbrelle
