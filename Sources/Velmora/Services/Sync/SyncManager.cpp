/*
 * Makes the manager and loads its pairs from the settings, hands out this computer's host
 * identifier, making and storing one when none is there, and sets the browsing context.
 */
#include "SyncManager.h"

#include "Platform/CanonicalUuid.h"

#include <QSettings>

SyncManager::SyncManager(QSettings& settings, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_store(settings)
{
    loadSyncPairs();
}

QString SyncManager::macHostID()
{
    const QVariant stored = m_settings.value(macHostIDKey);
    // Any stored value is returned as it is, whatever its form.
    if (stored.isValid())
        return stored.toString();
    const QString made = canonicalUuidText(QUuid::createUuid());
    m_settings.setValue(macHostIDKey, made);
    // Another identifier after a crash would make this computer a stranger to its own manifests.
    m_settings.sync();
    return made;
}

void SyncManager::setActiveDevice(std::optional<DeviceInfo> device)
{
    // An equal value emits nothing, so that a binding that writes back what it read does not
    // signal again.
    if (device == m_activeDevice)
        return;
    m_activeDevice = std::move(device);
    emit activeDeviceChanged();
}

void SyncManager::setActiveApp(std::optional<AppInfo> app)
{
    if (app == m_activeApp)
        return;
    m_activeApp = std::move(app);
    emit activeAppChanged();
}

void SyncManager::setActiveRemotePath(const QString& path)
{
    if (path == m_activeRemotePath)
        return;
    m_activeRemotePath = path;
    emit activeRemotePathChanged();
}
