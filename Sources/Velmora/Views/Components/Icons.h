#pragma once

#include "ViewModels/Components/SemanticColor.h"

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <optional>

// The symbol images that views name ("folder.fill", "externaldrive.connected.to.line.below.fill"), each
// mapped to icons of the desktop's theme (the monochrome "-symbolic" one first) with the application's
// own picture of the symbol behind them (an SVG among its resources), so that every symbol is
// recognisable on any desktop, with or without an icon theme. A name missing from the table gives the
// picture of a plain document.
//
// A monochrome picture (the application's own, and a theme's symbolic icons, drawn for light windows in
// dark grey) is drawn in a colour of the palette, so that it reads on a light and a dark window alike;
// a picture of several colours is drawn as its theme draws it.
namespace Icons {

// The icon of a control: a monochrome picture in that colour of the application's palette, read each
// time it is drawn, so that it follows the desktop between light and dark.
QIcon icon(const QString& symbolName, SemanticColor color = SemanticColor::primary);
// The application's own picture of the symbol, whatever the desktop's theme holds.
QIcon bundledIcon(const QString& symbolName, SemanticColor color = SemanticColor::primary);

// Whether the desktop's icon theme may stand in for the application's pictures (it may unless told
// otherwise); the pictures program shows the views both ways.
void setDesktopThemeUsed(bool used);
bool desktopThemeUsed();

// The icon drawn at a side of size device-independent pixels for the screen's pixel ratio; with a tint,
// a monochrome picture takes that colour, every drawn pixel keeping its opacity, and a picture of
// several colours stays as drawn.
QPixmap pixmap(const QString& symbolName, int size, qreal devicePixelRatio,
    const std::optional<QColor>& tint = std::nullopt);

// Whether the table knows the name.
bool isKnown(const QString& symbolName);
// The names of the desktop theme's icons that may stand for the symbol, in the order they are tried.
QStringList themeNames(const QString& symbolName);
// Every name the table knows, sorted.
QStringList knownSymbols();

} // namespace Icons
