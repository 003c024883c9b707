#pragma once

#include <QSize>

// How the grid's columns fit a width: as many adaptive columns of 110 to 130 points, 16 points apart,
// as the width allows after the padding on both sides (at least one), each as wide as an equal share of
// the space up to the maximum, the whole row centred.
struct FileGridLayout {
    static constexpr int minimumColumnWidth = 110;
    static constexpr int maximumColumnWidth = 130;
    static constexpr int columnSpacing = 16;
    static constexpr int rowSpacing = 16;
    // The platform's standard padding around the grid.
    static constexpr int padding = 16;

    int columns = 1;
    int columnWidth = minimumColumnWidth;
    // Left of the first column, padding included.
    int leadingSpace = padding;

    static FileGridLayout forWidth(int width);

    bool operator==(const FileGridLayout&) const = default;
};
