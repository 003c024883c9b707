#pragma once

#include "ViewModels/Components/SemanticColor.h"

#include <QIcon>
#include <QIconEngine>

// Draws one symbol's picture (an icon of the desktop's theme, or one of the application's own SVGs) as
// the platform draws its symbols: a monochrome picture takes a colour of the application's palette for
// the icon's mode, read at each drawing, so that it is dark on a light window, light on a dark one and
// follows the desktop when it switches; a coloured picture is drawn as its theme draws it.
class SymbolIconEngine : public QIconEngine {
public:
    SymbolIconEngine(QIcon picture, bool monochrome, SemanticColor color);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine* clone() const override;
    QString key() const override;
    bool isNull() override;

private:
    QIcon m_picture;
    bool m_monochrome;
    SemanticColor m_color;
};
