#pragma once

#include <QColor>
#include <QStringList>

class QWidget;

// How well the icons of a window's controls stand out from what is behind them, measured on the pixels
// the window draws, not on the colours the code chose: each control is drawn once as it is and once with
// a blank icon of the same size in place of its own, and the pixels that differ are the icon's. The
// icon's contrast is the WCAG contrast ratio of its pixels against the same pixels without it, taken
// at the 90th percentile, so that the icon's strokes count and not its soft edges.
namespace IconContrast {

// The WCAG 2 contrast ratio of two colours, from 1 (the same) to 21 (black on white).
double ratio(const QColor& first, const QColor& second);

// Every enabled, visible control of root's window that shows an icon (buttons, tool buttons of
// toolbars, the current entry of a combo box, tabs), as "<control>: <contrast>" for those below least.
// An icon that draws nothing at all counts as a contrast of 1.
QStringList faintIcons(QWidget& root, double least);

// The contrasts of all those icons, for tests that look at one control.
struct Measured {
    QString control;
    double contrast;
};
QList<Measured> measureIcons(QWidget& root);

} // namespace IconContrast
