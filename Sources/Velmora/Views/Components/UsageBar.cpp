/*
 * Keeps a clamped ratio and a fill colour, and each setter schedules a repaint. paintEvent draws
 * the translucent secondary track over the whole widget, then a fill from the left whose width
 * fillWidth snaps to device pixels.
 */
#include "UsageBar.h"

#include "Views/Components/SemanticPalette.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

UsageBar::UsageBar(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void UsageBar::setRatio(double ratio)
{
    // std::clamp would pass NaN through unchanged, so NaN becomes 0; 1.7 becomes 1 and -0.2
    // becomes 0.
    m_ratio = std::isnan(ratio) ? 0.0 : std::clamp(ratio, 0.0, 1.0);
    update();
}

void UsageBar::setFillColor(SemanticColor color)
{
    m_fillColor = color;
    update();
}

qreal UsageBar::fillWidth(qreal availableWidth, double ratio, qreal devicePixelRatio)
{
    const qreal scale = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    const qreal width = std::max<qreal>(0.0, availableWidth) * std::clamp(ratio, 0.0, 1.0);
    // For example, width 200, ratio 0.333 and pixel ratio 1.5 give 66.6, then 99.9 device pixels,
    // rounded to 100, back to about 66.67.
    return std::round(width * scale) / scale;
}

QSize UsageBar::sizeHint() const
{
    return { 100, defaultHeight };
}

QSize UsageBar::minimumSizeHint() const
{
    return { 0, defaultHeight };
}

void UsageBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(rect());
    // The radius never exceeds half the height, so a 5-pixel bar gets 2.5 rather than 3.
    const qreal radius = std::min(cornerRadius, track.height() / 2);
    QPainterPath trackPath;
    trackPath.addRoundedRect(track, radius, radius);
    painter.fillPath(trackPath, SemanticPalette::color(SemanticColor::secondary, palette(), trackOpacity));

    const qreal width = fillWidth(track.width(), m_ratio, devicePixelRatioF());
    if (width <= 0)
        return;
    QPainterPath fillPath;
    // A narrow fill takes a smaller radius, so its ends still round inside its own width.
    const qreal fillRadius = std::min(radius, width / 2);
    fillPath.addRoundedRect(QRectF(track.left(), track.top(), width, track.height()), fillRadius, fillRadius);
    painter.fillPath(fillPath, SemanticPalette::color(m_fillColor, palette()));
}
