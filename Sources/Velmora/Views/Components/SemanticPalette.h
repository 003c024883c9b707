#pragma once

#include "ViewModels/Components/SemanticColor.h"

#include <QColor>
#include <QPalette>

// Where the colours the view models name become colours of the current palette: the primary colour is
// the palette's text colour, the accent and the secondary colour are ViewStyle's, the control background
// is the palette's base, and the named colours have a light and a dark variant, chosen by the palette's
// window colour.
class SemanticPalette {
public:
    SemanticPalette() = delete;

    // opacity multiplies the colour's own alpha (fills "at 0.12 opacity").
    static QColor color(SemanticColor color, const QPalette& palette, qreal opacity = 1.0);
    static bool isDark(const QPalette& palette);
};
