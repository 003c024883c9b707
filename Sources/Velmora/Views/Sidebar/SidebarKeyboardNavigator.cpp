#include "SidebarKeyboardNavigator.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QWidget>

SidebarKeyboardNavigator::SidebarKeyboardNavigator(Reveal reveal, QObject* parent)
    : QObject(parent)
    , m_reveal(std::move(reveal))
{
}

void SidebarKeyboardNavigator::setItems(const QList<QWidget*>& items, QWidget* preferredStop)
{
    m_items.clear();
    for (QWidget* item : items) {
        // Installing again keeps one filter.
        item->installEventFilter(this);
        m_items.append(item);
    }
    m_preferredStop = preferredStop;
    updateTabStop();
}

void SidebarKeyboardNavigator::updateTabStop()
{
    QWidget* stop = nullptr;
    for (const QPointer<QWidget>& candidate : { m_lastFocused, m_preferredStop }) {
        if (candidate && m_items.contains(candidate)) {
            stop = candidate;
            break;
        }
    }
    if (!stop && !m_items.isEmpty())
        stop = m_items.first();
    m_tabStop = stop;
    // Only the stop takes Tab, and no item takes the keyboard by a click: a click chooses a row and leaves
    // the keyboard with the pane beside the sidebar, where the user works. The arrows move among the items
    // once Tab has brought the keyboard in.
    for (const QPointer<QWidget>& item : std::as_const(m_items)) {
        if (item)
            item->setFocusPolicy(item == stop ? Qt::TabFocus : Qt::NoFocus);
    }
}

bool SidebarKeyboardNavigator::isSidebarKey(const QKeyEvent& key)
{
    if ((key.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    switch (key.key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        return true;
    default:
        return false;
    }
}

bool SidebarKeyboardNavigator::eventFilter(QObject* watched, QEvent* event)
{
    auto* item = qobject_cast<QWidget*>(watched);
    const int index = item ? int(m_items.indexOf(item)) : -1;
    if (index < 0)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::FocusIn) {
        m_lastFocused = item;
        updateTabStop();
        return false;
    }
    if (event->type() == QEvent::ShortcutOverride) {
        // The window's shortcuts for these keys (the browser's arrows and Return) belong to the pane
        // beside the sidebar: while a sidebar item has the focus, the keys are the sidebar's.
        if (!isSidebarKey(*static_cast<QKeyEvent*>(event)))
            return false;
        event->accept();
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (!isSidebarKey(*key))
        return false;
    switch (key->key()) {
    case Qt::Key_Up:
        moveFocus(index, index - 1);
        return true;
    case Qt::Key_Down:
        moveFocus(index, index + 1);
        return true;
    case Qt::Key_Home:
        moveFocus(index, 0);
        return true;
    case Qt::Key_End:
        moveFocus(index, int(m_items.size()) - 1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A button takes only Space by itself outside dialogs.
        if (auto* button = qobject_cast<QAbstractButton*>(item); button && !key->isAutoRepeat()) {
            button->click();
            return true;
        }
        return false;
    default:
        return false;
    }
}

void SidebarKeyboardNavigator::moveFocus(int fromIndex, int toIndex)
{
    if (toIndex < 0 || toIndex >= m_items.size() || toIndex == fromIndex || !m_items.at(toIndex))
        return;
    QWidget* target = m_items.at(toIndex);
    target->setFocus(Qt::OtherFocusReason);
    if (m_reveal)
        m_reveal(target);
}
