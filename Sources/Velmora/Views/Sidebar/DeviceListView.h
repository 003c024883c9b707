#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

class DeviceRow;
class DeviceSidebarModel;
class FavoriteRow;
class FavoritesSection;
class PlainLabel;
class QAction;
class QGridLayout;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class SidebarKeyboardNavigator;
class StorageUsageBar;

// The sidebar column of a main window: the selected device's favourites, the connected devices, and
// for a selected Android phone its storage volumes and quick shortcuts, with a rescan button and an
// empty state while no device is attached. It shows what its DeviceSidebarModel says and hands every
// click to it; the model's signals (deviceSelected, androidFolderSelected, favoriteOpened,
// rescanRequested) and the window's ContentSelection tell the window what the user chose.
//
// The rows and cards are updated in place: after a change (once the current event has been handled,
// since a row may be the one whose click caused it) a row, card or favourite that is still shown keeps
// its widget and only takes the new values, so that focus, hover, a press still to be released, an
// open popover, a drag's highlight and an open menu all survive the device list's periodic rescans.
// Only what left goes, and a favourite whose menu or drag is open goes only once that has ended.
class DeviceListView : public QWidget {
    Q_OBJECT

public:
    explicit DeviceListView(DeviceSidebarModel& model, QWidget* parent = nullptr);

    DeviceSidebarModel& model() const { return m_model; }
    QAction* refreshAction() const { return m_refreshAction; }
    // Brings the sections up to date now instead of after the current event.
    void updateSections();

protected:
    void changeEvent(QEvent* event) override;

private:
    void updateToolBarIcon();
    void scheduleUpdate();
    QWidget* createToolBar();
    QWidget* createContent();
    PlainLabel* addSectionHeader(const QString& objectName);
    QVBoxLayout* addSectionBox(QWidget*& box, int spacing);
    void createShortcutButtons();
    void updateEmptyState();
    void updateHeaders();
    void updateFavorites();
    void updateDevices();
    void updateVolumes();
    void updateShortcuts();
    void updateKeyboardOrder();
    FavoriteRow* makeFavoriteRow(int offset);
    DeviceRow* makeDeviceRow(int index);
    StorageUsageBar* makeStorageCard(int index);
    void showDropFailure(const QString& message);

    DeviceSidebarModel& m_model;
    QAction* m_refreshAction = nullptr;
    QGridLayout* m_listAreaLayout = nullptr;
    QScrollArea* m_scrollArea = nullptr;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_contentLayout = nullptr;
    QWidget* m_emptyState = nullptr;
    QPair<QString, QString> m_emptyStateTexts;
    bool m_updateScheduled = false;
    SidebarKeyboardNavigator* m_navigator = nullptr;

    // Each header with its translation key.
    QList<QPair<PlainLabel*, QString>> m_headers;
    PlainLabel* m_favoritesHeader = nullptr;
    FavoritesSection* m_favoritesSection = nullptr;
    PlainLabel* m_devicesHeader = nullptr;
    QWidget* m_devicesBox = nullptr;
    QVBoxLayout* m_devicesLayout = nullptr;
    QList<DeviceRow*> m_deviceRows;
    PlainLabel* m_volumesHeader = nullptr;
    QWidget* m_volumesBox = nullptr;
    QVBoxLayout* m_volumesLayout = nullptr;
    QList<StorageUsageBar*> m_storageCards;
    PlainLabel* m_shortcutsHeader = nullptr;
    QWidget* m_shortcutsBox = nullptr;
    QVBoxLayout* m_shortcutsLayout = nullptr;
    QList<QPushButton*> m_shortcutButtons;
};
