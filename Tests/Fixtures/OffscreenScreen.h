#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

#include <optional>

// One screen of Qt's offscreen platform, of a size of the test's choosing, for a program started after
// this: the platform's own screen is 800 by 800, smaller than a main window.
namespace OffscreenScreen {

// The value of QT_QPA_PLATFORM that gives the offscreen platform one screen of size pixels at 96 dpi, its
// description written into folder; nothing when it could not be written.
std::optional<QByteArray> platform(const QString& folder, QSize size);

} // namespace OffscreenScreen
