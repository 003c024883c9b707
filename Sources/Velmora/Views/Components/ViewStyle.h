#pragma once

#include <QColor>
#include <QFont>

class QPalette;
class QWidget;

// The few named text styles and colours the views use, mapped in one place onto the widget's font and
// palette, so that light and dark themes and the user's font size both carry through.
namespace ViewStyle {

// Secondary text: descriptions, captions, dimmed symbols.
QColor secondaryColor(const QPalette& palette);
// The accent: the palette's highlight.
QColor accentColor(const QPalette& palette);
// A favourite's star: yellow in light and dark themes alike.
QColor favoriteColor();

// Relative to the widget's own font: a large title is twice its size and bold; a second-level title a
// third larger and semibold; a caption somewhat smaller.
QFont largeTitleFont(const QFont& base);
QFont title2Font(const QFont& base);
QFont captionFont(const QFont& base);

// Gives widget's text the secondary colour.
void setSecondaryForeground(QWidget& widget);

} // namespace ViewStyle
