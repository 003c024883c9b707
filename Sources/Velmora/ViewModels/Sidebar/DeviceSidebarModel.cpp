/*
 * Serves the sidebar's device section from DeviceManager, FavoritesManager and the shared
 * ContentSelection. Reads go to those objects on each call, and user actions are forwarded to them
 * and then announced by this model's own signals. Any change to devices, the USB conflict,
 * favourites, the selection or the language emits contentChanged, one signal the view can redraw
 * on.
 */
#include "DeviceSidebarModel.h"

#include "Services/Devices/DeviceManager.h"
#include "Services/Devices/FavoritesManager.h"
#include "Services/Localization/LanguageManager.h"
#include "ViewModels/Shell/ContentSelection.h"
#include "ViewModels/Sidebar/StorageCardModel.h"

DeviceSidebarModel::DeviceSidebarModel(DeviceManager& deviceManager, FavoritesManager& favoritesManager,
    ContentSelection& selection, TransferViewModel* transferQueue, QObject* parent)
    : QObject(parent)
    , m_deviceManager(deviceManager)
    , m_favoritesManager(favoritesManager)
    , m_selection(selection)
    , m_dropHandler(transferQueue)
{
    connect(&m_deviceManager, &DeviceManager::devicesChanged, this, &DeviceSidebarModel::contentChanged);
    connect(
        &m_deviceManager, &DeviceManager::hasUSBConflictChanged, this, &DeviceSidebarModel::contentChanged);
    connect(
        &m_favoritesManager, &FavoritesManager::favoritesChanged, this, &DeviceSidebarModel::contentChanged);
    connect(&m_selection, &ContentSelection::changed, this, &DeviceSidebarModel::contentChanged);
    connect(&LanguageManager::shared(), &LanguageManager::selectedLanguageChanged, this,
        &DeviceSidebarModel::contentChanged);
}

// Favourites belong to the selected device's udid; with no selection the list is empty.
QList<DeviceFavorite> DeviceSidebarModel::favorites() const
{
    const std::optional<DeviceInfo>& device = m_selection.selectedDevice();
    return device ? m_favoritesManager.favorites(device->udid) : QList<DeviceFavorite>();
}

const QList<DeviceInfo>& DeviceSidebarModel::devices() const
{
    return m_deviceManager.devices();
}

bool DeviceSidebarModel::isSelected(const DeviceInfo& device) const
{
    // Whole records are compared, so a row whose device details differ from the selected copy is
    // not marked.
    return m_selection.selectedDevice() == device;
}

std::optional<DeviceInfo> DeviceSidebarModel::selectedAndroidPhone() const
{
    const std::optional<DeviceInfo>& device = m_selection.selectedDevice();
    // Volumes and quick shortcuts exist only for a selected Android phone.
    if (device && device->platform == DevicePlatform::android)
        return device;
    return std::nullopt;
}

QList<StorageVolume> DeviceSidebarModel::volumes() const
{
    const std::optional<DeviceInfo> phone = selectedAndroidPhone();
    return phone ? phone->volumes : QList<StorageVolume>();
}

bool DeviceSidebarModel::showsQuickShortcuts() const
{
    return selectedAndroidPhone().has_value();
}

void DeviceSidebarModel::selectDevice(const DeviceInfo& device)
{
    // The selection is updated before deviceSelected is emitted, so receivers already see the new
    // device and its reset folders.
    m_selection.chooseDevice(device);
    emit deviceSelected(device);
}

void DeviceSidebarModel::selectVolume(const StorageVolume& volume)
{
    // A volume opens at the path its storage card shows.
    selectAndroidFolder(StorageCardModel::make(volume).path);
}

void DeviceSidebarModel::selectShortcut(const QuickShortcut& shortcut)
{
    selectAndroidFolder(shortcut.path);
}

void DeviceSidebarModel::selectAndroidFolder(const QString& path)
{
    m_selection.setSelectedAndroidPath(path);
    // As with devices, the selection changes first and the signal follows.
    emit androidFolderSelected(path);
}

void DeviceSidebarModel::openFavorite(const DeviceFavorite& favorite)
{
    // Only announces the favourite; this model changes no selection here.
    emit favoriteOpened(favorite);
}

void DeviceSidebarModel::removeFavorite(const QUuid& favoriteId)
{
    m_favoritesManager.removeFavorite(favoriteId);
}

// Favourites are ordered per device udid, so a move needs a selected device; the single offset
// fromOffset goes to toOffset, and the manager's result is returned.
bool DeviceSidebarModel::moveFavorite(int fromOffset, int toOffset)
{
    const std::optional<DeviceInfo>& device = m_selection.selectedDevice();
    if (!device)
        return false;
    return m_favoritesManager.moveFavorites(device->udid, { fromOffset }, toOffset);
}

void DeviceSidebarModel::rescan()
{
    m_deviceManager.refreshDeviceList(true);
    // Emitted after the refresh has been asked for.
    emit rescanRequested();
}

void DeviceSidebarModel::releaseUSBLock()
{
    m_releaser.release(m_deviceManager);
}
