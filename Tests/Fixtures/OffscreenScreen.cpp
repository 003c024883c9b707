/*
 * Writes a one-screen JSON description into the given folder and returns the platform string that
 * points Qt's offscreen plugin at that file.
 */
#include "OffscreenScreen.h"

#include <QDir>
#include <QFile>

namespace OffscreenScreen {

std::optional<QByteArray> platform(const QString& folder, QSize size)
{
    // The screen sits at the origin with a device pixel ratio of 1, so its pixels equal its
    // logical size.
    const QByteArray description = QStringLiteral(R"({ "screens": [ { "name": "Screen", "x": 0, "y": 0,)"
                                                  R"( "width": %1, "height": %2, "logicalDpi": 96,)"
                                                  R"( "logicalBaseDpi": 96, "dpr": 1 } ] })")
                                       .arg(size.width())
                                       .arg(size.height())
                                       .toUtf8();
    QFile file(QDir(folder).filePath(QStringLiteral("screen.json")));
    // A failed open or a short write gives nothing, not the path of a partial file.
    if (!file.open(QIODevice::WriteOnly) || file.write(description) != description.size())
        return std::nullopt;
    return "offscreen:configfile=" + QFile::encodeName(file.fileName());
}

} // namespace OffscreenScreen
