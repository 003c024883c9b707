#pragma once

#include <QHashFunctions>
#include <QString>

// One installed iOS app that shares its documents; identified by its bundle identifier.
struct AppInfo {
    QString bundleIdentifier;
    QString displayName;
    bool fileSharingEnabled = false;
    bool documentsInPlace = false;

    const QString& id() const { return bundleIdentifier; }

    bool operator==(const AppInfo&) const = default;
};

size_t qHash(const AppInfo& app, size_t seed = 0) noexcept;
