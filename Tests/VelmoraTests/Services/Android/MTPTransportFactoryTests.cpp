#include "Services/Android/MTPTransportFactory.h"

#include <OstraMTP/USBMTPTransport.h>
#include <gtest/gtest.h>

// The transports are only made here, never opened: no device is touched.
TEST(MTPTransportFactory, ThePhoneIsReachedAtItsUSBLocationWhenTheRecordHasOne)
{
    DeviceInfo device;
    device.udid = QStringLiteral("R58M123ABC");
    device.platform = DevicePlatform::android;
    device.vendorId = 0x04E8;
    device.productId = 0x6860;
    device.usbLocation = QStringLiteral("3-1.4");
    const MTPTransportFactory factory = usbMTPTransportFactory();

    const auto located = std::dynamic_pointer_cast<USBMTPTransport>(factory(device));
    ASSERT_TRUE(located);
    EXPECT_EQ(located->location(), (USBDeviceLocation { 3, { 1, 4 } }));
    EXPECT_EQ(located->vendorID(), 0x04E8u);
    EXPECT_EQ(located->productID(), 0x6860u);

    // Without a location, or with one that is no socket's name, the model names the phone.
    for (const std::optional<QString>& location :
        { std::optional<QString>(), std::optional<QString>("usb1") }) {
        device.usbLocation = location;
        const auto byModel = std::dynamic_pointer_cast<USBMTPTransport>(factory(device));
        ASSERT_TRUE(byModel);
        EXPECT_EQ(byModel->location(), std::nullopt);
        EXPECT_EQ(byModel->productID(), 0x6860u);
    }
}
