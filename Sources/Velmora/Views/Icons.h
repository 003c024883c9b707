#pragma once

#include <QIcon>
#include <QString>

// Icons by their symbol names ("gear", "info.circle"): the desktop theme's icon where it has one, else
// the style's standard icon, so every view shows an icon even without a theme (as under offscreen).
class Icons {
public:
    Icons() = delete;

    static QIcon icon(const QString& symbolName);
};
