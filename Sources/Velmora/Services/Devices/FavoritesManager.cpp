/*
 * Keeps the device favorites in memory and mirrors them into QSettings under one key. The
 * constructor loads the stored bytes once. Every mutating call builds an updated copy and hands it
 * to replaceFavorites, which signals only a real change and clears the unreadable-value guard. It
 * then calls saveFavorites, which writes and syncs unless that guard still holds. Saving before
 * replacing would skip the write after the first real change to an unreadable store, so the order
 * matters.
 */
#include "FavoritesManager.h"

#include "Platform/DiagnosticsLogger.h"

#include <QSettings>

#include <algorithm>

namespace {

// Exact match on device, path and app; two absent apps are equal, an absent and a present one are
// not.
bool matches(const DeviceFavorite& favorite, const QString& deviceUDID, const QString& path,
    const std::optional<QString>& appBundleId)
{
    return favorite.deviceUDID == deviceUDID && favorite.path == path && favorite.appBundleId == appBundleId;
}

// "/DCIM/" and "/DCIM" name the same folder; "/" stays "/".
QString withoutTrailingSlash(const QString& path)
{
    // Strips one slash only: "/a//" becomes "/a/".
    return path.size() >= 2 && path.endsWith(u'/') ? path.chopped(1) : path;
}

} // namespace

FavoritesManager::FavoritesManager(QSettings& settings, QObject* parent)
    : FavoritesManager(settings, &QDateTime::currentDateTimeUtc, parent)
{
}

