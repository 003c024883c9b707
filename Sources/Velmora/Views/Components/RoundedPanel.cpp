/*
 * Each setter stores its value and schedules a repaint. paintEvent resolves the semantic colours
 * against the widget's palette on every paint, and draws nothing until a fill or an outline is
 * set.
 */
#include "RoundedPanel.h"

#include "Views/Components/SemanticPalette.h"

#include <QPainter>
#include <QPainterPath>

RoundedPanel::RoundedPanel(QWidget* parent)
    : QWidget(parent)
{
}

void RoundedPanel::setFill(std::optional<SemanticColor> color, qreal opacity)
{
    m_fill = color;
    m_fillOpacity = opacity;
    update();
}

void RoundedPanel::setOutline(std::optional<SemanticColor> color, qreal width)
{
    m_outline = color;
    m_outlineWidth = width;
    update();
}

void RoundedPanel::setRadius(qreal radius)
{
    m_radius = radius;
    update();
}

void RoundedPanel::paintEvent(QPaintEvent*)
{
    if (!m_fill && !m_outline)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half the outline inside, so that the stroke is not cut at the widget's edge.
    const qreal inset = m_outline ? m_outlineWidth / 2 : 0;
    // With the default width of 1.5, the rounded rectangle is inset by 0.75 on each side.
    const QRectF shape = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    QPainterPath path;
    path.addRoundedRect(shape, m_radius, m_radius);
    if (m_fill)
        painter.fillPath(path, SemanticPalette::color(*m_fill, palette(), m_fillOpacity));
    if (m_outline)
        painter.strokePath(path, QPen(SemanticPalette::color(*m_outline, palette()), m_outlineWidth));
}
