#pragma once

#include <QString>
#include <QVariantMap>
#include <optional>

// What one simulated iOS device reports about itself over usbmuxd and lockdownd.
//
// udid is the identifier that clients see. A modern 25-character UDID with a dash after character 8
// ("00008030-001A2B3C4D5E6F70") is reported to libusbmuxd as its 24-character USB serial without the
// dash, as the real daemon does, and libusbmuxd puts the dash back; any other form (the 40-character
// UDIDs of older devices) is reported unchanged.
struct SimulatedDeviceProfile {
    QString udid;
    // usbmuxd's handle for the device; unique among the attached devices and above 0.
    quint32 deviceId = 1;
    quint32 productId = 0x12a8;
    quint32 locationId = 0x14100000;
    QString name = QStringLiteral("Test iPhone");
    // 7.0 or later, so that the library skips pair validation.
    QString productVersion = QStringLiteral("17.0");
    QString productType = QStringLiteral("iPhone15,2");
    // The "com.apple.disk_usage" domain; absent makes the domain unreadable ("MissingValue").
    std::optional<QVariantMap> diskUsage = defaultDiskUsage();

    // The serial number that the usbmuxd device list carries for udid.
    QString serialNumber() const;
    // The values of lockdownd's global domain (no domain, no key).
    QVariantMap globalValues() const;

    static QVariantMap defaultDiskUsage();
    static SimulatedDeviceProfile withUdid(const QString& udid, quint32 deviceId = 1);

    bool operator==(const SimulatedDeviceProfile&) const = default;
};