FavoritesManager::FavoritesManager(QSettings& settings, Clock clock, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_clock(std::move(clock))
{
    loadFavorites();
}

void FavoritesManager::loadFavorites()
{
    // No value under the key leaves the list empty and the guard off, so the first save writes
    // normally.
    const QVariant stored = m_settings.value(userDefaultsKey);
    if (!stored.isValid())
        return;
    // The list is stored as bytes; a text, number or list under the key is not a stored list.
    std::optional<QList<DeviceFavorite>> decoded;
    if (stored.metaType() == QMetaType::fromType<QByteArray>())
        decoded = DeviceFavorite::decodeList(stored.toByteArray());
    if (!decoded) {
        m_keepUnreadableStoredValue = true;
        qCWarning(DiagnosticsLogger::shared().ui)
            << "Stored favorites could not be read; they stay in the settings until the list changes";
        return;
    }
    m_favorites = std::move(*decoded);
}

void FavoritesManager::saveFavorites()
{
    // While the guard holds, nothing is written, so the unreadable value survives calls that leave
    // the list unchanged.
    if (m_keepUnreadableStoredValue)
        return;
    m_settings.setValue(userDefaultsKey, DeviceFavorite::encodeList(m_favorites));
    m_settings.sync();
}

void FavoritesManager::setFavorites(QList<DeviceFavorite> favorites)
{
    replaceFavorites(std::move(favorites));
}

void FavoritesManager::replaceFavorites(QList<DeviceFavorite> favorites)
{
    // Equal lists neither signal nor clear the guard; the check uses DeviceFavorite's equality.
    if (favorites == m_favorites)
        return;
    m_favorites = std::move(favorites);
    m_keepUnreadableStoredValue = false;
    emit favoritesChanged();
}

QList<DeviceFavorite> FavoritesManager::favorites(const QString& deviceUDID) const
{
    QList<DeviceFavorite> result;
    std::copy_if(m_favorites.cbegin(), m_favorites.cend(), std::back_inserter(result),
        [&](const DeviceFavorite& favorite) { return favorite.deviceUDID == deviceUDID; });
    return result;
}

bool FavoritesManager::isFavorite(
    const QString& deviceUDID, const QString& path, const std::optional<QString>& appBundleId) const
{
    return std::any_of(m_favorites.cbegin(), m_favorites.cend(),
        [&](const DeviceFavorite& favorite) { return matches(favorite, deviceUDID, path, appBundleId); });
}

FavoritesManager::AddFavoriteResult FavoritesManager::addFavorite(const QString& deviceUDID,
    const QString& name, const QString& path, const std::optional<QString>& appBundleId,
    const std::optional<QString>& appName)
{
    // A duplicate neither changes nor saves the list.
    if (isFavorite(deviceUDID, path, appBundleId))
        return AddFavoriteResult::duplicate();

    // Each new favorite gets a fresh UUID and a UTC creation time from the injected clock.
    DeviceFavorite favorite { QUuid::createUuid(), deviceUDID, name, path, appBundleId, appName,
        m_clock().toUTC() };
    QList<DeviceFavorite> updated = m_favorites;
    updated.append(favorite);
    replaceFavorites(std::move(updated));
    saveFavorites();
    return AddFavoriteResult::added(std::move(favorite));
}

void FavoritesManager::removeFavorite(const QUuid& id)
{
    QList<DeviceFavorite> updated = m_favorites;
    // Removes every entry with that id.
    updated.removeIf([&](const DeviceFavorite& favorite) { return favorite.id == id; });
    replaceFavorites(std::move(updated));
    saveFavorites();
}

void FavoritesManager::removeFavorite(
    const QString& deviceUDID, const QString& path, const std::optional<QString>& appBundleId)
{
    QList<DeviceFavorite> updated = m_favorites;
    updated.removeIf(
        [&](const DeviceFavorite& favorite) { return matches(favorite, deviceUDID, path, appBundleId); });
    replaceFavorites(std::move(updated));
    saveFavorites();
}

std::optional<FavoritesManager::AddFavoriteResult> FavoritesManager::toggleFavorite(const QString& deviceUDID,
    const QString& name, const QString& path, const std::optional<QString>& appBundleId,
    const std::optional<QString>& appName)
{
    if (isFavorite(deviceUDID, path, appBundleId)) {
        removeFavorite(deviceUDID, path, appBundleId);
        return std::nullopt;
    }
    return addFavorite(deviceUDID, name, path, appBundleId, appName);
}

bool FavoritesManager::moveFavorites(
    const QString& deviceUDID, const std::set<int>& fromOffsets, int toOffset)
{
    const QList<DeviceFavorite> deviceFavorites = favorites(deviceUDID);
    const int count = int(deviceFavorites.size());
    // std::set is sorted, so its first and last elements bound all offsets; an empty set passes
    // and leaves the order as it was.
    const bool offsetsInRange
        = fromOffsets.empty() || (*fromOffsets.begin() >= 0 && *fromOffsets.rbegin() < count);
    if (!offsetsInRange || toOffset < 0 || toOffset > count) {
        qCWarning(DiagnosticsLogger::shared().ui) << "Ignoring a favorites move outside the device's list";
        return false;
    }

    // Those not moved that stood before the destination, then the moved ones, then the rest.
    QList<DeviceFavorite> reordered;
    reordered.reserve(count);
    // Example: favorites [A,B,C,D], fromOffsets {0,2}, toOffset 3 give B, then A and C, then D:
    // [B,A,C,D].
    for (int index = 0; index < toOffset; ++index) {
        if (!fromOffsets.contains(index))
            reordered.append(deviceFavorites[index]);
    }
    for (int index : fromOffsets)
        reordered.append(deviceFavorites[index]);
    for (int index = toOffset; index < count; ++index) {
        if (!fromOffsets.contains(index))
            reordered.append(deviceFavorites[index]);
    }

    // Put them back into the slots this device already held.
    QList<DeviceFavorite> rebuilt;
    rebuilt.reserve(m_favorites.size());
    auto next = reordered.cbegin();
    // Continuing the example with a whole list [A,X,B,C,D], where X belongs to another device, the
    // device's four slots get B, A, C, D in turn: [B,X,A,C,D].
    for (const DeviceFavorite& favorite : m_favorites) {
        if (favorite.deviceUDID == deviceUDID && next != reordered.cend())
            rebuilt.append(*next++);
        else if (favorite.deviceUDID != deviceUDID)
            rebuilt.append(favorite);
    }
    // reordered holds as many entries as the device has slots, so once the range check has passed
    // this appends nothing.
    for (; next != reordered.cend(); ++next)
        rebuilt.append(*next);

    replaceFavorites(std::move(rebuilt));
    saveFavorites();
    return true;
}

void FavoritesManager::removeFavorites(
    const QString& underPath, const QString& deviceUDID, const std::optional<QString>& appBundleId)
{
    // Example: underPath "/DCIM/" gives base "/DCIM" and prefix "/DCIM/"; "/DCIM", "/DCIM/" and
    // "/DCIM/Camera" are removed, "/DCIMX" stays.
    const QString base = withoutTrailingSlash(underPath);
    const QString prefix = base + u'/';
    QList<DeviceFavorite> updated = m_favorites;
    updated.removeIf([&](const DeviceFavorite& favorite) {
        // Only the same device and the same app, with absent matching absent, are considered.
        if (favorite.deviceUDID != deviceUDID || favorite.appBundleId != appBundleId)
            return false;
        const QString path = withoutTrailingSlash(favorite.path);
        return path == base || path.startsWith(prefix);
    });
    replaceFavorites(std::move(updated));
    saveFavorites();
}
