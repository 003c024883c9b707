#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

#include <optional>

// The symbol images that views name ("folder.fill", "externaldrive.connected.to.line.below.fill"), each
// mapped to icons of the desktop's theme (the monochrome "-symbolic" one first) with one of the style's
// standard icons behind them, so that a desktop without a matching theme icon still shows one. A name
// missing from the table gives the style's generic file icon.
namespace Icons {

QIcon icon(const QString& symbolName);

// The icon drawn at a side of size device-independent pixels for the screen's pixel ratio; with a tint,
// every drawn pixel takes that colour and keeps its opacity, as a monochrome symbol is drawn.
QPixmap pixmap(const QString& symbolName, int size, qreal devicePixelRatio,
    const std::optional<QColor>& tint = std::nullopt);

// Whether the table knows the name.
bool isKnown(const QString& symbolName);

} // namespace Icons
