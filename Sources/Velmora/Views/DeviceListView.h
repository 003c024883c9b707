#pragma once

#include <QWidget>

class DeviceSidebarModel;
class QAction;
class QGridLayout;
class QScrollArea;
class QVBoxLayout;

// The sidebar column of a main window: the selected device's favourites, the connected devices, and
// for a selected Android phone its storage volumes and quick shortcuts, with a rescan button and an
// empty state while no device is attached. It shows what its DeviceSidebarModel says and hands every
// click to it; the model's signals (deviceSelected, androidFolderSelected, favoriteOpened,
// rescanRequested) and the window's ContentSelection tell the window what the user chose.
//
// The sections are built again after every change of what they show, once the current event has been
// handled: a row may be the one whose click caused the change.
class DeviceListView : public QWidget {
    Q_OBJECT

public:
    explicit DeviceListView(DeviceSidebarModel& model, QWidget* parent = nullptr);

    DeviceSidebarModel& model() const { return m_model; }
    QAction* refreshAction() const { return m_refreshAction; }
    // Builds the sections now instead of after the current event.
    void rebuildNow();

protected:
    void changeEvent(QEvent* event) override;

private:
    void updateToolBarIcon();
    void scheduleRebuild();
    QWidget* createToolBar();
    void updateEmptyState();
    void addSectionHeader(const QString& titleKey, const QString& objectName);
    void addFavoritesSection();
    void addDevicesSection();
    void addVolumesSection();
    void addShortcutsSection();
    QWidget* createShortcutButton(int index);
    void showDropFailure(const QString& message);

    DeviceSidebarModel& m_model;
    QAction* m_refreshAction = nullptr;
    QGridLayout* m_listAreaLayout = nullptr;
    QScrollArea* m_scrollArea = nullptr;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_contentLayout = nullptr;
    QWidget* m_emptyState = nullptr;
    bool m_rebuildScheduled = false;
};
