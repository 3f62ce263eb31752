// Thumbnail sizes and thumbnail files.
#pragma once

#include "imagesource.h"
#include "propertyitems.h"

#include <QImage>

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace imbrelle {

struct Size {
    int32_t width = 0;
    int32_t height = 0;
};

// The size of `image` scaled to touch the box from inside, keeping its proportions, truncated.
Size resizeToFit(Size image, Size box);

enum class ThumbnailFormat { Png, Jpeg };

enum class SaveOutcome {
    Saved,
    NoEncoder,       // no encoder for the format's MIME type
    NotMade,         // no thumbnail of that size can be made
    ItemsNotWritten, // an item could not be written into the file
    NotSaved,        // the file could not be written
};

// Whether an encoder answers to the format's MIME type exactly.
bool hasEncoder(ThumbnailFormat format);

// The largest side each format's encoder takes: libjpeg's JPEG_MAX_DIMENSION, libpng's default user limit.
inline constexpr int32_t kMaxJpegSide = 65'500;
inline constexpr int32_t kMaxPngSide = 1'000'000;

// Saves `image` scaled smoothly to exactly `size` (at most kMaxPixels), with those of `items` that
// thumbnailItems() keeps, to the file named by the exact bytes of `path`, through a temporary file
// beside it: on any failure an existing file is left whole and no partial file stays behind. A size the
// format's encoder cannot take, and a target that replaceFile() would not replace, are refused before any
// work (NotSaved). A new file gets the read and write bits of `permissions` (those of the file the image
// came from) that the umask allows; a replaced one keeps its mode. `quality` (1 to 100) is used for JPEG.
SaveOutcome saveThumbnail(const QImage& image, const PropertyItems& items, Size size, ThumbnailFormat format,
                          int quality, const std::string& path, mode_t permissions = 0666);

} // namespace imbrelle
