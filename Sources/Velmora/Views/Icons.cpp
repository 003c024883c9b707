#include "Icons.h"

#include <QApplication>
#include <QHash>
#include <QPainter>
#include <QStyle>

namespace {

struct IconSource {
    const char* themeName;
    QStyle::StandardPixmap fallback;
};

const QHash<QString, IconSource>& iconTable()
{
    static const QHash<QString, IconSource> table {
        { QStringLiteral("folder.fill"), { "folder", QStyle::SP_DirIcon } },
        { QStringLiteral("folder.badge.plus"), { "folder-new", QStyle::SP_FileDialogNewFolder } },
        { QStringLiteral("folder.badge.gearshape"), { "folder-documents", QStyle::SP_DirIcon } },
        { QStringLiteral("iphone.gen3"), { "phone", QStyle::SP_ComputerIcon } },
        { QStringLiteral("smartphone"), { "smartphone", QStyle::SP_ComputerIcon } },
        { QStringLiteral("battery.100"), { "battery-full", QStyle::SP_DialogApplyButton } },
        { QStringLiteral("battery.25"), { "battery-caution", QStyle::SP_MessageBoxWarning } },
        { QStringLiteral("info.circle"), { "dialog-information", QStyle::SP_MessageBoxInformation } },
        { QStringLiteral("exclamationmark.triangle.fill"), { "dialog-warning", QStyle::SP_MessageBoxWarning } },
        { QStringLiteral("lock.fill"), { "system-lock-screen", QStyle::SP_MessageBoxCritical } },
        { QStringLiteral("bolt.badge.clock.fill"), { "battery-full-charging", QStyle::SP_MessageBoxWarning } },
        { QStringLiteral("apple.logo"), { "phone", QStyle::SP_ComputerIcon } },
        { QStringLiteral("cable.connector"), { "network-wired", QStyle::SP_DriveNetIcon } },
        { QStringLiteral("cable.connector.slash"), { "network-offline", QStyle::SP_DriveNetIcon } },
        { QStringLiteral("bolt.fill"), { "media-seek-forward", QStyle::SP_MediaSeekForward } },
        { QStringLiteral("sdcard.fill"), { "media-flash", QStyle::SP_DriveFDIcon } },
        { QStringLiteral("internaldrive.fill"), { "drive-harddisk", QStyle::SP_DriveHDIcon } },
        { QStringLiteral("camera.fill"), { "camera-photo", QStyle::SP_DirIcon } },
        { QStringLiteral("arrow.down.circle.fill"), { "folder-download", QStyle::SP_ArrowDown } },
        { QStringLiteral("photo.stack.fill"), { "folder-pictures", QStyle::SP_DirIcon } },
        { QStringLiteral("music.note.list"), { "folder-music", QStyle::SP_MediaVolume } },
        { QStringLiteral("film.stack.fill"), { "folder-videos", QStyle::SP_MediaPlay } },
        { QStringLiteral("arrow.clockwise"), { "view-refresh", QStyle::SP_BrowserReload } },
    };
    return table;
}

} // namespace

QIcon Icons::icon(const QString& symbol)
{
    const auto found = iconTable().constFind(symbol);
    const IconSource source = found != iconTable().constEnd() ? *found : IconSource { "", QStyle::SP_FileIcon };
    const QIcon fallback = QApplication::style()->standardIcon(source.fallback);
    if (*source.themeName == '\0')
        return fallback;
    return QIcon::fromTheme(QString::fromLatin1(source.themeName), fallback);
}

QPixmap Icons::tinted(const QString& symbol, const QColor& color, int size, qreal devicePixelRatio)
{
    QPixmap shape = icon(symbol).pixmap(QSize(size, size), devicePixelRatio);
    if (shape.isNull())
        return shape;
    QPainter painter(&shape);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRectF(QPointF(0, 0), shape.deviceIndependentSize()), color);
    painter.end();
    return shape;
}
