#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <optional>

// The symbol images that views name ("folder.fill", "externaldrive.connected.to.line.below.fill"), each
// mapped to icons of the desktop's theme (the monochrome "-symbolic" one first) with the application's
// own picture of the symbol behind them (an SVG among its resources, drawn in the palette's text
// colour), so that every symbol is recognisable on any desktop, with or without an icon theme. A name
// missing from the table gives the picture of a plain document.
namespace Icons {

QIcon icon(const QString& symbolName);
// The application's own picture of the symbol, whatever the desktop's theme holds.
QIcon bundledIcon(const QString& symbolName);

// Whether the desktop's icon theme may stand in for the application's pictures (it may unless told
// otherwise); the pictures program shows the views both ways.
void setDesktopThemeUsed(bool used);
bool desktopThemeUsed();

// The icon drawn at a side of size device-independent pixels for the screen's pixel ratio; with a tint,
// every drawn pixel takes that colour and keeps its opacity, as a monochrome symbol is drawn.
QPixmap pixmap(const QString& symbolName, int size, qreal devicePixelRatio,
    const std::optional<QColor>& tint = std::nullopt);

// Whether the table knows the name.
bool isKnown(const QString& symbolName);
// Every name the table knows, sorted.
QStringList knownSymbols();

} // namespace Icons
