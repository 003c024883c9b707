/*
 * Computes how many grid columns fit a width, how wide each is, and how far the first is indented.
 */
#include "FileGridLayout.h"

#include <algorithm>

FileGridLayout FileGridLayout::forWidth(int width)
{
    const int available = std::max(0, width - 2 * padding);
    FileGridLayout layout;
    // Width 500 gives 468 available, 3 columns, share 145 clamped to 130, row 422, leading space
    // 39.
    layout.columns = std::max(1, (available + columnSpacing) / (minimumColumnWidth + columnSpacing));
    const int share = (available - columnSpacing * (layout.columns - 1)) / layout.columns;
    layout.columnWidth = std::clamp(share, minimumColumnWidth, maximumColumnWidth);
    const int rowWidth = layout.columns * layout.columnWidth + (layout.columns - 1) * columnSpacing;
    layout.leadingSpace = padding + std::max(0, (available - rowWidth) / 2);
    return layout;
}
