#pragma once
// Writes the AVI clips the animation control plays: one video stream of uncompressed or RLE8 frames.
// Used to make the component's own clip and, in tests, clips of every shape the reader meets.

#include <cstdint>
#include <span>
#include <vector>

namespace duplixor {

inline constexpr uint32_t kAviRgb = 0;
inline constexpr uint32_t kAviRle8 = 1;

struct AviStream {
    int32_t width = 0;
    int32_t height = 0; // negative: uncompressed rows stored top row first
    uint32_t microsPerFrame = 0;
    uint16_t bitCount = 8;
    uint32_t compression = kAviRle8;
    std::vector<uint32_t> palette{};            // 0xRRGGBB, for 8-bit frames
    std::vector<std::vector<uint8_t>> frames{}; // each frame's data as stored
};

std::vector<uint8_t> writeAvi(const AviStream& stream);

// A frame of palette indices (top row first) as RLE8 data that draws every pixel.
std::vector<uint8_t> encodeRle8(std::span<const uint8_t> indices, int width, int height);

} // namespace duplixor
