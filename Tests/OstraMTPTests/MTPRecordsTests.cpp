/*
 * These tests check the storage and object records' derived values and equality, and the packet's
 * equality. Two helpers build records with every other field fixed, so each test varies only the
 * fields under test.
 */
#include <OstraMTP/MTPObjectInfo.h>
#include <OstraMTP/MTPPacket.h>
#include <OstraMTP/MTPStorageInfo.h>
#include <gtest/gtest.h>

namespace {

// Only the storage type, capacity and free space vary. The id, description and the other fields
// stay the same, so two calls with equal arguments give equal records.
MTPStorageInfo storage(std::uint16_t type, std::uint64_t capacity, std::uint64_t free)
{
    return { 0x10001, type, 2, 0, capacity, free, 0, "Internal shared storage", "" };
}

// Builds an object record named "a.txt". Only the format, association type and the 32-bit and
// optional 64-bit sizes vary, and every other optional is left absent.
MTPObjectInfo object(MTPObjectFormat format, std::uint16_t associationType, std::uint32_t size,
    std::optional<std::uint64_t> size64 = std::nullopt)
{
    return { 7, 0x10001, format, 0, size, size64, 0, 0, 0, 0, 0, 0, 0, 0, associationType, 0, 0, "a.txt",
        std::nullopt, std::nullopt, "" };
}

} // namespace

TEST(MTPStorageInfoTests, derivedFigures)
{
    struct Row {
        std::uint64_t capacity, free, used;
        double usage;
    };
    // The expected used space is capacity minus free, floored at zero: 100/150 gives 0, not a
    // wrapped value. Usage is used divided by capacity, and a zero capacity gives 0 instead of a
    // division by zero.
    const Row rows[] = {
        { 100, 25, 75, 0.75 },
        { 0, 0, 0, 0 },
        { 100, 150, 0, 0 },
        { 100, 100, 0, 0 },
        { 64'000'000'000, 0, 64'000'000'000, 1 },
    };
    for (const Row& row : rows) {
        const MTPStorageInfo info = storage(3, row.capacity, row.free);
        // Streaming capacity/free names the row that failed, since all rows share one loop.
        EXPECT_EQ(info.usedSpaceInBytes(), row.used) << row.capacity << "/" << row.free;
        EXPECT_DOUBLE_EQ(info.usagePercentage(), row.usage) << row.capacity << "/" << row.free;
    }
}

// Of storage types 1 to 4, only type 4 reports itself removable. Capacity and free are irrelevant
// here.
TEST(MTPStorageInfoTests, onlyRemovableRAMIsRemovable)
{
    EXPECT_FALSE(storage(1, 1, 0).isRemovable());
    EXPECT_FALSE(storage(2, 1, 0).isRemovable());
    EXPECT_FALSE(storage(3, 1, 0).isRemovable());
    EXPECT_TRUE(storage(4, 1, 0).isRemovable());
}

// One string field and one numeric field are changed, each on a fresh copy of the base, so each
// change alone must break equality.
TEST(MTPStorageInfoTests, equalityComparesEveryField)
{
    const MTPStorageInfo base = storage(3, 100, 50);
    EXPECT_EQ(base, storage(3, 100, 50));
    MTPStorageInfo other = base;
    other.volumeIdentifier = "x";
    EXPECT_NE(base, other);
    other = base;
    other.id = 0x20001;
    EXPECT_NE(base, other);
}

// The association type is ignored. A folder format with association type 0 or 1 is a directory,
// and association type 1 with an undefined format is not.
TEST(MTPObjectInfoTests, folderIsDecidedByTheFormatAlone)
{
    EXPECT_TRUE(object(MTPObjectFormat::associationFolder, 0, 0).isDirectory());
    EXPECT_TRUE(object(MTPObjectFormat::associationFolder, 1, 0).isDirectory());
    EXPECT_FALSE(object(MTPObjectFormat::undefined, 1, 0).isDirectory());
}

// A present 64-bit size wins even when the 32-bit field holds its maximum. When the 64-bit size is
// absent, that maximum, 4'294'967'295, is returned as it stands.
TEST(MTPObjectInfoTests, effectiveSizePrefersTheFullSize)
{
    EXPECT_EQ(
        object(MTPObjectFormat::undefined, 0, 0xFFFFFFFF, 5'000'000'000).effectiveSize(), 5'000'000'000u);
    EXPECT_EQ(object(MTPObjectFormat::undefined, 0, 0xFFFFFFFF).effectiveSize(), 4'294'967'295u);
    EXPECT_EQ(object(MTPObjectFormat::undefined, 0, 10).effectiveSize(), 10u);
}

// Going from absent to present counts as a difference, even when the new value is a default time
// point or equals the 32-bit size of 10.
TEST(MTPObjectInfoTests, equalityComparesEveryFieldIncludingAbsentOptionals)
{
    const MTPObjectInfo base = object(MTPObjectFormat::png, 0, 10);
    EXPECT_EQ(base, object(MTPObjectFormat::png, 0, 10));
    MTPObjectInfo other = base;
    other.dateModified = std::chrono::system_clock::time_point {};
    EXPECT_NE(base, other);
    other = base;
    other.true64BitSize = 10;
    EXPECT_NE(base, other);
}

TEST(MTPPacketTests, equalityComparesHeaderAndPayload)
{
    // The header's length of 16 is the 12-byte header plus the 4-byte payload. The copies below
    // change only the transaction id, then only the payload length.
    const MTPPacket packet { { 16, MTPContainerType::data, 0x1009, 3 }, { 1, 2, 3, 4 } };
    EXPECT_EQ(packet, (MTPPacket { { 16, MTPContainerType::data, 0x1009, 3 }, { 1, 2, 3, 4 } }));
    EXPECT_NE(packet, (MTPPacket { { 16, MTPContainerType::data, 0x1009, 4 }, { 1, 2, 3, 4 } }));
    EXPECT_NE(packet, (MTPPacket { { 16, MTPContainerType::data, 0x1009, 3 }, { 1, 2, 3 } }));
    EXPECT_EQ(MTPContainerHeader::size, 12u);
}
