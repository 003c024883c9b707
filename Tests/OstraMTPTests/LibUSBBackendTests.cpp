#include <OstraMTP/LibUSBBackend.h>
#include <OstraMTP/MTPTransportError.h>
#include <OstraMTP/USBMTPTransport.h>
#include <gtest/gtest.h>
#include <libusb.h>

// The real backend is only ever asked to list the bus or to look for a device that no bus has: no test
// opens a real device.

namespace {

// No maker has these identifiers; with them open() can only fail.
constexpr std::uint32_t absentVendor = 0xFFFF;
constexpr std::uint32_t absentProduct = 0xFFFE;

} // namespace

TEST(LibUSBBackendTests, listingTheBusOpensNothing)
{
    LibUSBBackend backend;
    const USBBackend::DeviceList list = backend.listDevices();
    // Without a USB bus (a container) libusb may list nothing or fail; either is a clean answer.
    if (list.status != LIBUSB_SUCCESS) {
        EXPECT_TRUE(list.devices.empty());
        EXPECT_LT(list.status, 0);
        return;
    }
    for (const USBBackend::DeviceDescription& device : list.devices) {
        EXPECT_GT(device.busNumber, 0) << "bus numbers start at 1";
        for (const USBBackend::InterfaceDescription& interface : device.interfaces)
            EXPECT_LE(interface.endpoints.size(), 30u);
    }
}

TEST(LibUSBBackendTests, openingADeviceThatIsNotThereFails)
{
    LibUSBBackend backend;
    const USBBackend::OpenResult opened
        = backend.open({ std::uint16_t(absentVendor), std::uint16_t(absentProduct), 255, 255, {} });
    EXPECT_NE(opened.status, LIBUSB_SUCCESS);
    EXPECT_EQ(opened.handle, nullptr);
}

TEST(LibUSBBackendTests, transportFindsNoMatchingDevice)
{
    USBMTPTransport transport(absentVendor, absentProduct);
    try {
        transport.open();
        FAIL() << "opened a device";
    } catch (const MTPTransportError& error) {
        EXPECT_EQ(error.kind(), MTPTransportError::Kind::notConnected);
        EXPECT_STREQ(error.what(), "MTP USB Transport is not connected.");
    }
    EXPECT_FALSE(transport.isOpen());
    // Closing a transport that never opened touches nothing.
    transport.close();
}

TEST(LibUSBBackendTests, sharedBackendIsOne)
{
    EXPECT_EQ(LibUSBBackend::shared(), LibUSBBackend::shared());
}
