/*
 * Renders a bundled monochrome picture as an icon. paint asks pixmap for a bitmap at the painter's
 * pixel ratio. pixmap scales the picture to a square and recolours every pixel with the palette
 * colour for the mode, keeping only its alpha.
 */
#include "BundledSymbolEngine.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

BundledSymbolEngine::BundledSymbolEngine(QString resourcePath)
    : m_resourcePath(std::move(resourcePath))
    , m_picture(m_resourcePath)
{
}

void BundledSymbolEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state)
{
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    // On a ratio-2 screen a 16×16 rect asks for 32×32 pixels, marked ratio 2 so they fill the
    // 16×16 rect sharply.
    QPixmap drawn = pixmap(rect.size() * ratio, mode, state);
    drawn.setDevicePixelRatio(ratio);
    painter->drawPixmap(rect, drawn);
}

QSize BundledSymbolEngine::actualSize(const QSize& size, QIcon::Mode, QIcon::State)
{
    // The pictures are square and scale to any size.
    const int side = qMin(size.width(), size.height());
    // A request of 24×16 gives 16×16.
    return { side, side };
}

QPixmap BundledSymbolEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    const QSize side = actualSize(size, mode, state);
    QPixmap drawn = m_picture.pixmap(side, 1.0, QIcon::Normal, state);
    if (drawn.isNull())
        return drawn;
    if (drawn.size() != side)
        drawn = drawn.scaled(side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const QPalette palette = QGuiApplication::palette();
    const QColor text = palette.color(QPalette::Active, QPalette::WindowText);
    QColor colour = text;
    if (mode == QIcon::Selected) {
        colour = palette.color(QPalette::Active, QPalette::HighlightedText);
    } else if (mode == QIcon::Disabled) {
        colour = palette.color(QPalette::Disabled, QPalette::WindowText);
        // A palette that gives disabled text no colour of its own still shows the command as off.
        if (colour == text)
            colour.setAlphaF(0.4);
    }
    QPainter painter(&drawn);
    // SourceIn keeps each pixel's alpha and replaces its colour, so the shape survives in one
    // colour.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(drawn.rect(), colour);
    return drawn;
}

QIconEngine* BundledSymbolEngine::clone() const
{
    // The clone loads the picture again from the same path rather than sharing this engine's.
    return new BundledSymbolEngine(m_resourcePath);
}

QString BundledSymbolEngine::key() const
{
    return QStringLiteral("BundledSymbolEngine");
}

bool BundledSymbolEngine::isNull()
{
    return !QFile::exists(m_resourcePath);
}
