#include "Icons.h"

#include <QApplication>
#include <QHash>
#include <QPainter>
#include <QStringList>
#include <QStyle>

namespace {

struct IconSource {
    // Tried in order: the monochrome ("-symbolic") icon first, as the platform's symbols are drawn.
    QStringList themeNames;
    QStyle::StandardPixmap fallback;
};

// Freedesktop icon names of the nearest meaning; the fallback is what Qt's own style ships.
const QHash<QString, IconSource>& table()
{
    static const QHash<QString, IconSource> sources {
        { QStringLiteral("externaldrive.connected.to.line.below.fill"),
            { { QStringLiteral("drive-harddisk-usb-symbolic"), QStringLiteral("drive-removable-media-usb") },
                QStyle::SP_DriveHDIcon } },
        { QStringLiteral("cable.connector.slash"),
            { { QStringLiteral("network-wired-disconnected-symbolic"),
                  QStringLiteral("network-wired-disconnected") },
                QStyle::SP_DriveNetIcon } },
        { QStringLiteral("iphone"),
            { { QStringLiteral("phone-apple-iphone-symbolic"), QStringLiteral("phone-symbolic"),
                  QStringLiteral("phone") },
                QStyle::SP_ComputerIcon } },
        { QStringLiteral("smartphone"),
            { { QStringLiteral("phone-symbolic"), QStringLiteral("phone") }, QStyle::SP_ComputerIcon } },
        { QStringLiteral("folder"),
            { { QStringLiteral("folder-symbolic"), QStringLiteral("folder") }, QStyle::SP_DirIcon } },
        { QStringLiteral("folder.fill"),
            { { QStringLiteral("folder-symbolic"), QStringLiteral("folder") }, QStyle::SP_DirIcon } },
        { QStringLiteral("doc"),
            { { QStringLiteral("text-x-generic-symbolic"), QStringLiteral("text-x-generic") },
                QStyle::SP_FileIcon } },
        { QStringLiteral("arrow.clockwise"),
            { { QStringLiteral("view-refresh-symbolic"), QStringLiteral("view-refresh") },
                QStyle::SP_BrowserReload } },
        { QStringLiteral("gear"),
            { { QStringLiteral("emblem-system-symbolic"), QStringLiteral("preferences-system") },
                QStyle::SP_FileDialogDetailedView } },
        { QStringLiteral("exclamationmark.triangle"),
            { { QStringLiteral("dialog-warning-symbolic"), QStringLiteral("dialog-warning") },
                QStyle::SP_MessageBoxWarning } },
        { QStringLiteral("arrow.triangle.2.circlepath"),
            { { QStringLiteral("emblem-synchronizing-symbolic"), QStringLiteral("view-refresh") },
                QStyle::SP_BrowserReload } },
        { QStringLiteral("arrow.triangle.2.circlepath.circle.fill"),
            { { QStringLiteral("software-update-available-symbolic"),
                  QStringLiteral("software-update-available") },
                QStyle::SP_BrowserReload } },
        { QStringLiteral("folder.badge.gearshape"),
            { { QStringLiteral("folder-documents-symbolic"), QStringLiteral("folder-documents") },
                QStyle::SP_DirIcon } },
        { QStringLiteral("iphone.gen3"),
            { { QStringLiteral("phone-apple-iphone-symbolic"), QStringLiteral("phone-symbolic"),
                  QStringLiteral("phone") },
                QStyle::SP_ComputerIcon } },
        { QStringLiteral("apple.logo"),
            { { QStringLiteral("phone-apple-iphone-symbolic"), QStringLiteral("phone-symbolic"),
                  QStringLiteral("phone") },
                QStyle::SP_ComputerIcon } },
        { QStringLiteral("battery.100"),
            { { QStringLiteral("battery-level-100-symbolic"), QStringLiteral("battery-full-symbolic"),
                  QStringLiteral("battery-full") },
                QStyle::SP_DialogApplyButton } },
        { QStringLiteral("battery.25"),
            { { QStringLiteral("battery-level-20-symbolic"), QStringLiteral("battery-caution-symbolic"),
                  QStringLiteral("battery-caution") },
                QStyle::SP_MessageBoxWarning } },
        { QStringLiteral("lock.fill"),
            { { QStringLiteral("changes-prevent-symbolic"), QStringLiteral("system-lock-screen-symbolic"),
                  QStringLiteral("system-lock-screen") },
                QStyle::SP_MessageBoxCritical } },
        { QStringLiteral("bolt.badge.clock.fill"),
            { { QStringLiteral("battery-level-100-charging-symbolic"),
                  QStringLiteral("battery-full-charging-symbolic"), QStringLiteral("battery-full-charging") },
                QStyle::SP_MessageBoxWarning } },
        { QStringLiteral("cable.connector"),
            { { QStringLiteral("network-wired-symbolic"), QStringLiteral("network-wired") },
                QStyle::SP_DriveNetIcon } },
        { QStringLiteral("bolt.fill"),
            { { QStringLiteral("power-profile-performance-symbolic"),
                  QStringLiteral("media-seek-forward-symbolic"), QStringLiteral("media-seek-forward") },
                QStyle::SP_MediaSeekForward } },
        { QStringLiteral("sdcard.fill"),
            { { QStringLiteral("media-flash-symbolic"), QStringLiteral("media-flash") },
                QStyle::SP_DriveFDIcon } },
        { QStringLiteral("internaldrive.fill"),
            { { QStringLiteral("drive-harddisk-symbolic"), QStringLiteral("drive-harddisk") },
                QStyle::SP_DriveHDIcon } },
        { QStringLiteral("camera.fill"),
            { { QStringLiteral("camera-photo-symbolic"), QStringLiteral("camera-photo") },
                QStyle::SP_DirIcon } },
        { QStringLiteral("photo.stack.fill"),
            { { QStringLiteral("folder-pictures-symbolic"), QStringLiteral("folder-pictures") },
                QStyle::SP_DirIcon } },
        { QStringLiteral("music.note.list"),
            { { QStringLiteral("folder-music-symbolic"), QStringLiteral("folder-music") },
                QStyle::SP_MediaVolume } },
        { QStringLiteral("film.stack.fill"),
            { { QStringLiteral("folder-videos-symbolic"), QStringLiteral("folder-videos") },
                QStyle::SP_MediaPlay } },
        { QStringLiteral("info.circle"),
            { { QStringLiteral("dialog-information-symbolic"), QStringLiteral("dialog-information") },
                QStyle::SP_MessageBoxInformation } },
        // The listing's file categories.
        { QStringLiteral("photo"),
            { { QStringLiteral("image-x-generic-symbolic"), QStringLiteral("image-x-generic") },
                QStyle::SP_FileIcon } },
        { QStringLiteral("film"),
            { { QStringLiteral("video-x-generic-symbolic"), QStringLiteral("video-x-generic") },
                QStyle::SP_FileIcon } },
        { QStringLiteral("music.note"),
            { { QStringLiteral("audio-x-generic-symbolic"), QStringLiteral("audio-x-generic") },
                QStyle::SP_FileIcon } },
        { QStringLiteral("doc.richtext"),
            { { QStringLiteral("x-office-document-symbolic"), QStringLiteral("x-office-document") },
                QStyle::SP_FileIcon } },
        { QStringLiteral("doc.zipper"),
            { { QStringLiteral("package-x-generic-symbolic"), QStringLiteral("package-x-generic") },
                QStyle::SP_FileIcon } },
        { QStringLiteral("shippingbox.fill"),
            { { QStringLiteral("application-x-executable-symbolic"),
                  QStringLiteral("application-x-executable") },
                QStyle::SP_FileIcon } },
        { QStringLiteral("chevron.left.forwardslash.chevron.right"),
            { { QStringLiteral("text-x-script-symbolic"), QStringLiteral("text-x-script") },
                QStyle::SP_FileIcon } },
        // The browser's toolbar and the transfers panel.
        { QStringLiteral("chevron.up"),
            { { QStringLiteral("go-up-symbolic"), QStringLiteral("go-up") },
                QStyle::SP_FileDialogToParent } },
        { QStringLiteral("chevron.backward"),
            { { QStringLiteral("go-previous-symbolic"), QStringLiteral("go-previous") },
                QStyle::SP_ArrowBack } },
        { QStringLiteral("folder.badge.plus"),
            { { QStringLiteral("folder-new-symbolic"), QStringLiteral("folder-new") },
                QStyle::SP_FileDialogNewFolder } },
        { QStringLiteral("pencil"),
            { { QStringLiteral("document-edit-symbolic"), QStringLiteral("document-edit") },
                QStyle::SP_FileDialogContentsView } },
        { QStringLiteral("square.and.arrow.up"),
            { { QStringLiteral("document-send-symbolic"), QStringLiteral("go-up") }, QStyle::SP_ArrowUp } },
        { QStringLiteral("square.and.arrow.down"),
            { { QStringLiteral("document-save-symbolic"), QStringLiteral("document-save") },
                QStyle::SP_ArrowDown } },
        { QStringLiteral("arrow.down.circle.fill"),
            { { QStringLiteral("go-down-symbolic"), QStringLiteral("go-down") }, QStyle::SP_ArrowDown } },
        { QStringLiteral("arrow.up.circle.fill"),
            { { QStringLiteral("go-up-symbolic"), QStringLiteral("go-up") }, QStyle::SP_ArrowUp } },
        { QStringLiteral("xmark.circle.fill"),
            { { QStringLiteral("window-close-symbolic"), QStringLiteral("process-stop") },
                QStyle::SP_DialogCancelButton } },
        { QStringLiteral("exclamationmark.triangle.fill"),
            { { QStringLiteral("dialog-warning-symbolic"), QStringLiteral("dialog-warning") },
                QStyle::SP_MessageBoxWarning } },
        // The app list.
        { QStringLiteral("app.fill"),
            { { QStringLiteral("application-x-executable-symbolic"),
                  QStringLiteral("application-x-executable") },
                QStyle::SP_DesktopIcon } },
        { QStringLiteral("app.dashed"),
            { { QStringLiteral("application-x-executable-symbolic"),
                  QStringLiteral("application-x-executable") },
                QStyle::SP_DesktopIcon } },
        { QStringLiteral("arrow.left.arrow.right.circle.fill"),
            { { QStringLiteral("network-transmit-receive-symbolic"),
                  QStringLiteral("network-transmit-receive") },
                QStyle::SP_BrowserReload } },
        { QStringLiteral("magnifyingglass"),
            { { QStringLiteral("edit-find-symbolic"), QStringLiteral("edit-find") },
                QStyle::SP_FileDialogContentsView } },
        // The path bar.
        { QStringLiteral("chevron.left"),
            { { QStringLiteral("go-previous-symbolic"), QStringLiteral("go-previous") },
                QStyle::SP_ArrowLeft } },
        { QStringLiteral("chevron.right"),
            { { QStringLiteral("go-next-symbolic"), QStringLiteral("go-next") }, QStyle::SP_ArrowRight } },
        { QStringLiteral("list.bullet"),
            { { QStringLiteral("view-list-symbolic"), QStringLiteral("view-list-details") },
                QStyle::SP_FileDialogDetailedView } },
        { QStringLiteral("square.grid.2x2"),
            { { QStringLiteral("view-grid-symbolic"), QStringLiteral("view-list-icons") },
                QStyle::SP_FileDialogContentsView } },
        // The sync menu and its settings sheet.
        { QStringLiteral("plus"),
            { { QStringLiteral("list-add-symbolic"), QStringLiteral("list-add") }, QStyle::SP_FileDialogNewFolder } },
        { QStringLiteral("gearshape"),
            { { QStringLiteral("emblem-system-symbolic"), QStringLiteral("preferences-system") },
                QStyle::SP_FileDialogDetailedView } },
        { QStringLiteral("trash"),
            { { QStringLiteral("user-trash-symbolic"), QStringLiteral("user-trash") }, QStyle::SP_TrashIcon } },
        { QStringLiteral("arrow.right"),
            { { QStringLiteral("go-next-symbolic"), QStringLiteral("go-next") }, QStyle::SP_ArrowRight } },
        { QStringLiteral("iphone.and.arrow.forward"),
            { { QStringLiteral("go-up-symbolic"), QStringLiteral("go-up") }, QStyle::SP_ArrowUp } },
        { QStringLiteral("laptopcomputer.and.arrow.down"),
            { { QStringLiteral("go-down-symbolic"), QStringLiteral("go-down") }, QStyle::SP_ArrowDown } },
    };
    return sources;
}

} // namespace

