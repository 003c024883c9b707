#pragma once

#include "Views/Components/RoundedPanel.h"

// A row or card of the device sidebar that the user can choose: by a click (as each kind defines it)
// or, once it has the keyboard focus, by Return, Enter or Space. Both end in clicked(). While the
// keyboard brought the focus to it a ring is drawn around it, so that the keyboard's place in the
// sidebar can be seen; a focus that a click gave shows no ring (in the sidebar a click gives none).
class SidebarItem : public RoundedPanel {
    Q_OBJECT

public:
    explicit SidebarItem(QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_showsFocusRing = false;
};
