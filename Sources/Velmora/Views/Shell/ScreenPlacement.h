#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

// Where a window goes so that it lies wholly on its screen's available area, the frame that the window
// system draws around it (title bar and borders) included.
//
// A window that fits where it is stays as it is. One larger than the area, with its frame, takes the
// largest size that fits in that direction and is centred on the area; one that reaches past the area is
// moved onto it, its title bar first: a window larger than a tiny screen keeps its title bar on it. Its
// least size gives way only on a screen smaller than that, by as much as the screen falls short.
struct ScreenPlacement {
    // The window's own area, frame excluded.
    QRect geometry;
    // The window's least size.
    QSize leastSize;

    bool operator==(const ScreenPlacement&) const = default;

    // geometry, leastSize and frame as the window has them now, in units of scale device pixels. A window
    // not yet placed (the window manager places it as it maps it) has no position to correct: it is only
    // moved when it must shrink.
    static ScreenPlacement fitting(const QRect& geometry, const QSize& leastSize, const QMargins& frame,
        const QRect& area, bool placed, qreal scale = 1);

    // The frame in units at its largest. Qt reports the window system's frame, in device pixels, to the
    // nearest unit and places the window to the nearest device pixel: on a scaled screen the frame counts
    // as the largest that rounds to what Qt reports, and, where a unit is not a whole number of device
    // pixels, one device pixel more for the rounding of the window's own place and size.
    static QMargins largestFrame(const QMargins& frame, qreal scale);
};
