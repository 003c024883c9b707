#include "ScreenPlacement.h"

#include <algorithm>
#include <cmath>

namespace {

QSize extraOf(const QMargins& frame)
{
    return QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
}

QRect framed(const QRect& geometry, const QMargins& frame)
{
    return geometry.marginsAdded(frame);
}

} // namespace

ScreenPlacement ScreenPlacement::fitting(const QRect& geometry, const QSize& leastSize, const QMargins& frame,
    const QRect& area, bool placed, qreal scale)
{
    const auto tooLargeWith = [&](const QMargins& margins) {
        const QSize largest = area.size() - extraOf(margins);
        return geometry.width() > largest.width() || geometry.height() > largest.height();
    };
    // A window that fits by the frame Qt reports is left where the window manager put it.
    if (!tooLargeWith(frame) && (!placed || area.contains(framed(geometry, frame))))
        return { geometry, leastSize };

    const QMargins margins = largestFrame(frame, scale);
    const bool tooLarge = tooLargeWith(margins);
    if (!tooLarge && !placed)
        return { geometry, leastSize };
    const QSize largest = (area.size() - extraOf(margins)).expandedTo(QSize(1, 1));
    const QSize size = geometry.size().boundedTo(largest);
    // By how much a screen smaller than the window's least size falls short.
    const QSize shortfall = leastSize - leastSize.boundedTo(size);
    QRect frameArea = framed(QRect(geometry.topLeft(), size), margins);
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
