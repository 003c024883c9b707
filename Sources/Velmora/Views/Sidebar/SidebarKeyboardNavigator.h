#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QKeyEvent;
class QWidget;

// The keyboard in the device sidebar, as in the sidebars of file managers: the sidebar is one stop of
// the Tab chain (the item that last had the focus, else the one the sidebar names, else the first), the
// up and down arrows (and Home and End) move between its rows and cards, and Return, Enter or Space
// chooses the focused one. Items that are buttons are pressed; the others choose themselves. These keys
// are the sidebar's while one of its items has the focus: window shortcuts of the same keys wait. A click
// chooses an item without taking the keyboard from where it is.
class SidebarKeyboardNavigator : public QObject {
    Q_OBJECT

public:
    // Told each item that the keyboard moves to, so that it can be scrolled into view.
    using Reveal = std::function<void(QWidget* item)>;

    explicit SidebarKeyboardNavigator(Reveal reveal, QObject* parent = nullptr);

    // The items as shown, top to bottom; preferredStop takes Tab into the sidebar while no item has
    // had the focus (null: the first item).
    void setItems(const QList<QWidget*>& items, QWidget* preferredStop);
    QWidget* tabStop() const { return m_tabStop; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The keys that move between the items or choose one, which no window shortcut takes from them.
    static bool isSidebarKey(const QKeyEvent& key);
    void moveFocus(int fromIndex, int toIndex);
    void updateTabStop();

    Reveal m_reveal;
    QList<QPointer<QWidget>> m_items;
    QPointer<QWidget> m_preferredStop;
    QPointer<QWidget> m_lastFocused;
    QPointer<QWidget> m_tabStop;
};
