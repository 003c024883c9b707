/*
 * Tests how DeviceScanner finds phones, both Android and iOS. Android devices come from USB
 * records: extractAndroidDevice judges a single record, and scanAndroidDevices runs it over a
 * USBDeviceSource list. A probe callback is asked, for each recognised phone's udid, whether it is
 * reachable over adb, which picks adbTurbo over mtp. iOS devices come from usbmuxd:
 * iosDevicesFromList reduces a raw entry list to one DeviceInfo per udid, and scanIOSDevices reads
 * the live list. That live list is exercised through an environment-chosen socket and a simulated
 * usbmuxd.
 */
#include "Fixtures/FakeADB.h"
#include "Fixtures/FedUSBDeviceSource.h"
#include "Fixtures/SimulatedIOSDevice.h"
#include "Services/Android/ADBToolLocator.h"
#include "Services/Devices/DeviceScanner.h"
#include "Services/Devices/USBDeviceSource.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// Builds a USB record in field order: entry name, ids, then the three optional strings. The
// default entry name "1-2" matches the default usbLocation in android(), so most table rows need
// not repeat it.
USBDeviceRecord usb(quint32 vendorId, quint32 productId, std::optional<QString> manufacturer,
    std::optional<QString> product, std::optional<QString> serial,
    std::optional<QString> entryName = QString("1-2"))
{
    return { entryName, vendorId, productId, manufacturer, product, serial };
}

// Builds the DeviceInfo a recognised Android record should yield. The serial number always mirrors
// the udid, the handle is 0, and the connection is USB. Only the name, manufacturer, mode and
// location vary by case.
DeviceInfo android(const QString& udid, quint32 vendorId, quint32 productId, const QString& name,
    const QString& manufacturer, ProtocolMode mode = ProtocolMode::mtp,
    std::optional<QString> usbLocation = QString("1-2"))
{
    DeviceInfo device;
    device.udid = udid;
    device.platform = DevicePlatform::android;
    device.handle = 0;
    device.vendorId = vendorId;
    device.productId = productId;
    device.connectionType = ConnectionType::usb;
    device.protocolMode = mode;
    device.deviceName = name;
    device.manufacturer = manufacturer;
    device.serialNumber = udid;
    device.usbLocation = usbLocation;
    return device;
}

// One row of the recognition table. An empty expected value means extractAndroidDevice must reject
// the record.
struct RecognitionCase {
    const char* name;
    USBDeviceRecord record;
    std::optional<DeviceInfo> expected;
};

