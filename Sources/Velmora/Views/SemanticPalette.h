#pragma once

#include "ViewModels/SemanticColor.h"

#include <QColor>
#include <QPalette>

// The one place where the colours the view models name become colours of the current palette: the
// accent is the palette's highlight, the secondary colour is the window text toned down, and the
// named colours have a light and a dark variant, chosen by the palette's window colour.
class SemanticPalette {
public:
    SemanticPalette() = delete;

    // opacity multiplies the colour's own alpha (fills "at 0.12 opacity").
    static QColor color(SemanticColor color, const QPalette& palette, qreal opacity = 1.0);
    static bool isDark(const QPalette& palette);
};
