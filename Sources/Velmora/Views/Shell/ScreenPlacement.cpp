#include "ScreenPlacement.h"

#include <algorithm>
#include <cmath>

namespace {

// The largest size a window can take on the area with the frame around it.
QSize largestOn(const QRect& area, const QMargins& frame)
{
    return area.marginsRemoved(frame).size();
}

bool fits(const QSize& size, const QSize& largest)
{
    return size.boundedTo(largest) == size;
}

} // namespace

ScreenPlacement ScreenPlacement::fitting(const QRect& geometry, const QSize& leastSize, const QMargins& frame,
    const QRect& area, bool placed, qreal scale)
{
    // A window that fits by the frame Qt reports is left where the window manager put it.
    if (fits(geometry.size(), largestOn(area, frame))
        && (!placed || area.contains(geometry.marginsAdded(frame))))
        return { geometry, leastSize };

    const QMargins margins = largestFrame(frame, scale);
    const QSize largest = largestOn(area, margins).expandedTo(QSize(1, 1));
    const bool tooLarge = !fits(geometry.size(), largest);
    if (!tooLarge && !placed)
        return { geometry, leastSize };
    const QSize size = geometry.size().boundedTo(largest);
    // By how much a screen smaller than the window's least size falls short.
    const QSize shortfall = leastSize - leastSize.boundedTo(size);
    QRect frameArea = QRect(geometry.topLeft(), size).marginsAdded(margins);
    if (tooLarge)
        frameArea.moveCenter(area.center());
    frameArea.moveRight(std::min(frameArea.right(), area.right()));
    frameArea.moveBottom(std::min(frameArea.bottom(), area.bottom()));
    frameArea.moveLeft(std::max(frameArea.left(), area.left()));
    frameArea.moveTop(std::max(frameArea.top(), area.top()));
    return { frameArea.marginsRemoved(margins), leastSize - shortfall };
}

QMargins ScreenPlacement::largestFrame(const QMargins& frame, qreal scale)
{
    if (scale <= 0)
        scale = 1;
    const bool wholePixels = qFuzzyCompare(scale, std::round(scale));
    const auto side = [&](int units) {
        // The most device pixels that Qt rounds to units: under units + 0.5 of them.
        const qreal pixels = std::ceil((units + 0.5) * scale) - 1 + (wholePixels ? 0 : 1);
        // A hair below, so that a whole number of units computed inexactly is not taken for one more.
        return int(std::ceil(pixels / scale - 1e-9));
    };
    return QMargins(side(frame.left()), side(frame.top()), side(frame.right()), side(frame.bottom()));
}
