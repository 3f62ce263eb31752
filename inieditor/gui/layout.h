#pragma once
// Where the editor's panes, splitter, list columns and first status panel go for a splitter position.
// Everything is in twips; nothing computed is ever negative.

#include <cstdint>

namespace orvex::iniedit {

inline constexpr double kMinWindowWidth = 10000;
inline constexpr double kSplitterMargin = 1500; // lowest position, and distance from the right edge
inline constexpr double kBarLowest = 2250;      // the dragged bar's lowest position
inline constexpr double kBarRightMargin = 6750; // the dragged bar's distance from the right edge
inline constexpr double kGapAbove = 120;
inline constexpr double kGapBelowWithoutStatus = 80;
inline constexpr double kColumnShrink = 180;
inline constexpr double kBarShorter = 20;
inline constexpr double kSplitterWidth = 120;
inline constexpr double kTreeLeft = 120;

struct LayoutInput {
    double splitter = 0; // the wanted splitter position
    double windowWidth = 0;
    double clientWidth = 0;
    double clientHeight = 0;
    double splitterWidth = kSplitterWidth;
    double treeLeft = kTreeLeft;
    bool toolbarVisible = false;
    double toolbarHeight = 0;
    bool statusBarVisible = true;
    double statusBarHeight = 0;
    int columns = 2;
};

struct Layout {
    double splitter = 0; // the position after clamping
    double treeWidth = 0;
    double panel1Width = 0;
    double listLeft = 0;
    double listWidth = 0;
    int16_t columnWidth = 0;
    double top = 0;    // of the tree, the list and the splitter
    double height = 0; // of the tree, the list and the splitter
};

Layout SizeControls(const LayoutInput& in);

// Where the dragged bar stands for a mouse position (the splitter's left edge plus the mouse's x).
double splitterBarPosition(double position, double windowWidth);

} // namespace orvex::iniedit
