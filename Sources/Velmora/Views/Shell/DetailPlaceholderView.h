#pragma once

#include "Models/Devices/DeviceInfo.h"

#include <QString>
#include <QWidget>

class CustomEmptyStateView;
class QVBoxLayout;

// Stands in the detail pane for the app list and the file browser, which this build does not have: it
// names the selected device and the place it would show ("the folder /sdcard"), and says that the view
// is not available.
class DetailPlaceholderView : public QWidget {
    Q_OBJECT
public:
    enum class Kind { appList, browser };

    DetailPlaceholderView(
        Kind kind, const DeviceInfo& device, const QString& folder, QWidget* parent = nullptr);

    // The same detail view with a newer record of its device (a name or figures that arrived later).
    void setDevice(const DeviceInfo& device);

    static QString deviceTitle(const DeviceInfo& device);
    static QString message(Kind kind, const QString& folder);

private:
    void rebuild();

    Kind m_kind;
    DeviceInfo m_device;
    QString m_folder;
    QVBoxLayout* m_layout;
    CustomEmptyStateView* m_state = nullptr;
};
