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

// Folder symbols and tiles: the platform's blue.
inline const QColor folderBlue(0x1E, 0x88, 0xE5);
// Warnings and guides: the platform's orange.
inline const QColor warningOrange(0xE8, 0x80, 0x0C);

// A font of the size that the desktop design gives in points of a 13-point system font, scaled to the
// widget's own font, so that the user's font size carries through.
QFont systemFont(const QFont& base, qreal designSize, QFont::Weight weight = QFont::Normal);

// Relative to the widget's own font: a large title is twice its size and bold; a second-level title a
// third larger and semibold; a caption somewhat smaller.
QFont largeTitleFont(const QFont& base);
QFont title2Font(const QFont& base);
QFont captionFont(const QFont& base);

// Gives widget's text the secondary colour.
void setSecondaryForeground(QWidget& widget);

} // namespace ViewStyle
