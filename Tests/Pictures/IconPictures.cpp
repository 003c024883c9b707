// Every symbol of the Icons table beside its name: the application's own pictures, and what the
// desktop's icon theme (Adwaita here) puts in their place.

#include "PictureRegistry.h"
#include "PictureStudio.h"

#include "Views/Components/Icons.h"

#include <QGridLayout>
#include <QLabel>

namespace {

// Builds a grid of 20×20 symbol pictures, each beside its name. The scene keeps nothing alive
// besides the widget, and its readiness check is always true, so it can be captured at once.
PictureScene symbolSheet()
{
    auto* sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("symbolSheet"));
    sheet->setAutoFillBackground(true);
    auto* grid = new QGridLayout(sheet);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(4);
    const QStringList symbols = Icons::knownSymbols();
    constexpr int columns = 3;
    for (int i = 0; i < symbols.size(); ++i) {
        auto* picture = new QLabel;
        // Passing the sheet's device pixel ratio gives a pixmap that stays sharp at 20 logical
        // pixels on high-density screens.
        picture->setPixmap(Icons::icon(symbols[i]).pixmap(QSize(20, 20), sheet->devicePixelRatioF()));
        auto* name = new QLabel(symbols[i]);
        name->setTextFormat(Qt::PlainText);
        const int row = i / columns;
        // Each symbol takes two grid columns, the picture and then its name. For example, i = 4
        // gives row 1 and column 2, with the name in column 3.
        const int column = (i % columns) * 2;
        grid->addWidget(picture, row, column);
        grid->addWidget(name, row, column + 1);
    }
    return { sheet, nullptr, [] { return true; } };
}

const PictureGroup group(QStringLiteral("icons"),
    {
        { QStringLiteral("icons-bundled"), { 900, 520 },
            [](PictureStudio& studio) {
                // Called before symbolSheet, because the pixmaps are taken only once, while the
                // sheet is built.
                studio.useBundledIconsOnly();
                return symbolSheet();
            } },
        { QStringLiteral("icons-bundled-dark"), { 900, 520 },
            [](PictureStudio& studio) {
                studio.useBundledIconsOnly();
                return symbolSheet();
            },
            Picture::Theme::dark },
        { QStringLiteral("icons-desktop-theme"), { 900, 520 }, [](PictureStudio&) { return symbolSheet(); } },
    });

} // namespace
