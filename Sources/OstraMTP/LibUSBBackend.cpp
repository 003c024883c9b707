/*
 * Puts USBBackend on libusb. listDevices records each device's identifiers, port path and
 * interfaces without opening it. open later walks a fresh device list to find the same device by
 * bus, address, vendor and product, and wraps the libusb handle in LibUSBDeviceHandle. Both use
 * one lazily made libusb context, and every handle keeps a reference to it, so the context is
 * exited only once the backend and all handles are gone. The handle tracks the interfaces it
 * claimed and the kernel drivers it detached itself, and its destructor releases every claimed
 * interface. Calls report libusb status codes instead of throwing.
 */
#include "LibUSBBackend.h"

#include "USBDeviceLocation.h"

#include <algorithm>
#include <array>
#include <climits>
#include <fstream>
#include <libusb.h>
#include <vector>

namespace {

// Passing 1 drops the list's reference on every device as the list is freed. An open handle keeps
// its own reference inside libusb, so the list may go as soon as open returns.
struct DeviceListFree {
    void operator()(libusb_device** list) const { libusb_free_device_list(list, 1); }
};
using DeviceListPointer = std::unique_ptr<libusb_device*, DeviceListFree>;

struct ConfigDescriptorFree {
    void operator()(libusb_config_descriptor* config) const { libusb_free_config_descriptor(config); }
};
using ConfigDescriptorPointer = std::unique_ptr<libusb_config_descriptor, ConfigDescriptorFree>;

struct DeviceHandleClose {
    void operator()(libusb_device_handle* handle) const { libusb_close(handle); }
};
using DeviceHandlePointer = std::unique_ptr<libusb_device_handle, DeviceHandleClose>;

// For example, a timeout of 0 or a negative one becomes 1 ms, and one above UINT_MAX becomes
// UINT_MAX.
unsigned int timeoutMilliseconds(std::chrono::milliseconds timeout)
{
    // libusb reads 0 as "wait for ever"; no caller of ours means that.
    return unsigned(std::clamp<std::chrono::milliseconds::rep>(timeout.count(), 1, UINT_MAX));
}

// libusb takes lengths as int, so a buffer larger than INT_MAX moves at most INT_MAX bytes per
// call; the transferred count tells the caller how many moved.
int transferLength(std::size_t size)
{
    return int(std::min<std::size_t>(size, INT_MAX));
}

ConfigDescriptorPointer configDescriptor(libusb_device* device)
{
    libusb_config_descriptor* config = nullptr;
    // An unconfigured device has no active configuration; its first one is what a driver would choose.
    if (libusb_get_active_config_descriptor(device, &config) != LIBUSB_SUCCESS
        && libusb_get_config_descriptor(device, 0, &config) != LIBUSB_SUCCESS)
        config = nullptr;
    // The pointer is null when neither descriptor can be read, and interfaces then reports no
    // interfaces for the device.
    return ConfigDescriptorPointer(config);
}

// The kernel keeps each interface's string in sysfs, readable without opening (and so without
// disturbing) the device; elsewhere, or for an interface without one, there is nothing.
std::optional<std::string> interfaceName(
    const std::optional<std::string>& kernelName, std::uint8_t configuration, std::uint8_t number)
{
    if (!kernelName)
        return std::nullopt;
    // For configuration 1 and interface 0 the path ends in the kernel name followed by
    // ":1.0/interface".
    std::ifstream file("/sys/bus/usb/devices/" + *kernelName + ":" + std::to_string(configuration) + "."
        + std::to_string(number) + "/interface");
    std::string name;
    // Only the first line of the file is taken as the name.
    if (!file || !std::getline(file, name))
        return std::nullopt;
    return name;
}

std::vector<std::uint8_t> portNumbers(libusb_device* device)
{
    // On failure libusb returns a negative count, which the max turns into an empty path instead
    // of a negative length.
    std::array<std::uint8_t, 7> ports {};
    const int count = libusb_get_port_numbers(device, ports.data(), int(ports.size()));
    return { ports.begin(), ports.begin() + std::max(count, 0) };
}

std::vector<USBBackend::InterfaceDescription> interfaces(
    libusb_device* device, const std::vector<std::uint8_t>& ports)
{
    std::vector<USBBackend::InterfaceDescription> result;
    const ConfigDescriptorPointer config = configDescriptor(device);
    if (!config)
        return result;
    std::optional<std::string> kernelName;
    // A device with no port path gets no kernel name, and so every one of its interface names is
    // empty.
    if (!ports.empty())
        kernelName = USBDeviceLocation { libusb_get_bus_number(device), ports }.kernelName();
    // Each alternate setting becomes its own description, so one interface number appears once per
    // setting.
    for (int i = 0; i < config->bNumInterfaces; ++i) {
        const libusb_interface& interface = config->interface[i];
        for (int a = 0; a < interface.num_altsetting; ++a) {
            const libusb_interface_descriptor& setting = interface.altsetting[a];
            USBBackend::InterfaceDescription description { setting.bInterfaceNumber,
                setting.bAlternateSetting, setting.bInterfaceClass, setting.bInterfaceSubClass,
                setting.bInterfaceProtocol, {},
                interfaceName(kernelName, config->bConfigurationValue, setting.bInterfaceNumber) };
            for (int e = 0; e < setting.bNumEndpoints; ++e) {
                const libusb_endpoint_descriptor& endpoint = setting.endpoint[e];
                description.endpoints.push_back(
                    { endpoint.bEndpointAddress, endpoint.bmAttributes, endpoint.wMaxPacketSize });
            }
            result.push_back(std::move(description));
        }
    }
    return result;
}

class LibUSBDeviceHandle final : public USBDeviceHandle {
public:
    // Automatic detaching is requested once, here. Where libusb refuses it, m_autoDetach stays
    // false and claimInterface detaches the driver by hand.
    LibUSBDeviceHandle(std::shared_ptr<libusb_context> context, DeviceHandlePointer handle)
        : m_context(std::move(context))
        , m_handle(std::move(handle))
        , m_autoDetach(libusb_set_auto_detach_kernel_driver(m_handle.get(), 1) == LIBUSB_SUCCESS)
    {
    }

