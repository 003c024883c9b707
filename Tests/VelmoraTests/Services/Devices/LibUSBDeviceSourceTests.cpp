/*
 * Tests the static helpers of LibUSBDeviceSource without any hardware attached. kernelName builds
 * a sysfs-style name from a bus number and a port path. readSysfsStrings fills a USBDeviceRecord's
 * manufacturer, product and serial from attribute files in a directory made under a temporary
 * root. A last test lists whatever is attached and checks only that each record is well formed.
 */
#include "Services/Devices/LibUSBDeviceSource.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <array>
#include <gtest/gtest.h>

namespace {

TEST(LibUSBDeviceSource, KernelNames)
{
    // Port path 1, 4, 2. With bus 3, a one-element span of it gives "3-1". With bus 2, the whole
    // array gives "2-1.4.2", with dots between ports. An empty path gives "usb" plus the bus
    // number.
    const std::array<uint8_t, 3> ports { 1, 4, 2 };
    EXPECT_EQ(LibUSBDeviceSource::kernelName(1, {}), "usb1");
    EXPECT_EQ(LibUSBDeviceSource::kernelName(3, std::span(ports.data(), 1)), "3-1");
    EXPECT_EQ(LibUSBDeviceSource::kernelName(2, ports), "2-1.4.2");
}

// Reports success only when the file opened and every byte was written, so a failed fixture stops
// the test at its ASSERT.
bool writeAttribute(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

TEST(LibUSBDeviceSource, StringsFromSysfs)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString phone = root.filePath("1-2");
    ASSERT_TRUE(QDir().mkpath(phone));
    ASSERT_TRUE(writeAttribute(phone + "/manufacturer", "Google\n"));
    // The expected product is built with QString::fromUtf8 from the same bytes, so the attribute
    // must be decoded as UTF-8, with its trailing newline dropped.
    ASSERT_TRUE(writeAttribute(phone + "/product", "Pixel 7 \xc3\xa9\n"));
    ASSERT_TRUE(writeAttribute(phone + "/serial", "28161FDH2000CV\n"));
    const QString bare = root.filePath("1-3");
    ASSERT_TRUE(QDir().mkpath(bare));
    // A product file holding only a newline must give an empty string, not an absent one.
    ASSERT_TRUE(writeAttribute(bare + "/product", "\n"));

    USBDeviceRecord record;
    ASSERT_TRUE(LibUSBDeviceSource::readSysfsStrings(phone, record));
    EXPECT_EQ(record.manufacturer, "Google");
    EXPECT_EQ(record.product, QString::fromUtf8("Pixel 7 \xc3\xa9"));
    EXPECT_EQ(record.serialNumber, "28161FDH2000CV");

    // Missing attributes are strings the device does not have; an empty one is an empty string.
    USBDeviceRecord bareRecord;
    ASSERT_TRUE(LibUSBDeviceSource::readSysfsStrings(bare, bareRecord));
    EXPECT_EQ(bareRecord.manufacturer, std::nullopt);
    EXPECT_EQ(bareRecord.product, QString(""));
    EXPECT_EQ(bareRecord.serialNumber, std::nullopt);

    USBDeviceRecord missing;
    // A directory that does not exist makes the read fail and must leave the record equal to a
    // default-constructed one.
    EXPECT_FALSE(LibUSBDeviceSource::readSysfsStrings(root.filePath("9-9"), missing));
    EXPECT_EQ(missing, USBDeviceRecord());
}

TEST(LibUSBDeviceSource, ReadsTheMachinesBusWithoutFailing)
{
    // Whatever this machine has attached (often nothing at all): every record is well formed.
    LibUSBDeviceSource source;
    // Two rounds over the same source check that listing again still yields well-formed records.
    for (int round = 0; round < 2; ++round) {
        for (const USBDeviceRecord& record : source.attachedDevices()) {
            ASSERT_TRUE(record.entryName.has_value());
            EXPECT_FALSE(record.entryName->isEmpty());
            // Vendor and product ids must fit in 16 bits.
            EXPECT_LE(record.vendorId, 0xFFFFu);
            EXPECT_LE(record.productId, 0xFFFFu);
        }
    }
}

} // namespace
