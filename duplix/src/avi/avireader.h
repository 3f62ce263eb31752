#pragma once
// A reader of the small video clips the animation control plays: RIFF/AVI files with one video stream of
// uncompressed (8-bit palette, 24-bit or 32-bit) or RLE8 frames. Every size and offset is checked
// against the data, and a clip whose frames would take more than a fixed amount of memory is refused.

#include <QImage>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace duplixor {

struct AviClip {
    int width = 0;
    int height = 0;
    int64_t microsPerFrame = 0;
    std::vector<QImage> frames;
};

// The clip, or nullopt for anything unreadable, malformed or unsupported.
std::optional<AviClip> readAvi(std::span<const uint8_t> bytes);
std::optional<AviClip> readAviFile(const std::string& path);

} // namespace duplixor
