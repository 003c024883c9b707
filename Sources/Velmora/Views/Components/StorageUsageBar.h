#pragma once

#include "Models/StorageVolume.h"
#include "ViewModels/StorageCardModel.h"
#include "Views/Components/RoundedPanel.h"

class UsageBar;

// The card of one storage volume of an Android phone: name and kind, how full it is and the capacity
// line. The whole card is clickable (clicked); the sidebar opens the volume's folder.
class StorageUsageBar : public RoundedPanel {
    Q_OBJECT

public:
    explicit StorageUsageBar(const StorageVolume& volume, QWidget* parent = nullptr);

    const StorageVolume& volume() const { return m_volume; }
    const StorageCardModel& model() const { return m_model; }
    UsageBar* bar() const { return m_bar; }

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QWidget* createHeader();

    StorageVolume m_volume;
    StorageCardModel m_model;
    UsageBar* m_bar = nullptr;
};