TEST(DeviceScanner, RecognisesAndroidPhones)
{
    // The rows pin down naming and fallbacks. The name is manufacturer plus product ("Google Pixel
    // 7"). With no vendor string it is the product alone, and the manufacturer becomes "Android".
    // A vendor string of exactly "Android" is not prefixed, but lower-case "android" is, so that
    // check is case-sensitive. An empty product falls back to the entry name, then to "Android
    // Device". A missing serial becomes "USB-<vendor>-<product>" in decimal: 0x18D1 gives 6353 and
    // 0x4EE7 gives 20199. Exclusion matches reject a record even when its vendor id or words would
    // accept it.
    const RecognitionCase cases[] = {
        { "Pixel with all strings", usb(0x18D1, 0x4EE1, "Google", "Pixel 7", "28161FDH2000CV"),
            android("28161FDH2000CV", 0x18D1, 0x4EE1, "Google Pixel 7", "Google") },
        { "no serial number", usb(0x18D1, 0x4EE7, "Google", "Pixel 7", std::nullopt),
            android("USB-6353-20199", 0x18D1, 0x4EE7, "Google Pixel 7", "Google") },
        { "no vendor string", usb(0x04E8, 0x6860, std::nullopt, "SM-A525F", "R58M123ABC"),
            android("R58M123ABC", 0x04E8, 0x6860, "SM-A525F", "Android") },
        { "vendor string exactly Android", usb(0x0E8D, 0x2008, "Android", "Tablet", "0123456789ABCDEF"),
            android("0123456789ABCDEF", 0x0E8D, 0x2008, "Tablet", "Android") },
        { "vendor string android in lower case", usb(0x0E8D, 0x2008, "android", "Tablet", "0123"),
            android("0123", 0x0E8D, 0x2008, "android Tablet", "android") },
        { "unknown vendor, product names Android", usb(0x1234, 0x0001, "Acme", "My ANDROID tablet", "ACME1"),
            android("ACME1", 0x1234, 0x0001, "Acme My ANDROID tablet", "Acme") },
        { "unknown vendor, vendor word", usb(0x9999, 0x0002, "Xiaomi Inc", "Redmi Note", "abc"),
            android("abc", 0x9999, 0x0002, "Xiaomi Inc Redmi Note", "Xiaomi Inc") },
        { "unknown vendor, name word Galaxy", usb(0x9999, 0x0003, "Acme", "galaxy tab", "g1"),
            android("g1", 0x9999, 0x0003, "Acme galaxy tab", "Acme") },
        { "empty product keeps the entry name", usb(0x18D1, 0x4EE1, std::nullopt, "", "S1", QString("3-1.4")),
            android("S1", 0x18D1, 0x4EE1, "3-1.4", "Android", ProtocolMode::mtp, QString("3-1.4")) },
        { "empty product without entry name", usb(0x18D1, 0x4EE1, std::nullopt, "", "S2", std::nullopt),
            android("S2", 0x18D1, 0x4EE1, "Android Device", "Android", ProtocolMode::mtp, std::nullopt) },
        { "no product keeps the entry name",
            usb(0x18D1, 0x4EE1, "Google", std::nullopt, "S3", QString("1-1")),
            android("S3", 0x18D1, 0x4EE1, "Google 1-1", "Google", ProtocolMode::mtp, QString("1-1")) },
        { "empty serial number is kept", usb(0x18D1, 0x4EE1, "Google", "Pixel", ""),
            android("", 0x18D1, 0x4EE1, "Google Pixel", "Google") },
        { "iPhone", usb(0x05AC, 0x12A8, "Apple Inc.", "iPhone", "00008030001A2D3C0E88802E"), std::nullopt },
        { "Samsung with w and d side by side", usb(0x04E8, 0x6860, "SAMSUNG", "Galaxy Showdown", "R1"),
            std::nullopt },
        { "excluded despite Android vendor id", usb(0x18D1, 0x4EE1, "Western Digital", "Pixel", "W1"),
            std::nullopt },
        { "excluded by the name", usb(0x0BB4, 0x0C02, "HTC", "Intel Bridge", "H1"), std::nullopt },
        { "keyboard", usb(0x046D, 0xC52B, "Logitech", "USB Receiver", std::nullopt), std::nullopt },
        { "root hub",
            usb(0x1D6B, 0x0002, "Linux Foundation", "2.0 root hub", "0000:00:14.0", QString("usb1")),
            std::nullopt },
        { "nothing known", usb(0x0000, 0x0000, std::nullopt, std::nullopt, std::nullopt), std::nullopt },
    };
    // No USB source is needed because only single records are judged. The probe always answers
    // false, so every expected device is in mtp mode.
    const DeviceScanner scanner(nullptr, [](const QString&) { return false; });
    for (const RecognitionCase& row : cases) {
        SCOPED_TRACE(row.name);
        const std::optional<DeviceInfo> device = scanner.extractAndroidDevice(row.record);
        // Presence is asserted before the field checks, so a mismatch stops the row before an
        // empty optional is dereferenced.
        ASSERT_EQ(device.has_value(), row.expected.has_value());
        if (device) {
            EXPECT_EQ(device->udid.toStdString(), row.expected->udid.toStdString());
            EXPECT_EQ(
                device->deviceName.value_or("<none>").toStdString(), row.expected->deviceName->toStdString());
            EXPECT_EQ(device->manufacturer, row.expected->manufacturer);
            // The field checks above give readable failure messages. This full comparison also
            // covers handle, platform, ids, mode and location.
            EXPECT_EQ(*device, *row.expected);
        }
    }
}

