#pragma once

#include "Models/Devices/StorageVolume.h"
#include "ViewModels/Sidebar/StorageCardModel.h"
#include "Views/Sidebar/SidebarItem.h"

class PlainLabel;
class SymbolView;
class UsageBar;

// The card of one storage volume of an Android phone: name and kind, how full it is and the capacity
// line. The whole card is clickable (clicked, also by Return or Space while it has the focus); the
// sidebar opens the volume's folder. Newer figures of the same volume are shown in place (setVolume).
class StorageUsageBar : public SidebarItem {
    Q_OBJECT

public:
    explicit StorageUsageBar(const StorageVolume& volume, QWidget* parent = nullptr);

    const StorageVolume& volume() const { return m_volume; }
    const StorageCardModel& model() const { return m_model; }
    UsageBar* bar() const { return m_bar; }

    void setVolume(const StorageVolume& volume);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QWidget* createHeader();
    void applyModel();

    StorageVolume m_volume;
    StorageCardModel m_model;
    SymbolView* m_symbol = nullptr;
    PlainLabel* m_name = nullptr;
    PlainLabel* m_badge = nullptr;
    UsageBar* m_bar = nullptr;
    PlainLabel* m_capacity = nullptr;
};
