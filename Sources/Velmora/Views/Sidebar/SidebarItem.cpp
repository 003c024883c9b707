/*
 * Gives every sidebar row and card the keyboard way of choosing. Return, Enter or Space with no
 * modifier other than keypad emits clicked. A focus ring is painted over the panel when the focus
 * arrived by any means other than the mouse.
 */
#include "SidebarItem.h"

#include "Views/Components/SemanticPalette.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

SidebarItem::SidebarItem(QWidget* parent)
    : RoundedPanel(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

void SidebarItem::keyPressEvent(QKeyEvent* event)
{
    const bool choosingKey
        = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
    // Auto-repeat is skipped, so holding a key down chooses only once; the keypad modifier is
    // masked out so that the keypad's Enter also counts.
    if (choosingKey && !event->isAutoRepeat()
        && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        event->accept();
        emit clicked();
        return;
    }
    RoundedPanel::keyPressEvent(event);
}

void SidebarItem::focusInEvent(QFocusEvent* event)
{
    // The reason is recorded here on focus-in; paintEvent reads it afterwards.
    m_showsFocusRing = event->reason() != Qt::MouseFocusReason;
    RoundedPanel::focusInEvent(event);
}

void SidebarItem::paintEvent(QPaintEvent* event)
{
    RoundedPanel::paintEvent(event);
    if (!hasFocus() || !m_showsFocusRing)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    constexpr qreal ringWidth = 2;
    // Insetting by half the pen width keeps the whole 2-pixel stroke inside the widget, so none of
    // it is clipped at the edges.
    const qreal inset = ringWidth / 2;
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), defaultRadius, defaultRadius);
    painter.strokePath(path, QPen(SemanticPalette::color(SemanticColor::accent, palette(), 0.8), ringWidth));
}
