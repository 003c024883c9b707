/*
 * Looks a symbol name up in a fixed table of theme icon names, each paired with a standard style
 * pixmap to use when the theme has no such icon.
 */
#include "Icons.h"

#include <QApplication>
#include <QHash>
#include <QStyle>

namespace {

struct IconSource {
    QString themeName;
    QStyle::StandardPixmap fallback;
};

const QHash<QString, IconSource>& table()
{
    // Built once on first use and shared by every later call.
    static const QHash<QString, IconSource> sources {
        { QStringLiteral("arrow.triangle.2.circlepath.circle.fill"),
            { QStringLiteral("software-update-available"), QStyle::SP_BrowserReload } },
        { QStringLiteral("arrow.triangle.2.circlepath"),
            { QStringLiteral("view-refresh"), QStyle::SP_BrowserReload } },
        { QStringLiteral("gear"),
            { QStringLiteral("preferences-system"), QStyle::SP_FileDialogDetailedView } },
        { QStringLiteral("info.circle"),
            { QStringLiteral("dialog-information"), QStyle::SP_MessageBoxInformation } },
        { QStringLiteral("app.icon"), { QStringLiteral("phone"), QStyle::SP_DriveHDIcon } },
    };
    return sources;
}

} // namespace

QIcon Icons::icon(const QString& symbolName)
{
    const auto found = table().constFind(symbolName);
    // A name missing from the table gets the style's generic file icon.
    if (found == table().cend())
        return QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    // QIcon::fromTheme returns the second argument when the theme lacks the named icon.
    return QIcon::fromTheme(found->themeName, QApplication::style()->standardIcon(found->fallback));
}
