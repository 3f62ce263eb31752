// Whether an image's data ends early, for the formats whose decoders would not say so themselves.
#pragma once

#include "imagebytes.h"

#include <QByteArray>

namespace imbrelle {

enum class Ending {
    Whole,        // nothing is missing as far as the format tells; its decoder judges the rest
    Cut,          // the data ends before the format's end
    DecoderTells, // the data ends early if the decoder asks for bytes past the end
};

// `format` is the decoder's name for it ("png", "gif", "bmp", "jpeg"...). Reads no more than the
// format's structure needs: PNG chunk headers, GIF blocks, the BMP header.
Ending imageEnding(const QByteArray& format, const ImageBytes& bytes);

} // namespace imbrelle
