// Decoding PNG images with libpng directly, so that nothing of the decoder reaches standard error: the
// handler that Qt's own PNG reader leaves to libpng prints every decoding error there.
#pragma once

#include "imagebytes.h"

#include <QImage>

#include <cstdint>
#include <optional>

namespace imbrelle {

// The image, or nothing when the data is not a whole, valid PNG image or has more than `maxPixels` pixels
// (refused before any pixels are allocated). Its pixels are as the file holds them: eight or sixteen
// bits a channel, with alpha where the file has any; palettes and grey levels become RGB. Every
// warning and error of the decoder is dropped; it is safe on any thread.
std::optional<QImage> decodePng(const ImageBytes& bytes, int64_t maxPixels);

} // namespace imbrelle
