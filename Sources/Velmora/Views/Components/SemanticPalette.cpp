/*
 * Resolves a semantic colour against a palette. The four palette-bound colours come from the
 * palette or ViewStyle. The named colours come from a fixed table whose light or dark entry is
 * chosen by the window's lightness. The requested opacity then scales the result's alpha.
 */
#include "SemanticPalette.h"

#include "Views/Components/ViewStyle.h"

namespace {

// An opaque RGB pair for one named colour; the light entry is used on a light window.
struct Variants {
    QRgb light;
    QRgb dark;
};

// Dark variants are a little lighter so that they keep their contrast on a dark window.
Variants namedVariants(SemanticColor color)
{
    switch (color) {
    case SemanticColor::red:
        return { qRgb(255, 59, 48), qRgb(255, 69, 58) };
    case SemanticColor::orange:
        return { qRgb(230, 126, 0), qRgb(255, 159, 10) };
    case SemanticColor::yellow:
        return { qRgb(204, 160, 0), qRgb(255, 214, 10) };
    case SemanticColor::green:
        return { qRgb(40, 167, 69), qRgb(48, 209, 88) };
    case SemanticColor::blue:
        return { qRgb(0, 122, 255), qRgb(10, 132, 255) };
    case SemanticColor::purple:
        return { qRgb(175, 82, 222), qRgb(191, 90, 242) };
    case SemanticColor::indigo:
        return { qRgb(88, 86, 214), qRgb(94, 92, 230) };
    case SemanticColor::pink:
        return { qRgb(255, 45, 85), qRgb(255, 55, 95) };
    case SemanticColor::teal:
        return { qRgb(48, 176, 199), qRgb(64, 200, 224) };
    case SemanticColor::primary:
    case SemanticColor::accent:
    case SemanticColor::secondary:
    case SemanticColor::controlBackground:
        break;
    }
    // color() handles the palette-bound colours before reaching this table, so this
    // black-and-white pair only closes the switch.
    return { qRgb(0, 0, 0), qRgb(255, 255, 255) };
}

} // namespace

bool SemanticPalette::isDark(const QPalette& palette)
{
    // The threshold is half of the 0–255 lightness range. A window of (30, 30, 30) has a lightness
    // of 30 and counts as dark.
    return palette.color(QPalette::Window).lightness() < 128;
}

QColor SemanticPalette::color(SemanticColor color, const QPalette& palette, qreal opacity)
{
    QColor result;
    switch (color) {
    case SemanticColor::primary:
        result = palette.color(QPalette::WindowText);
        break;
    case SemanticColor::accent:
        result = ViewStyle::accentColor(palette);
        break;
    case SemanticColor::secondary:
        result = ViewStyle::secondaryColor(palette);
        break;
    case SemanticColor::controlBackground:
        result = palette.color(QPalette::Base);
        break;
    default: {
        const Variants variants = namedVariants(color);
        result = QColor(isDark(palette) ? variants.dark : variants.light);
        break;
    }
    }
    // Multiplying keeps a colour's own alpha: a palette colour at alpha 0.5, filled at 0.12
    // opacity, ends at 0.06.
    result.setAlphaF(float(result.alphaF() * opacity));
    return result;
}
