/*
 * Draws an indeterminate spinner as a ring of dotCount dots. A timer runs only while the widget is
 * shown and advances the step. Each paint darkens the dot at that step and fades the others by how
 * far they trail it.
 */
#include "ActivitySpinner.h"

#include <QPainter>
#include <QtMath>

ActivitySpinner::ActivitySpinner(QWidget* parent, int diameter)
    : QWidget(parent)
    , m_diameter(diameter)
{
    setFixedSize(diameter, diameter);
    // Twelve steps a second reads as motion without costing anything noticeable.
    m_timer.setInterval(83);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % dotCount;
        update();
    });
}

QSize ActivitySpinner::sizeHint() const
{
    return { m_diameter, m_diameter };
}

void ActivitySpinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QPointF centre = QRectF(rect()).center();
    // For the default 16 pixels the dots have radius 1.6 on a ring of radius 6.4, so the outer
    // edge of a dot reaches 8, half the widget.
    const qreal dotRadius = m_diameter / 10.0;
    const qreal ringRadius = m_diameter / 2.0 - dotRadius;
    QColor colour = palette().color(QPalette::WindowText);
    for (int i = 0; i < dotCount; ++i) {
        // The dot at the current step is darkest; the ones behind it fade out.
        const int age = (m_step - i + dotCount) % dotCount;
        // With 8 dots the alpha runs from 1.0 at age 0 down to 1 - 7 × 0.8 / 8 = 0.3 at age 7, so
        // no dot vanishes.
        colour.setAlphaF(1.0 - age * 0.8 / dotCount);
        painter.setBrush(colour);
        // Dot 0 sits at the top, and with y pointing down, rising angles go clockwise, so the dark
        // dot travels clockwise.
        const qreal angle = 2 * M_PI * i / dotCount - M_PI / 2;
        painter.drawEllipse(centre + QPointF(qCos(angle), qSin(angle)) * ringRadius, dotRadius, dotRadius);
    }
}

void ActivitySpinner::showEvent(QShowEvent* event)
{
    m_timer.start();
    QWidget::showEvent(event);
}

void ActivitySpinner::hideEvent(QHideEvent* event)
{
    m_timer.stop();
    QWidget::hideEvent(event);
}
