/*
 * Adjusts a widget's own font or palette in place: each style reads the current font or palette,
 * changes one aspect and sets it back, so styles can be combined, such as caption() followed by
 * secondary().
 */
#include "TextStyles.h"

#include <QPalette>
#include <QWidget>

namespace {

void resize(QWidget* widget, qreal delta)
{
    QFont font = widget->font();
    // Sizes never fall below 6 points, so caption() on a 7-point font gives 6 rather than 5.5.
    font.setPointSizeF(qMax<qreal>(6, font.pointSizeF() + delta));
    widget->setFont(font);
}

} // namespace

void TextStyles::caption(QWidget* widget)
{
    resize(widget, -1.5);
}

void TextStyles::subheadline(QWidget* widget)
{
    resize(widget, -0.5);
}

void TextStyles::title2Bold(QWidget* widget, int pointSizeIncrease)
{
    resize(widget, pointSizeIncrease);
    QFont font = widget->font();
    font.setBold(true);
    widget->setFont(font);
}

void TextStyles::semibold(QWidget* widget)
{
    QFont font = widget->font();
    font.setWeight(QFont::DemiBold);
    widget->setFont(font);
}

void TextStyles::secondary(QWidget* widget)
{
    QPalette palette = widget->palette();
    // The same dim colour goes into the window-text, text and button-text roles, so labels, text
    // fields and buttons all dim alike.
    palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
    palette.setColor(QPalette::Text, palette.color(QPalette::PlaceholderText));
    palette.setColor(QPalette::ButtonText, palette.color(QPalette::PlaceholderText));
    widget->setPalette(palette);
}
