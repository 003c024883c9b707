/*
 * Builds device records from two sources. iOS records come from the usbmuxd device list, which a
 * deleter frees whatever the count, and are collapsed to one per identifier. Android records come
 * from the USB device source, each passed through extractAndroidDevice. That function rejects
 * anything an exclusion word names and keeps what the vendor id table, a name word or a vendor
 * word accepts. The adb probe runs only for accepted phones and chooses between Turbo Mode and
 * MTP.
 */
#include "DeviceScanner.h"

#include "Services/Devices/USBDeviceSource.h"

#include <QHash>
#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace {

// usbmuxd_device_list_free takes the address of the list pointer, hence &list on the copy held
// here.
struct DeviceListDeleter {
    void operator()(usbmuxd_device_info_t* list) const { usbmuxd_device_list_free(&list); }
};
using DeviceListPtr = std::unique_ptr<usbmuxd_device_info_t, DeviceListDeleter>;

// Vendor ids that alone mark a USB device as a phone; isAndroidVendorId searches them linearly.
constexpr std::array<quint32, 21> androidVendorIds { 0x0E8D, 0x18D1, 0x04E8, 0x2717, 0x2A70, 0x12D1, 0x0FCE,
    0x1004, 0x22B8, 0x0BB4, 0x05C6, 0x283B, 0x2970, 0x0B05, 0x17EF, 0x1949, 0x2B0E, 0x0489, 0x1BBB, 0x2207,
    0x1F3A };

bool containsAny(const QString& text, const QStringList& words)
{
    return std::any_of(words.cbegin(), words.cend(),
        [&text](const QString& word) { return text.contains(word, Qt::CaseInsensitive); });
}

// Only what usbmuxd reports: vendorId is set to 0, and the protocol mode is always AFC for iOS.
DeviceInfo iosDeviceFrom(const usbmuxd_device_info_t& entry, const QString& udid)
{
    DeviceInfo device;
    device.udid = udid;
    device.platform = DevicePlatform::iOS;
    device.handle = entry.handle;
    device.productId = entry.product_id;
    device.vendorId = 0;
    device.connectionType
        = entry.conn_type == CONNECTION_TYPE_NETWORK ? ConnectionType::network : ConnectionType::usb;
    device.protocolMode = ProtocolMode::afc;
    return device;
}

} // namespace

const QStringList DeviceScanner::exclusionWords { QStringLiteral("Seagate"),
    QStringLiteral("Western Digital"), QStringLiteral("WD"), QStringLiteral("Apple"),
    QStringLiteral("Logitech"), QStringLiteral("VIA Labs"), QStringLiteral("VIA Technologies"),
    QStringLiteral("Burr-Brown"), QStringLiteral("SayoDevice"), QStringLiteral("Compx"),
    QStringLiteral("Realtek"), QStringLiteral("Intel"), QStringLiteral("Corsair"), QStringLiteral("Razer"),
    QStringLiteral("Kingston"), QStringLiteral("LaCie") };
const QStringList DeviceScanner::nameWords { QStringLiteral("Android"), QStringLiteral("HiBreak"),
    QStringLiteral("Pixel"), QStringLiteral("Galaxy") };
const QStringList DeviceScanner::vendorWords { QStringLiteral("Bigme"), QStringLiteral("Xiaomi"),
    QStringLiteral("Samsung"), QStringLiteral("Google") };

bool DeviceScanner::isAndroidVendorId(quint32 vendorId)
{
    return std::find(androidVendorIds.cbegin(), androidVendorIds.cend(), vendorId) != androidVendorIds.cend();
}

DeviceScanner::DeviceScanner(std::shared_ptr<USBDeviceSource> usbDevices, ADBProbe adbProbe)
    : m_usbDevices(std::move(usbDevices))
    , m_adbProbe(std::move(adbProbe))
{
}

QList<DeviceInfo> DeviceScanner::scanIOSDevices() const
{
    usbmuxd_device_info_t* rawList = nullptr;
    // A negative count or a null list yields no devices; the list is handed to the deleter before
    // that check, so it is freed either way.
    const int count = usbmuxd_get_device_list(&rawList);
    const DeviceListPtr list(rawList);
    if (count < 1 || !list) return {};
    return iosDevicesFromList(std::span<const usbmuxd_device_info_t>(list.get(), size_t(count)));
}

QList<DeviceInfo> DeviceScanner::iosDevicesFromList(std::span<const usbmuxd_device_info_t> list)
{
    QList<DeviceInfo> devices;
    QHash<QString, qsizetype> positions;
    for (const usbmuxd_device_info_t& entry : list) {
        // A NUL-terminated field; a full field without the NUL is read to its end.
        const QString udid = QString::fromUtf8(entry.udid, qsizetype(strnlen(entry.udid, sizeof entry.udid)));
        const auto known = positions.constFind(udid);
        if (known == positions.constEnd()) {
            positions.insert(udid, devices.size());
            devices.append(iosDeviceFrom(entry, udid));
        } else if (devices[*known].connectionType == ConnectionType::network
            && entry.conn_type != CONNECTION_TYPE_NETWORK) {
            devices[*known] = iosDeviceFrom(entry, udid);
        }
    }
    return devices;
}

QList<DeviceInfo> DeviceScanner::scanAndroidDevices() const
{
    QList<DeviceInfo> devices;
    if (!m_usbDevices) return devices;
    for (const USBDeviceRecord& record : m_usbDevices->attachedDevices()) {
        if (std::optional<DeviceInfo> device = extractAndroidDevice(record))
            devices.append(std::move(*device));
    }
    return devices;
}

std::optional<DeviceInfo> DeviceScanner::extractAndroidDevice(const USBDeviceRecord& record) const
{
    // Name comes from a non-empty product string, else the entry name, else a fixed fallback. A
    // serial number absent from the record is built from the decimal ids: vendor 1234 and product
    // 5678 give USB-1234-5678.
    QString name = record.entryName.value_or(QStringLiteral("Android Device"));
    if (record.product && !record.product->isEmpty()) name = *record.product;
    const QString vendor = record.manufacturer.value_or(QStringLiteral("Android"));
    const QString serial = record.serialNumber.value_or(
        QStringLiteral("USB-%1-%2").arg(record.vendorId).arg(record.productId));

    // Exclusion is checked first, as a case-insensitive substring of vendor or name, so it
    // overrides a match in the vendor id table.
    for (const QString& word : exclusionWords) {
        if (vendor.contains(word, Qt::CaseInsensitive) || name.contains(word, Qt::CaseInsensitive))
            return std::nullopt;
    }
    if (!isAndroidVendorId(record.vendorId) && !containsAny(name, nameWords)
        && !containsAny(vendor, vendorWords))
        return std::nullopt;

    DeviceInfo device;
    device.udid = serial;
    device.platform = DevicePlatform::android;
    device.handle = 0;
    device.productId = record.productId;
    device.vendorId = record.vendorId;
    device.connectionType = ConnectionType::usb;
    // An empty probe means MTP.
    device.protocolMode = m_adbProbe && m_adbProbe(serial) ? ProtocolMode::adbTurbo : ProtocolMode::mtp;
    // A vendor of exactly "Android", whether reported or the fallback, is not repeated.
    // Manufacturer "Acme" and product "Tab 7" give "Acme Tab 7".
    device.deviceName = vendor == QLatin1String("Android") ? name : vendor + QLatin1Char(' ') + name;
    device.manufacturer = vendor;
    device.serialNumber = serial;
    device.usbLocation = record.entryName;
    return device;
}
