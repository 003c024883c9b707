#include "SymbolIconEngine.h"

#include "Views/Components/SemanticPalette.h"

#include <QGuiApplication>
#include <QPainter>

namespace {

// The colour of a monochrome symbol of that colour in mode: selected on the selection's text colour,
// disabled in the palette's disabled text colour (as disabled text is drawn), else the colour itself.
QColor colourFor(SemanticColor color, QIcon::Mode mode, const QPalette& palette)
{
    switch (mode) {
    case QIcon::Selected:
        return palette.color(QPalette::Active, QPalette::HighlightedText);
    case QIcon::Disabled: {
        const QColor text = palette.color(QPalette::Active, QPalette::WindowText);
        QColor disabled = palette.color(QPalette::Disabled, QPalette::WindowText);
        // A palette that gives disabled text no colour of its own still shows the command as off.
        if (disabled == text) {
            disabled = SemanticPalette::color(color, palette);
            disabled.setAlphaF(0.4f);
        }
        return disabled;
    }
    case QIcon::Normal:
    case QIcon::Active:
        break;
    }
    return SemanticPalette::color(color, palette);
}

} // namespace

SymbolIconEngine::SymbolIconEngine(QIcon picture, bool monochrome, SemanticColor color)
    : m_picture(std::move(picture))
    , m_monochrome(monochrome)
    , m_color(color)
{
}

void SymbolIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state)
{
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    QPixmap drawn = pixmap(rect.size() * ratio, mode, state);
    drawn.setDevicePixelRatio(ratio);
    painter->drawPixmap(rect, drawn);
}

QSize SymbolIconEngine::actualSize(const QSize& size, QIcon::Mode, QIcon::State)
{
    // Symbols are square and drawn at the size asked for, whatever sizes a theme stops at.
    const int side = qMin(size.width(), size.height());
    return { side, side };
}

QPixmap SymbolIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    const QSize side = actualSize(size, mode, state);
    // A coloured picture keeps its theme's own drawing of each mode; a monochrome one is coloured here.
    QPixmap drawn = m_picture.pixmap(side, 1.0, m_monochrome ? QIcon::Normal : mode, state);
    if (drawn.isNull())
        return drawn;
    if (drawn.size() != side)
        drawn = drawn.scaled(side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (!m_monochrome)
        return drawn;
    QPainter painter(&drawn);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(drawn.rect(), colourFor(m_color, mode, QGuiApplication::palette()));
    return drawn;
}

QIconEngine* SymbolIconEngine::clone() const
{
    return new SymbolIconEngine(m_picture, m_monochrome, m_color);
}

QString SymbolIconEngine::key() const
{
    return QStringLiteral("SymbolIconEngine");
}

bool SymbolIconEngine::isNull()
{
    return m_picture.isNull();
}