    ~LibUSBDeviceHandle() override
    {
        // releaseInterface erases the entry from m_claimed, so the loop ends; the most recent
        // claim is released first.
        while (!m_claimed.empty())
            releaseInterface(m_claimed.back());
    }

    int claimInterface(std::uint8_t interfaceNumber) override
    {
        bool detached = false;
        // Only a return of 1 means a driver is bound. A 0 or an error skips detaching and leaves
        // any conflict for the claim itself to report.
        if (!m_autoDetach && libusb_kernel_driver_active(m_handle.get(), interfaceNumber) == 1) {
            const int status = libusb_detach_kernel_driver(m_handle.get(), interfaceNumber);
            // NOT_FOUND means no driver was bound by the time of the detach, which is the state
            // wanted. detached stays false, so nothing is reattached later.
            if (status != LIBUSB_SUCCESS && status != LIBUSB_ERROR_NOT_FOUND)
                return status;
            detached = status == LIBUSB_SUCCESS;
        }
        const int status = libusb_claim_interface(m_handle.get(), interfaceNumber);
        if (status != LIBUSB_SUCCESS) {
            // A failed claim hands the driver back at once, so the failure leaves the interface as
            // it was.
            if (detached)
                libusb_attach_kernel_driver(m_handle.get(), interfaceNumber);
            return status;
        }
        // Claiming an interface twice records it once, so a single release both releases it and
        // takes it off the list.
        if (std::find(m_claimed.begin(), m_claimed.end(), interfaceNumber) == m_claimed.end())
            m_claimed.push_back(interfaceNumber);
        if (detached)
            m_detached.push_back(interfaceNumber);
        return status;
    }

    int setAlternateSetting(std::uint8_t interfaceNumber, std::uint8_t alternateSetting) override
    {
        return libusb_set_interface_alt_setting(m_handle.get(), interfaceNumber, alternateSetting);
    }

    void releaseInterface(std::uint8_t interfaceNumber) noexcept override
    {
        // Interfaces this handle did not claim are ignored, so a caller's release and the
        // destructor's never release the same interface twice.
        const auto claimed = std::find(m_claimed.begin(), m_claimed.end(), interfaceNumber);
        if (claimed == m_claimed.end())
            return;
        m_claimed.erase(claimed);
        // With automatic detaching libusb gives the interface back to its kernel driver here.
        libusb_release_interface(m_handle.get(), interfaceNumber);
        // The driver is reattached only after the release, because libusb cannot attach a kernel
        // driver to an interface this handle still claims.
        const auto detached = std::find(m_detached.begin(), m_detached.end(), interfaceNumber);
        if (detached != m_detached.end()) {
            m_detached.erase(detached);
            libusb_attach_kernel_driver(m_handle.get(), interfaceNumber);
        }
    }

    TransferResult bulkRead(
        std::uint8_t endpoint, std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout) override
    {
        int transferred = 0;
        const int status = libusb_bulk_transfer(m_handle.get(), endpoint, buffer.data(),
            transferLength(buffer.size()), &transferred, timeoutMilliseconds(timeout));
        // The byte count is returned with every status, not only on success, because a transfer
        // that times out or fails can still have moved some bytes.
        return { status, std::size_t(std::max(transferred, 0)) };
    }

    TransferResult bulkWrite(
        std::uint8_t endpoint, std::span<const std::uint8_t> data, std::chrono::milliseconds timeout) override
    {
        // libusb takes one non-const buffer for both directions; an OUT transfer only reads it. A
        // zero-length packet still gets a valid pointer.
        unsigned char none = 0;
        unsigned char* bytes = data.empty() ? &none : const_cast<unsigned char*>(data.data());
        int transferred = 0;
        const int status = libusb_bulk_transfer(m_handle.get(), endpoint, bytes, transferLength(data.size()),
            &transferred, timeoutMilliseconds(timeout));
        return { status, std::size_t(std::max(transferred, 0)) };
    }

    int clearHalt(std::uint8_t endpoint) override { return libusb_clear_halt(m_handle.get(), endpoint); }

