#pragma once

#include <QPointF>
#include <Qt>

#include <functional>
#include <optional>

// The mouse rules of one entry's cell (a name cell of the list, a tile of the grid) that can be dragged
// out: which presses and releases are clicks, which are double clicks, and when a drag begins.
//
// - A press with a click count of 2 is a double click, and nothing else, neither at the press nor at
//   its release.
// - A press on an entry that is selected already, without Ctrl or Shift, is held back: it becomes a
//   single click at the release, unless a drag began in between, so that a multiple selection stays
//   whole while it is dragged. Every other press is a single click at once.
// - Moving more than 4 points away from the press begins a drag, once per press.
//
// Knows nothing of widgets: the view feeds it positions (window coordinates) and modifiers and gets its
// callbacks. Lives on the GUI thread.
class DragSourceController {
public:
    static constexpr double dragThreshold = 4.0;

    struct Callbacks {
        std::function<void(Qt::KeyboardModifiers modifiers)> singleClick;
        std::function<void()> doubleClick;
        // Begins the drag of the pressed entry: builds it, and runs it or leaves it for the caller of
        // move() to run once move() has returned. False when there was nothing to drag.
        std::function<bool()> beginDrag;
    };

    explicit DragSourceController(Callbacks callbacks);

    void press(QPointF position, int clickCount, Qt::KeyboardModifiers modifiers, bool isItemSelected);
    // True when this movement began a drag.
    bool move(QPointF position);
    void release(Qt::KeyboardModifiers modifiers);

    bool isDragging() const { return m_isDragging; }

private:
    static bool holdsSelectionKeys(Qt::KeyboardModifiers modifiers);

    Callbacks m_callbacks;
    std::optional<QPointF> m_dragStartPoint;
    bool m_isDragging = false;
    bool m_wasAlreadySelected = false;
};
