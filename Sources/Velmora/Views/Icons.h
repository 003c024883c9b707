#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

// The symbols the views name ("folder.fill", "lock.fill"...) as icons: the desktop theme's icon of the
// same meaning, else one of the style's standard icons, so that every symbol shows something also
// where no theme is installed.
class Icons {
public:
    Icons() = delete;

    static QIcon icon(const QString& symbol);
    // The symbol as a one-colour glyph, as symbols are drawn in the sidebar: the icon's shape filled
    // with color, at size device-independent pixels and the given device pixel ratio.
    static QPixmap tinted(const QString& symbol, const QColor& color, int size, qreal devicePixelRatio);
};
