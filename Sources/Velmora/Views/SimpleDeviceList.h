#pragma once

#include "Models/DeviceInfo.h"

#include <QList>
#include <QWidget>

#include <optional>

class ContentSelection;
class CustomEmptyStateView;
class DeviceManager;
class QListWidget;
class QStackedLayout;

// A plain list of the attached devices for the sidebar column, until the full device sidebar takes its
// place: one row per device (its name, else its identifier) with the selected device highlighted; a
// click chooses that device. While no device is attached it shows the empty state instead.
class SimpleDeviceList : public QWidget {
    Q_OBJECT
public:
    SimpleDeviceList(DeviceManager& deviceManager, ContentSelection& selection, QWidget* parent = nullptr);

private:
    void showDevices();
    void showSelection();
    void retranslate();
    void chooseRow(int row);

    DeviceManager& m_deviceManager;
    ContentSelection& m_selection;
    QList<DeviceInfo> m_shown;
    QStackedLayout* m_stack;
    QListWidget* m_list;
    CustomEmptyStateView* m_emptyState = nullptr;
};