    TransferResult controlTransfer(std::uint8_t requestType, std::uint8_t request, std::uint16_t value,
        std::uint16_t index, std::span<std::uint8_t> data, std::chrono::milliseconds timeout) override
    {
        // The length field is 16 bits wide, so a span longer than 0xFFFF bytes is transferred only
        // up to its first 65535 bytes.
        const int result
            = libusb_control_transfer(m_handle.get(), requestType, request, value, index, data.data(),
                std::uint16_t(std::min<std::size_t>(data.size(), 0xFFFF)), timeoutMilliseconds(timeout));
        // libusb returns either a byte count or a negative error code; it is split into a status
        // and a count here to match the bulk calls.
        if (result < 0)
            return { result, 0 };
        return { LIBUSB_SUCCESS, std::size_t(result) };
    }

private:
    // Declared first so that it goes last, after the device is closed.
    std::shared_ptr<libusb_context> m_context;
    DeviceHandlePointer m_handle;
    bool m_autoDetach;
    // Each claimed interface appears once, in claim order, and the destructor walks it from the
    // back.
    std::vector<std::uint8_t> m_claimed;
    // Interfaces whose kernel driver we detached by hand (where libusb cannot do it for us).
    std::vector<std::uint8_t> m_detached;
};

} // namespace

std::shared_ptr<LibUSBBackend> LibUSBBackend::shared()
{
    // A function-local static is made once, on the first call, with initialisation the language
    // makes thread-safe, and it lives until program exit.
    static const std::shared_ptr<LibUSBBackend> backend = std::make_shared<LibUSBBackend>();
    return backend;
}

std::shared_ptr<libusb_context> LibUSBBackend::context(int& status)
{
    std::lock_guard lock(m_mutex);
    status = LIBUSB_SUCCESS;
    // A failed init leaves m_context empty, so the next call tries libusb_init again.
    if (!m_context) {
        libusb_context* context = nullptr;
        status = libusb_init(&context);
        if (status != LIBUSB_SUCCESS)
            return nullptr;
        // The deleter exits the context when the last owner lets go: the backend's copy or any
        // open handle's.
        m_context.reset(context, [](libusb_context* made) { libusb_exit(made); });
    }
    return m_context;
}

USBBackend::DeviceList LibUSBBackend::listDevices()
{
    int status = LIBUSB_SUCCESS;
    const std::shared_ptr<libusb_context> context = this->context(status);
    if (!context)
        return { status, {} };
    libusb_device** raw = nullptr;
    // Every call takes a fresh list, so devices plugged in since the last call appear and
    // unplugged ones are gone.
    const ssize_t count = libusb_get_device_list(context.get(), &raw);
    if (count < 0)
        return { int(count), {} };
    const DeviceListPointer list(raw);

    DeviceList result { LIBUSB_SUCCESS, {} };
    for (ssize_t i = 0; i < count; ++i) {
        libusb_device* device = raw[i];
        libusb_device_descriptor descriptor {};
        // A device whose descriptor cannot be read is left out instead of failing the whole
        // listing.
        if (libusb_get_device_descriptor(device, &descriptor) != LIBUSB_SUCCESS)
            continue;
        std::vector<std::uint8_t> ports = portNumbers(device);
        std::vector<USBBackend::InterfaceDescription> described = interfaces(device, ports);
        result.devices.push_back({ descriptor.idVendor, descriptor.idProduct, libusb_get_bus_number(device),
            libusb_get_device_address(device), std::move(described), std::move(ports) });
    }
    return result;
}

USBBackend::OpenResult LibUSBBackend::open(const DeviceDescription& device)
{
    int status = LIBUSB_SUCCESS;
    const std::shared_ptr<libusb_context> context = this->context(status);
    if (!context)
        return { status, nullptr };
    libusb_device** raw = nullptr;
    const ssize_t count = libusb_get_device_list(context.get(), &raw);
    if (count < 0)
        return { int(count), nullptr };
    const DeviceListPointer list(raw);

    for (ssize_t i = 0; i < count; ++i) {
        libusb_device* candidate = raw[i];
        libusb_device_descriptor descriptor {};
        // A replugged device may get the address of the one listed; the identifiers tell them apart.
        if (libusb_get_bus_number(candidate) != device.busNumber
            || libusb_get_device_address(candidate) != device.deviceAddress
            || libusb_get_device_descriptor(candidate, &descriptor) != LIBUSB_SUCCESS
            || descriptor.idVendor != device.vendorID || descriptor.idProduct != device.productID)
            continue;
        libusb_device_handle* handle = nullptr;
        // Only the first match is tried: an open failure is returned as it is, without searching
        // on.
        status = libusb_open(candidate, &handle);
        if (status != LIBUSB_SUCCESS)
            return { status, nullptr };
        // The handle gets its own reference to the context, which keeps libusb alive for as long
        // as the handle lives.
        return { LIBUSB_SUCCESS, std::make_unique<LibUSBDeviceHandle>(context, DeviceHandlePointer(handle)) };
    }
    // No device in the fresh list matched all four identifiers.
    return { LIBUSB_ERROR_NO_DEVICE, nullptr };
}
