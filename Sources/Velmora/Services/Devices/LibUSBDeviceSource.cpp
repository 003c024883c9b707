/*
 * Lists the attached USB devices through libusb and turns each into a USBDeviceRecord. The vendor
 * and product numbers come from each device's descriptor. The kernel's entry name is built from
 * the bus number and port path, and the three strings are read from the sysfs folder of that name.
 * Only when that folder is missing, or the port path cannot be read, is the device opened to read
 * its string descriptors. The libusb context is made on the first scan under the mutex and kept
 * after that, and the small deleters free the device list and close device handles on every return
 * path.
 */
#include "LibUSBDeviceSource.h"

#include "Platform/DiagnosticsLogger.h"

#include <QDir>
#include <QFile>
#include <array>
#include <libusb.h>
#include <utility>

namespace {

// Passing 1 also drops the list's reference on each device, so the device pointers taken from the
// list are used only while the list is alive.
struct DeviceListDeleter {
    void operator()(libusb_device** list) const { libusb_free_device_list(list, 1); }
};
// Closes the handle opened in readStringsFromDevice on each of its early returns as well as at its
// end.
struct DeviceHandleDeleter {
    void operator()(libusb_device_handle* handle) const { libusb_close(handle); }
};
using DeviceListPtr = std::unique_ptr<libusb_device*, DeviceListDeleter>;
using DeviceHandlePtr = std::unique_ptr<libusb_device_handle, DeviceHandleDeleter>;

// A file that cannot be opened gives nullopt, so a missing attribute means "no such string". One
// trailing newline is cut: "ABC\n" becomes "ABC". An empty file gives a present, empty string.
std::optional<QString> readAttribute(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QByteArray value = file.readAll();
    if (value.endsWith('\n')) value.chop(1);
    return QString::fromUtf8(value);
}

// A string descriptor in the device's first language; absent when the device has none or refuses.
std::optional<QString> readStringDescriptor(libusb_device_handle* handle, uint8_t index, uint16_t language)
{
    // Index 0 in a device descriptor means the device offers no such string, so nothing is
    // requested.
    if (index == 0) return std::nullopt;
    // A descriptor's own length field is one byte, so 255 bytes can hold any string descriptor.
    std::array<unsigned char, 255> buffer {};
    const int length
        = libusb_get_string_descriptor(handle, index, language, buffer.data(), int(buffer.size()));
    // Two header bytes (length, type 3) and then UTF-16LE code units.
    if (length < 2 || buffer[1] != LIBUSB_DT_STRING) return std::nullopt;
    // Uses the smaller of the bytes received and the length the descriptor claims. For example, 12
    // bytes received with bLength 10 gives (10-2)/2 = 4 code units, and an odd length drops the
    // last byte. A bLength below 2 makes units negative, so the loop is skipped and the result is
    // a present, empty string.
    const int units = (std::min<int>(length, buffer[0]) - 2) / 2;
    QString text;
    text.reserve(std::max(units, 0));
    for (int i = 0; i < units; ++i)
        text.append(QChar(char16_t(buffer[2 + 2 * i] | (buffer[3 + 2 * i] << 8))));
    return text;
}

void readStringsFromDevice(
    libusb_device* device, const libusb_device_descriptor& descriptor, USBDeviceRecord& record)
{
    libusb_device_handle* rawHandle = nullptr;
    // If the device cannot be opened, for example for lack of permission, its three strings stay
    // absent.
    if (libusb_open(device, &rawHandle) != 0) return;
    DeviceHandlePtr handle(rawHandle);
    // String descriptor 0 lists the languages; the first one is the device's own.
    std::array<unsigned char, 255> languages {};
    const int length
        = libusb_get_string_descriptor(handle.get(), 0, 0, languages.data(), int(languages.size()));
    // At least the two header bytes plus one two-byte language ID are needed.
    if (length < 4) return;
    // The first language ID, little-endian, from bytes 2 and 3. All three strings below are asked
    // for in this language.
    const uint16_t language = uint16_t(languages[2] | (languages[3] << 8));
    record.manufacturer = readStringDescriptor(handle.get(), descriptor.iManufacturer, language);
    record.product = readStringDescriptor(handle.get(), descriptor.iProduct, language);
    record.serialNumber = readStringDescriptor(handle.get(), descriptor.iSerialNumber, language);
}

} // namespace

