#pragma once

#include "Models/Devices/DeviceFavorite.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <set>

class QSettings;

// The one list of bookmarked folders of all devices, in the user's order. Every change is written to
// the settings store at once, so nothing needs saving at quit. Used on the GUI thread only.
class FavoritesManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<DeviceFavorite> favorites READ favorites WRITE setFavorites NOTIFY favoritesChanged)

public:
    struct AddFavoriteResult {
        enum class Kind { added, duplicate };

        Kind kind = Kind::duplicate;
        std::optional<DeviceFavorite> favorite; // the new favorite when added

        static AddFavoriteResult added(DeviceFavorite favorite)
        {
            return { Kind::added, std::move(favorite) };
        }
        static AddFavoriteResult duplicate() { return { Kind::duplicate, std::nullopt }; }
        bool operator==(const AddFavoriteResult&) const = default;
    };

    using Clock = std::function<QDateTime()>;

    static inline const QString userDefaultsKey = QStringLiteral("Velmora_DeviceFavorites");

    // Loads the stored list once. A stored value that cannot be read leaves the list empty and stays in
    // the store until the list is changed. settings must outlive the manager; clock gives createdAt.
    explicit FavoritesManager(QSettings& settings, QObject* parent = nullptr);
    FavoritesManager(QSettings& settings, Clock clock, QObject* parent = nullptr);

    const QList<DeviceFavorite>& favorites() const { return m_favorites; }
    // For views that edit the list themselves: publishes the new list but does not store it; they call
    // saveFavorites() afterwards.
    void setFavorites(QList<DeviceFavorite> favorites);
    // Writes the whole list to the store.
    void saveFavorites();

    // That device's favorites of every app, in list order.
    QList<DeviceFavorite> favorites(const QString& deviceUDID) const;
    // Same device, path and app; an absent app matches only an absent one. Exact, case-sensitive.
    bool isFavorite(
        const QString& deviceUDID, const QString& path, const std::optional<QString>& appBundleId = {}) const;

    // Appends a new favorite unless isFavorite() already holds; name and appName play no part in that.
    AddFavoriteResult addFavorite(const QString& deviceUDID, const QString& name, const QString& path,
        const std::optional<QString>& appBundleId = {}, const std::optional<QString>& appName = {});
    // Both removals save the list, also when nothing matched.
    void removeFavorite(const QUuid& id);
    void removeFavorite(
        const QString& deviceUDID, const QString& path, const std::optional<QString>& appBundleId = {});
    // Removes the matching favorites and gives nothing, or adds one and gives the result of adding.
    std::optional<AddFavoriteResult> toggleFavorite(const QString& deviceUDID, const QString& name,
        const QString& path, const std::optional<QString>& appBundleId = {},
        const std::optional<QString>& appName = {});

    // Reorders one device's favorites as a list drag does: positions count within favorites(deviceUDID);
    // the moved ones keep their order and land before the one that stood at toOffset (at the end when
    // toOffset is the count). They are placed back into the slots that device already held, so other
    // devices' favorites never move. Positions out of range change nothing and give false.
    bool moveFavorites(const QString& deviceUDID, const std::set<int>& fromOffsets, int toOffset);

    // Removes that device's and app's favorites at path or below it, as after deleting the folder;
    // one trailing "/" is ignored on both sides.
    void removeFavorites(
        const QString& underPath, const QString& deviceUDID, const std::optional<QString>& appBundleId = {});

signals:
    void favoritesChanged();

private:
    void loadFavorites();
    void replaceFavorites(QList<DeviceFavorite> favorites);

    QSettings& m_settings;
    Clock m_clock;
    QList<DeviceFavorite> m_favorites;
    // The store held a value that could not be read; it is kept until the list really changes, so an
    // operation that removes nothing does not overwrite it with an empty list.
    bool m_keepUnreadableStoredValue = false;
};