TEST(DeviceScanner, TablesHoldTheirEntries)
{
    // Only the size of the exclusion table is pinned. The other two word lists must match exactly,
    // including their order.
    EXPECT_EQ(DeviceScanner::exclusionWords.size(), 16);
    EXPECT_EQ(DeviceScanner::nameWords, QStringList({ "Android", "HiBreak", "Pixel", "Galaxy" }));
    EXPECT_EQ(DeviceScanner::vendorWords, QStringList({ "Bigme", "Xiaomi", "Samsung", "Google" }));
    // Every listed id must count as an Android vendor. Apple's 0x05AC and zero must not, so the
    // iPhone row is rejected by id.
    for (quint32 vendorId : { 0x0E8D, 0x18D1, 0x04E8, 0x2717, 0x2A70, 0x12D1, 0x0FCE, 0x1004, 0x22B8, 0x0BB4,
             0x05C6, 0x283B, 0x2970, 0x0B05, 0x17EF, 0x1949, 0x2B0E, 0x0489, 0x1BBB, 0x2207, 0x1F3A })
        EXPECT_TRUE(DeviceScanner::isAndroidVendorId(vendorId)) << vendorId;
    EXPECT_FALSE(DeviceScanner::isAndroidVendorId(0x05AC));
    EXPECT_FALSE(DeviceScanner::isAndroidVendorId(0));
}

TEST(DeviceScanner, ProbesOnlyRecognisedPhonesForTurboMode)
{
    QStringList probed;
    const auto source = std::make_shared<FedUSBDeviceSource>(QList<USBDeviceRecord> {
        usb(0x046D, 0xC52B, "Logitech", "USB Receiver", std::nullopt),
        usb(0x18D1, 0x4EE1, "Google", "Pixel 7", "TURBO1"),
        usb(0x05AC, 0x12A8, "Apple Inc.", "iPhone", "IPHONE"),
        usb(0x04E8, 0x6860, "Samsung", "Galaxy", std::nullopt),
    });
    // The probe records each serial it is asked about and reports only "TURBO1" as reachable.
    const DeviceScanner scanner(source, [&probed](const QString& serial) {
        probed.append(serial);
        return serial == "TURBO1";
    });

    // The keyboard and the iPhone are dropped before probing. The two phones keep their source
    // order.
    const QList<DeviceInfo> devices = scanner.scanAndroidDevices();

    ASSERT_EQ(devices.size(), 2);
    EXPECT_EQ(devices[0].udid, "TURBO1");
    EXPECT_EQ(devices[0].protocolMode, ProtocolMode::adbTurbo);
    // The Samsung record has no serial, so its udid is synthesised as 0x04E8 → 1256 and 0x6860 →
    // 26720. The probe receives that synthesised string.
    EXPECT_EQ(devices[1].udid, "USB-1256-26720");
    EXPECT_EQ(devices[1].protocolMode, ProtocolMode::mtp);
    // The probe is called once per recognised phone, in list order, and never for rejected
    // records.
    EXPECT_EQ(probed, QStringList({ "TURBO1", "USB-1256-26720" }));
}

TEST(DeviceScanner, KeepsTheListOrderAndDoesNotMerge)
{
    const auto source = std::make_shared<FedUSBDeviceSource>(QList<USBDeviceRecord> {
        usb(0x18D1, 0x4EE1, "Google", "Pixel 7", std::nullopt),
        usb(0x04E8, 0x6860, "Samsung", "Galaxy", "B"),
        usb(0x18D1, 0x4EE1, "Google", "Pixel 7", std::nullopt),
    });
    // A null probe is accepted. Identical records are not merged, so the same synthesised udid
    // appears twice.
    const QList<DeviceInfo> devices = DeviceScanner(source, nullptr).scanAndroidDevices();

    ASSERT_EQ(devices.size(), 3);
    EXPECT_EQ(devices[0].udid, "USB-6353-20193");
    EXPECT_EQ(devices[1].udid, "B");
    EXPECT_EQ(devices[2].udid, "USB-6353-20193");
}

TEST(DeviceScanner, WithoutUSBListNoPhones)
{
    // A null source and an empty source both yield no phones, without failing.
    EXPECT_TRUE(DeviceScanner(nullptr, nullptr).scanAndroidDevices().isEmpty());
    const auto empty = std::make_shared<FedUSBDeviceSource>(QList<USBDeviceRecord> {});
    EXPECT_TRUE(DeviceScanner(empty, nullptr).scanAndroidDevices().isEmpty());
}

