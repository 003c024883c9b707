#include "ViewModels/Browser/DragSourceController.h"

#include <QLineF>

#include <utility>

DragSourceController::DragSourceController(Callbacks callbacks)
    : m_callbacks(std::move(callbacks))
{
}

bool DragSourceController::holdsSelectionKeys(Qt::KeyboardModifiers modifiers)
{
    return modifiers.testAnyFlags(Qt::ControlModifier | Qt::ShiftModifier);
}

void DragSourceController::press(
    QPointF position, int clickCount, Qt::KeyboardModifiers modifiers, bool isItemSelected)
{
    // A drag's own loop may have taken the release of the last press: every press starts afresh.
    m_dragStartPoint = position;
    m_isDragging = false;
    if (clickCount == 2) {
        // The double click is the whole gesture: its release is no click. A click there would select
        // the opened folder again while its listing is on the way, a selection the new listing hides.
        m_wasAlreadySelected = false;
        if (m_callbacks.doubleClick)
            m_callbacks.doubleClick();
        return;
    }
    m_wasAlreadySelected = isItemSelected;
    if (m_wasAlreadySelected && !holdsSelectionKeys(modifiers))
        return;
    if (m_callbacks.singleClick)
        m_callbacks.singleClick(modifiers);
}

bool DragSourceController::move(QPointF position)
{
    if (m_isDragging || !m_dragStartPoint)
        return false;
    if (QLineF(*m_dragStartPoint, position).length() <= dragThreshold)
        return false;
    m_isDragging = true;
    const bool dragged = m_callbacks.beginDrag && m_callbacks.beginDrag();
    if (dragged)
        m_dragStartPoint.reset(); // later movement of the same press drags nothing more
    else
        m_isDragging = false; // nothing to drag: the press stays a click
    return dragged;
}

void DragSourceController::release(Qt::KeyboardModifiers modifiers)
{
    if (!m_isDragging && m_wasAlreadySelected && !holdsSelectionKeys(modifiers) && m_callbacks.singleClick)
        m_callbacks.singleClick(modifiers);
    m_dragStartPoint.reset();
    m_isDragging = false;
}
