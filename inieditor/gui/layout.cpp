/*
 * Computes pane and column geometry in twips from a wanted splitter position, clamping at each
 * step so that no result is negative.
 */
#include "inieditor/gui/layout.h"

#include <algorithm>
#include <cmath>

namespace orvex::iniedit {

namespace {

double atLeastZero(double v) {
    return std::max(0.0, v);
}

} // namespace

Layout SizeControls(const LayoutInput& in) {
    Layout out;
    // Clamped to the margin at both ends, e.g. windowWidth 10000 with splitter 9000 gives 8500.
    double x = std::max(in.splitter, kSplitterMargin);
    if (x > in.windowWidth - kSplitterMargin)
        x = in.windowWidth - kSplitterMargin;
    x = atLeastZero(x);
    out.splitter = x;
    out.treeWidth = atLeastZero(x - in.splitterWidth);
    out.panel1Width = x;
    out.listLeft = x + in.splitterWidth / 2;
    out.listWidth = atLeastZero(in.clientWidth - out.listLeft - in.treeLeft);
    // Columns below 1 count as 1. For example, listWidth 5000 with 2 columns gives 2500 - 180 =
    // 2320, clamped to the int16 range.
    const double column = std::nearbyint(out.listWidth / std::max(in.columns, 1) - kColumnShrink); // halves to even
    out.columnWidth = static_cast<int16_t>(std::clamp(column, 0.0, 32767.0));
    out.top = in.toolbarVisible ? in.toolbarHeight + kGapAbove : kGapAbove;
    const double below = in.statusBarVisible ? in.statusBarHeight : kGapBelowWithoutStatus;
    out.height = atLeastZero(in.clientHeight - out.top - below);
    return out;
}

double splitterBarPosition(double position, double windowWidth) {
    // The lower bound is checked first, e.g. windowWidth 10000 allows 2250..3250, so 4000 becomes
    // 3250.
    if (position < kBarLowest)
        return kBarLowest;
    if (position > windowWidth - kBarRightMargin)
        return windowWidth - kBarRightMargin;
    return position;
}

} // namespace orvex::iniedit
