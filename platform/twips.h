#pragma once
// Sizes and positions are given in twips; the program works at 15 twips to a pixel.

namespace orvex {

inline constexpr int kTwipsPerPixel = 15;

constexpr int twipsToPixels(int twips) {
    return twips / kTwipsPerPixel;
}

} // namespace orvex