TEST(DeviceScanner, TurboModeFromTheAdbTool)
{
    FakeADB fake;
    ASSERT_TRUE(fake.isValid());
    // The fake adb reports one device ready and the other unauthorized. Only the "device" state
    // should lead to turbo mode.
    fake.setDevices({ { "28161FDH2000CV", "device" }, { "R58M123ABC", "unauthorized" } });
    const auto source = std::make_shared<FedUSBDeviceSource>(QList<USBDeviceRecord> {
        usb(0x18D1, 0x4EE1, "Google", "Pixel 7", "28161FDH2000CV"),
        usb(0x04E8, 0x6860, "Samsung", "Galaxy A52", "R58M123ABC"),
        usb(0x046D, 0xC52B, "Logitech", "USB Receiver", std::nullopt),
    });
    const ADBToolLocator locator;
    const DeviceScanner scanner(
        source, [&locator](const QString& serial) { return locator.isAdbDeviceConnected(serial); });

    const QList<DeviceInfo> devices = scanner.scanAndroidDevices();

    ASSERT_EQ(devices.size(), 2);
    EXPECT_EQ(devices[0].protocolMode, ProtocolMode::adbTurbo);
    EXPECT_EQ(devices[1].protocolMode, ProtocolMode::mtp);
    // The tool runs once per recognised phone, each time with just "devices". The Logitech
    // receiver triggers no run.
    EXPECT_EQ(fake.invocations(), QList<QStringList>(2, { "devices" }));
}

// Builds a raw usbmuxd entry. Connection type is passed as a plain int, so the tests can also feed
// values usbmuxd does not name (0 and 3). In the table below, 1 maps to USB and 2 to network.
usbmuxd_device_info_t muxEntry(
    uint32_t handle, const char* udid, int connectionType, uint32_t productId = 0x12A8)
{
    usbmuxd_device_info_t entry {};
    entry.handle = handle;
    entry.product_id = productId;
    // strncpy bounded by the field size writes no terminator when the udid fills the field. The
    // whole-field test below depends on that.
    std::strncpy(entry.udid, udid, sizeof entry.udid);
    entry.conn_type = static_cast<enum usbmux_connection_type>(connectionType);
    return entry;
}

// Expected iOS result: vendor id is always 0, the mode is always afc, and no name or storage is
// set.
DeviceInfo ios(const QString& udid, quint32 handle, ConnectionType type, quint32 productId = 0x12A8)
{
    DeviceInfo device;
    device.udid = udid;
    device.platform = DevicePlatform::iOS;
    device.handle = handle;
    device.productId = productId;
    device.vendorId = 0;
    device.connectionType = type;
    device.protocolMode = ProtocolMode::afc;
    return device;
}

struct MuxCase {
    const char* name;
    std::vector<usbmuxd_device_info_t> list;
    QList<DeviceInfo> expected;
};

TEST(DeviceScanner, ReadsTheUsbmuxdList)
{
    const char* udid = "00008030-001A2D3C0E88802E";
    const char* other = "f1d2d2f924e986ac86fdf7b36c94bcdf32beec15";
    // The rows define the merge rule per udid. A USB entry beats a network one in either order.
    // Between two entries of the same kind the first wins. An unknown type counts as USB and
    // replaces a network entry. Distinct udids stay separate, in input order.
    const MuxCase cases[] = {
        { "one device over USB", { muxEntry(7, udid, 1, 0x12A8) },
            { ios(udid, 7, ConnectionType::usb, 0x12A8) } },
        { "over the network", { muxEntry(9, udid, 2) }, { ios(udid, 9, ConnectionType::network) } },
        { "network then USB", { muxEntry(9, udid, 2), muxEntry(7, udid, 1) },
            { ios(udid, 7, ConnectionType::usb) } },
        { "USB then network", { muxEntry(7, udid, 1), muxEntry(9, udid, 2) },
            { ios(udid, 7, ConnectionType::usb) } },
        { "network twice", { muxEntry(9, udid, 2), muxEntry(11, udid, 2) },
            { ios(udid, 9, ConnectionType::network) } },
        { "USB twice", { muxEntry(7, udid, 1), muxEntry(8, udid, 1) },
            { ios(udid, 7, ConnectionType::usb) } },
        { "unknown connection type", { muxEntry(5, udid, 3) }, { ios(udid, 5, ConnectionType::usb) } },
        { "network then unknown type", { muxEntry(9, udid, 2), muxEntry(5, udid, 0) },
            { ios(udid, 5, ConnectionType::usb) } },
        { "two devices", { muxEntry(7, udid, 1), muxEntry(8, other, 1, 0x12AB) },
            { ios(udid, 7, ConnectionType::usb), ios(other, 8, ConnectionType::usb, 0x12AB) } },
        { "empty", {}, {} },
    };
    for (const MuxCase& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(DeviceScanner::iosDevicesFromList(row.list), row.expected);
    }
}