namespace Icons {

bool isKnown(const QString& symbolName)
{
    return table().contains(symbolName);
}

QIcon icon(const QString& symbolName)
{
    QStyle* style = QApplication::style();
    const auto source = table().constFind(symbolName);
    if (source == table().cend())
        return style->standardIcon(QStyle::SP_FileIcon);
    for (const QString& themeName : source->themeNames) {
        if (QIcon::hasThemeIcon(themeName))
            return QIcon::fromTheme(themeName);
    }
    return style->standardIcon(source->fallback);
}

QPixmap pixmap(const QString& symbolName, int size, qreal devicePixelRatio, const std::optional<QColor>& tint)
{
    QPixmap drawn = icon(symbolName).pixmap(QSize(size, size), devicePixelRatio);
    if (drawn.isNull())
        return drawn;
    // An icon gives at most its largest size (the style's own are often 32 pixels); symbols are drawn
    // at the size asked for.
    if (drawn.deviceIndependentSize().toSize() != QSize(size, size)) {
        drawn = drawn.scaled(
            QSize(size, size) * devicePixelRatio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        drawn.setDevicePixelRatio(devicePixelRatio);
    }
    if (!tint)
        return drawn;
    QPainter painter(&drawn);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRect(QPoint(0, 0), drawn.deviceIndependentSize().toSize()), *tint);
    return drawn;
}

} // namespace Icons
