/*
 * Holds the fixed list of Android quick shortcuts, each a translation key, a symbol name, a colour
 * and an absolute path under /sdcard.
 */
#include "QuickShortcut.h"

const QList<QuickShortcut>& QuickShortcut::all()
{
    // The Download folder is singular on the phone, whatever the title says.
    static const QList<QuickShortcut> shortcuts {
        { QStringLiteral("sidebar.cameraPhotos"), QStringLiteral("camera.fill"), SemanticColor::purple,
            QStringLiteral("/sdcard/DCIM/Camera") },
        { QStringLiteral("sidebar.downloads"), QStringLiteral("arrow.down.circle.fill"), SemanticColor::blue,
            QStringLiteral("/sdcard/Download") },
        { QStringLiteral("sidebar.pictures"), QStringLiteral("photo.stack.fill"), SemanticColor::indigo,
            QStringLiteral("/sdcard/Pictures") },
        { QStringLiteral("sidebar.music"), QStringLiteral("music.note.list"), SemanticColor::orange,
            QStringLiteral("/sdcard/Music") },
        { QStringLiteral("sidebar.moviesVideos"), QStringLiteral("film.stack.fill"), SemanticColor::pink,
            QStringLiteral("/sdcard/Movies") },
        { QStringLiteral("sidebar.documents"), QStringLiteral("folder.badge.gearshape"), SemanticColor::teal,
            QStringLiteral("/sdcard/Documents") },
    };
    return shortcuts;
}