// Runs when m_context is released, which happens only when the source is destroyed.
void LibUSBDeviceSource::ContextDeleter::operator()(libusb_context* context) const
{
    libusb_exit(context);
}

LibUSBDeviceSource::LibUSBDeviceSource(QString sysfsRoot)
    : m_sysfsRoot(std::move(sysfsRoot))
{
}

LibUSBDeviceSource::~LibUSBDeviceSource() = default;

// Example: bus 1 with ports {2, 3} gives "1-2.3". No ports means a root hub, so bus 1 gives
// "usb1".
QString LibUSBDeviceSource::kernelName(uint8_t bus, std::span<const uint8_t> ports)
{
    if (ports.empty()) return QStringLiteral("usb%1").arg(bus);
    QString name = QString::number(bus) + QLatin1Char('-');
    for (size_t i = 0; i < ports.size(); ++i) {
        if (i > 0) name.append(QLatin1Char('.'));
        name.append(QString::number(ports[i]));
    }
    return name;
}

// A missing folder leaves the record untouched. An existing folder overwrites all three strings,
// and each attribute file that is absent leaves its string absent.
bool LibUSBDeviceSource::readSysfsStrings(const QString& deviceFolder, USBDeviceRecord& record)
{
    if (!QDir(deviceFolder).exists()) return false;
    record.manufacturer = readAttribute(deviceFolder + QStringLiteral("/manufacturer"));
    record.product = readAttribute(deviceFolder + QStringLiteral("/product"));
    record.serialNumber = readAttribute(deviceFolder + QStringLiteral("/serial"));
    return true;
}

QList<USBDeviceRecord> LibUSBDeviceSource::attachedDevices()
{
    // Serialises whole scans, including the lazy creation of the context, so two callers never set
    // up two contexts.
    const std::lock_guard lock(m_mutex);
    if (!m_context) {
        libusb_context* context = nullptr;
        const int status = libusb_init(&context);
        if (status != 0) {
            // Tried again on every scan, but told only once.
            if (!m_reportedStartFailure)
                qCWarning(
                    DiagnosticsLogger::shared().usb, "libusb could not start: %s", libusb_error_name(status));
            // m_context stays null after a failure, so every later scan calls libusb_init again.
            // The flag is never cleared, so the warning appears at most once per source, even if a
            // later start succeeds and then fails again.
            m_reportedStartFailure = true;
            return {};
        }
        m_context.reset(context);
    }

    libusb_device** rawList = nullptr;
    const ssize_t count = libusb_get_device_list(m_context.get(), &rawList);
    // A negative count is a libusb error. It gives an empty list, in keeping with attachedDevices
    // never failing.
    if (count < 0) return {};
    const DeviceListPtr list(rawList);

    QList<USBDeviceRecord> records;
    for (ssize_t i = 0; i < count; ++i) {
        libusb_device* device = list.get()[i];
        libusb_device_descriptor descriptor {};
        // A device whose descriptor cannot be read is left out of the list.
        if (libusb_get_device_descriptor(device, &descriptor) != 0) continue;
        std::array<uint8_t, 8> ports {};
        // Returns the port path's length, or a negative error, including when the path is longer
        // than the eight slots given here.
        const int portCount = libusb_get_port_numbers(device, ports.data(), int(ports.size()));
        USBDeviceRecord record;
        record.vendorId = descriptor.idVendor;
        record.productId = descriptor.idProduct;
        // A root hub gives 0 ports and so the name "usbN". On an error, entryName stays absent and
        // the strings can only come from the device itself.
        if (portCount >= 0) {
            record.entryName
                = kernelName(libusb_get_bus_number(device), std::span(ports.data(), size_t(portCount)));
            // For example, a root of "/sys/bus/usb/devices" and the entry "1-2.3" give the folder
            // "/sys/bus/usb/devices/1-2.3".
            if (!readSysfsStrings(m_sysfsRoot + QLatin1Char('/') + *record.entryName, record))
                readStringsFromDevice(device, descriptor, record);
        } else {
            readStringsFromDevice(device, descriptor, record);
        }
        records.append(std::move(record));
    }
    return records;
}
