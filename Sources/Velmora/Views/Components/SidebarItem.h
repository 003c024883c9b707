#pragma once

#include "Views/Components/RoundedPanel.h"

// A row or card of the device sidebar that the user can choose, by a click as each kind defines it
// (clicked).
class SidebarItem : public RoundedPanel {
    Q_OBJECT

public:
    explicit SidebarItem(QWidget* parent = nullptr);

signals:
    void clicked();
};
