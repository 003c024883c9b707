#pragma once

#include "Models/Devices/DeviceFavorite.h"
#include "Models/Devices/DeviceInfo.h"
#include "Models/Devices/StorageVolume.h"
#include "ViewModels/Sidebar/FavoriteDropHandler.h"
#include "ViewModels/Sidebar/QuickShortcut.h"
#include "ViewModels/Sidebar/USBLockReleaser.h"

#include <QList>
#include <QObject>
#include <QUuid>

class DeviceManager;
class FavoritesManager;
class ContentSelection;
class TransferViewModel;

// The rules of the device sidebar: which sections it shows for the current devices, favourites and
// selection, and what each click does. Sections, top to bottom: the selected device's favourites (only
// when it has some), the connected devices (always), the selected Android phone's storage volumes
// (only when it reports some) and its quick shortcuts.
//
// It keeps no state of its own besides the tools it acts through: it reads the device manager and the
// favourites manager, and writes the user's choices into the window's ContentSelection, which also
// applies what follows a change of device (the app dropped, an Android phone opened at its storage
// root). GUI thread only.
class DeviceSidebarModel : public QObject {
    Q_OBJECT

public:
    // transferQueue receives the uploads of files dropped onto favourites; it may be absent.
    DeviceSidebarModel(DeviceManager& deviceManager, FavoritesManager& favoritesManager,
        ContentSelection& selection, TransferViewModel* transferQueue = nullptr, QObject* parent = nullptr);

    DeviceManager& deviceManager() const { return m_deviceManager; }
    ContentSelection& selection() const { return m_selection; }
    FavoriteDropHandler& dropHandler() { return m_dropHandler; }

    // The selected device's favourites in the stored order; empty hides the section.
    QList<DeviceFavorite> favorites() const;
    // In the published order.
    const QList<DeviceInfo>& devices() const;
    // A row shows as selected while the selection equals its record field by field.
    bool isSelected(const DeviceInfo& device) const;
    // The selected Android phone's volumes; empty hides the section (also for every iOS device).
    QList<StorageVolume> volumes() const;
    bool showsQuickShortcuts() const;
    bool showsEmptyState() const { return devices().isEmpty(); }

    void selectDevice(const DeviceInfo& device);
    // A card opens the SD card's root or the internal storage's.
    void selectVolume(const StorageVolume& volume);
    void selectShortcut(const QuickShortcut& shortcut);
    // Asks the window to open the favourite (favoriteOpened); nothing else happens here.
    void openFavorite(const DeviceFavorite& favorite);
    void removeFavorite(const QUuid& favoriteId);
    // Offsets within the selected device's favourites, as FavoriteReorder gives them.
    bool moveFavorite(int fromOffset, int toOffset);
    // Rescans with fresh details; the manager does the work in the background.
    void rescan();
    // The "Release USB Lock" action of an Android row's port banner.
    void releaseUSBLock();
    // Tests replace the stop commands and the check.
    void setUSBLockReleaser(USBLockReleaser releaser) { m_releaser = std::move(releaser); }

signals:
    // Any shown value changed: devices, the conflict flag, favourites, the selection or the language.
    void contentChanged();
    void deviceSelected(const DeviceInfo& device);
    void androidFolderSelected(const QString& path);
    void favoriteOpened(const DeviceFavorite& favorite);
    void rescanRequested();

private:
    std::optional<DeviceInfo> selectedAndroidPhone() const;
    void selectAndroidFolder(const QString& path);

    DeviceManager& m_deviceManager;
    FavoritesManager& m_favoritesManager;
    ContentSelection& m_selection;
    FavoriteDropHandler m_dropHandler;
    USBLockReleaser m_releaser;
};
