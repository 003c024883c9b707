/*
 * Derives what a simulated device reports from its profile fields: the usbmuxd serial number,
 * lockdownd's global values and the default disk usage.
 */
#include "SimulatedDeviceProfile.h"

namespace {

constexpr qsizetype dashedUdidLength = 25;
constexpr qsizetype dashPosition = 8;

} // namespace

QString SimulatedDeviceProfile::serialNumber() const
{
    // Only the modern form is changed: a 25-character UDID with a dash at index 8 loses that dash
    // and gives 24 characters, while a 40-character UDID comes back unchanged.
    if (udid.size() == dashedUdidLength && udid.at(dashPosition) == QLatin1Char('-'))
        return QString(udid).remove(dashPosition, 1);
    return udid;
}

QVariantMap SimulatedDeviceProfile::globalValues() const
{
    return {
        { QStringLiteral("DeviceName"), name },
        { QStringLiteral("ProductVersion"), productVersion },
        { QStringLiteral("ProductType"), productType },
        { QStringLiteral("UniqueDeviceID"), udid },
        { QStringLiteral("DeviceClass"), QStringLiteral("iPhone") },
    };
}

QVariantMap SimulatedDeviceProfile::defaultDiskUsage()
{
    // Byte counts: the 128 GB total equals 110 GB of data capacity plus 18 GB of system capacity.
    return {
        { QStringLiteral("TotalDiskCapacity"), qulonglong(128'000'000'000) },
        { QStringLiteral("TotalDataCapacity"), qulonglong(110'000'000'000) },
        { QStringLiteral("AmountDataAvailable"), qulonglong(64'000'000'000) },
        { QStringLiteral("TotalDataAvailable"), qulonglong(65'000'000'000) },
        { QStringLiteral("TotalSystemCapacity"), qulonglong(18'000'000'000) },
    };
}

SimulatedDeviceProfile SimulatedDeviceProfile::withUdid(const QString& udid, quint32 deviceId)
{
    SimulatedDeviceProfile profile;
    profile.udid = udid;
    profile.deviceId = deviceId;
    return profile;
}