TEST(DeviceScanner, UdidFillingTheWholeFieldIsReadToItsEnd)
{
    usbmuxd_device_info_t entry {};
    // With every byte set and no terminator, the scanner must stop at the field's end. The
    // expected 44 characters is the whole field.
    std::memset(entry.udid, 'A', sizeof entry.udid);
    entry.conn_type = CONNECTION_TYPE_USB;
    const QList<DeviceInfo> devices = DeviceScanner::iosDevicesFromList(std::span(&entry, 1));
    ASSERT_EQ(devices.size(), 1);
    EXPECT_EQ(devices[0].udid, QString(44, 'A'));
}

TEST(DeviceScanner, WithoutUsbmuxdNoIOSDevices)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QByteArray previous = qgetenv("USBMUXD_SOCKET_ADDRESS");
    // Points usbmuxd at a path inside an empty temporary folder, so no socket can answer.
    qputenv("USBMUXD_SOCKET_ADDRESS", "UNIX:" + QFile::encodeName(root.filePath("no-such-socket")));
    const QList<DeviceInfo> devices = DeviceScanner(nullptr, nullptr).scanIOSDevices();
    // The previous value is restored before the expectation. isNull separates "unset" from "set to
    // empty", so an unset variable stays unset for later tests.
    if (previous.isNull())
        qunsetenv("USBMUXD_SOCKET_ADDRESS");
    else
        qputenv("USBMUXD_SOCKET_ADDRESS", previous);
    EXPECT_TRUE(devices.isEmpty());
}

TEST(DeviceScanner, IOSDevicesFromTheSimulatedUsbmuxd)
{
    SimulatedIOSDevice simulator;
    // The scanner is built before anything attaches. Each scan reads the current list anew rather
    // than a cached one.
    const DeviceScanner scanner(nullptr, nullptr);
    EXPECT_TRUE(scanner.scanIOSDevices().isEmpty());

    const QString modern = "00008030-001A2B3C4D5E6F70";
    const QString older = "f1d2d2f924e986ac86fdf7b36c94bcdf32beec15";
    SimulatedDeviceProfile second = SimulatedDeviceProfile::withUdid(older, 5);
    second.productId = 0x12ab;
    simulator.attach(SimulatedDeviceProfile::withUdid(modern, 3));
    simulator.attach(second);

    QList<DeviceInfo> devices = scanner.scanIOSDevices();
    // The order of the simulator's list is not part of the contract, so results are sorted by udid
    // before comparing.
    std::sort(devices.begin(), devices.end(),
        [](const DeviceInfo& a, const DeviceInfo& b) { return a.udid < b.udid; });
    EXPECT_EQ(devices,
        QList<DeviceInfo>(
            { ios(modern, 3, ConnectionType::usb, 0x12a8), ios(older, 5, ConnectionType::usb, 0x12ab) }));

    // Detaching one device removes only it from the next scan.
    simulator.detach(modern);
    EXPECT_EQ(scanner.scanIOSDevices(), QList<DeviceInfo>({ ios(older, 5, ConnectionType::usb, 0x12ab) }));
    simulator.detach(older);
    EXPECT_TRUE(scanner.scanIOSDevices().isEmpty());
}

TEST(DeviceScanner, IOSScanDoesNotAskTheDevices)
{
    // The scan reads only usbmuxd's list: names and storage come later, from lockdown.
    SimulatedIOSDevice simulator;
    const QString udid = "00008030-001A2B3C4D5E6F70";
    simulator.attach(SimulatedDeviceProfile::withUdid(udid));

    const QList<DeviceInfo> devices = DeviceScanner(nullptr, nullptr).scanIOSDevices();

    ASSERT_EQ(devices.size(), 1);
    EXPECT_EQ(devices[0].deviceName, std::nullopt);
    EXPECT_EQ(devices[0].freeStorageBytes, std::nullopt);
    // No lockdown request reached the simulated device. The udid, handle and product id above
    // therefore came from usbmuxd alone.
    EXPECT_TRUE(simulator.lockdownRequests(udid).isEmpty());
}

} // namespace
