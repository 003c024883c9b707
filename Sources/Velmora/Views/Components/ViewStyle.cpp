/*
 * Maps the views' named colours onto palette roles and their text styles onto copies of a base
 * font, each scaled by a factor and given a weight. setSecondaryForeground writes the secondary
 * colour into a widget's own palette.
 */
#include "ViewStyle.h"

#include <QPalette>
#include <QWidget>

namespace ViewStyle {

QColor secondaryColor(const QPalette& palette)
{
    return palette.color(QPalette::PlaceholderText);
}

QColor accentColor(const QPalette& palette)
{
    return palette.color(QPalette::Highlight);
}

QColor favoriteColor()
{
    return QColor(255, 204, 0);
}

namespace {

QFont scaled(const QFont& base, qreal factor, QFont::Weight weight)
{
    QFont font = base;
    // A font sized in pixels reports no point size, so its pixel size is scaled and rounded
    // instead.
    if (base.pointSizeF() > 0)
        font.setPointSizeF(base.pointSizeF() * factor);
    else
        font.setPixelSize(qRound(base.pixelSize() * factor));
    font.setWeight(weight);
    return font;
}

} // namespace

QFont systemFont(const QFont& base, qreal designSize, QFont::Weight weight)
{
    // The design's sizes are relative to the desktop's 13-point system font.
    return scaled(base, designSize / 13.0, weight);
}

QFont largeTitleFont(const QFont& base)
{
    return scaled(base, 2.0, QFont::Bold);
}

QFont title2Font(const QFont& base)
{
    return scaled(base, 1.3, QFont::DemiBold);
}

QFont captionFont(const QFont& base)
{
    return scaled(base, 0.85, base.weight());
}

void setSecondaryForeground(QWidget& widget)
{
    // Both roles are set, so the colour reaches widgets that paint their text with either one.
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, secondaryColor(palette));
    palette.setColor(QPalette::Text, secondaryColor(palette));
    widget.setPalette(palette);
}

} // namespace ViewStyle
