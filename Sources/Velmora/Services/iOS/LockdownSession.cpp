/*
 * Opens a lockdown connection to one device, found by UDID, retrying a few times, then starts
 * services and reads two device values through it. The constructor stores the device and the
 * client only when both the lookup and the handshake succeed. A constructed session therefore
 * always has both; otherwise the constructor throws. startService throws on failure. deviceName
 * and getStorageInfo answer absent instead, so callers can show a device without them.
 */
#include "LockdownSession.h"

#include "Bridge/VelmoraError.h"

#include <algorithm>
#include <thread>

namespace {

// Lookup through usbmuxd and over the network.
constexpr int deviceLookupOptions = IDEVICE_LOOKUP_USBMUX | IDEVICE_LOOKUP_NETWORK;

// Absent for a missing key or a node that is not an unsigned integer.
std::optional<quint64> unsignedValue(plist_t dictionary, const char* key)
{
    plist_t node = plist_dict_get_item(dictionary, key);
    if (!node || plist_get_node_type(node) != PLIST_UINT)
        return std::nullopt;
    uint64_t value = 0;
    plist_get_uint_val(node, &value);
    return value;
}

} // namespace

LockdownSession::LockdownSession(const QString& udid, const Pause& pause)
{
    const QByteArray udidBytes = udid.toUtf8();
    // Every failed attempt sets this, and at least one attempt runs, so the throw at the end
    // always has a value.
    std::optional<VelmoraError> lastError;
    for (int attempt = 1; attempt <= connectAttempts; ++attempt) {
        idevice_t rawDevice = nullptr;
        const idevice_error_t lookup = idevice_new_with_options(
            &rawDevice, udidBytes.constData(), static_cast<idevice_options>(deviceLookupOptions));
        // A device from a failed attempt goes out of scope at the end of that iteration; the next
        // attempt looks it up afresh.
        IDevicePtr device(rawDevice);
        if (lookup != IDEVICE_E_SUCCESS || !device) {
            lastError = VelmoraError::deviceNotFound(udid);
        } else {
            lockdownd_client_t rawClient = nullptr;
            const lockdownd_error_t handshake
                = lockdownd_client_new_with_handshake(device.get(), &rawClient, clientLabel);
            LockdownClientPtr client(rawClient);
            if (handshake == LOCKDOWN_E_SUCCESS && client) {
                m_device = std::move(device);
                m_client = std::move(client);
                return;
            }
            lastError = VelmoraError::lockdownFailed(QStringLiteral("Handshake failed: %1").arg(int(handshake)));
        }
        // No pause follows the last attempt. With 5 attempts that makes 4 pauses of 250 ms, one
        // second of waiting at most besides the library calls.
        if (attempt < connectAttempts) {
            if (pause)
                pause(pauseBetweenAttempts);
            else
                std::this_thread::sleep_for(pauseBetweenAttempts);
        }
    }
    // The last attempt's error wins. For example, a failed handshake on attempt 4 and no device
    // found on attempt 5 throw deviceNotFound.
    throw *lastError;
}

ServiceDescriptorPtr LockdownSession::startService(const QString& name)
{
    lockdownd_service_descriptor_t rawDescriptor = nullptr;
    // The temporary from toUtf8() lives until the end of the full expression, so constData stays
    // valid for the call.
    const lockdownd_error_t result
        = lockdownd_start_service(m_client.get(), name.toUtf8().constData(), &rawDescriptor);
    ServiceDescriptorPtr descriptor(rawDescriptor);
    if (result != LOCKDOWN_E_SUCCESS || !descriptor)
        throw VelmoraError::serviceStartFailed(QStringLiteral("%1 failed: %2").arg(name).arg(int(result)));
    return descriptor;
}

std::optional<QString> LockdownSession::deviceName()
{
    char* rawName = nullptr;
    const lockdownd_error_t result = lockdownd_get_device_name(m_client.get(), &rawName);
    CStringPtr name(rawName);
    if (result != LOCKDOWN_E_SUCCESS || !name)
        return std::nullopt;
    return QString::fromUtf8(name.get());
}

std::optional<LockdownSession::StorageInfo> LockdownSession::getStorageInfo()
{
    plist_t rawDictionary = nullptr;
    const lockdownd_error_t result
        = lockdownd_get_value(m_client.get(), "com.apple.disk_usage", nullptr, &rawDictionary);
    PlistPtr dictionary(rawDictionary);
    if (result != LOCKDOWN_E_SUCCESS || !dictionary || plist_get_node_type(dictionary.get()) != PLIST_DICT)
        return std::nullopt;

    // TotalDiskCapacity is preferred over TotalDataCapacity; when both are missing, total is 0 and
    // the answer is absent. A missing free value instead reports 0 free bytes.
    const quint64 total = unsignedValue(dictionary.get(), "TotalDiskCapacity")
                              .value_or(unsignedValue(dictionary.get(), "TotalDataCapacity").value_or(0));
    const quint64 free = unsignedValue(dictionary.get(), "AmountDataAvailable")
                             .value_or(unsignedValue(dictionary.get(), "TotalDataAvailable").value_or(0));
    if (total == 0)
        return std::nullopt;
    // Free is clamped to total: a reported 70 GB free with 64 GB total gives 64 GB free.
    return StorageInfo { qint64(std::min(free, total)), qint64(total) };
}
