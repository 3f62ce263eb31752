#pragma once
// Sizes and positions are given in twips; the program works at 15 twips to a pixel.

namespace orvex {

inline constexpr int kTwipsPerPixel = 15;

constexpr int twips(int t) { return t / kTwipsPerPixel; }

} // namespace orvex
