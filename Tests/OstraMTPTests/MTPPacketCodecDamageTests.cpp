#include "MTPTestBytes.h"

#include <OstraMTP/MTPPacketCodec.h>
#include <OstraMTP/MTPTransportError.h>
#include <OstraMTP/MockMTPTransport.h>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <random>
#include <string>

// What a phone may send that no phone should: datasets and containers cut short, lengths that lie, bad
// UTF-16, and seeded random damage to valid ones. Every decoder must answer (a value or none) or raise
// MTPTransportError; never crash, hang, read past the bytes it was given or raise anything else.

using Bytes = std::vector<std::uint8_t>;

namespace {

const std::string replacement = "\xEF\xBF\xBD"; // U+FFFD
const std::string emoji = "\xF0\x9F\x98\x80"; // U+1F600

// UTF-16LE units as an MTP string with its count and terminator, whatever the units are.
Bytes rawString(const std::vector<std::uint16_t>& units)
{
    Bytes bytes { std::uint8_t(units.size() + 1) };
    for (std::uint16_t unit : units) {
        bytes.push_back(std::uint8_t(unit));
        bytes.push_back(std::uint8_t(unit >> 8));
    }
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

MTPObjectInfo objectRecord(const std::string& name, const std::string& keywords = {})
{
    return { 0, 0x10001, MTPObjectFormat::exifJpeg, 0, 123456, std::nullopt, 0x3801, 2000, 160, 120, 4000,
        3000, 24, 42, 0, 0, 9, name, std::nullopt, std::nullopt, keywords };
}

// The fixed 52 bytes of an object's dataset followed by the given string fields, as a phone writes them.
Bytes objectDataset(const std::vector<Bytes>& strings)
{
    Bytes dataset = MTPPacketCodec::encodeObjectInfo(objectRecord(""));
    dataset.resize(52);
    for (const Bytes& string : strings)
        dataset = concat(dataset, string);
    return dataset;
}

Bytes storageDataset(const Bytes& description, const Bytes& volume)
{
    return concat(concat(hexBytes("03 00 02 00 00 00"
                                  "00 00 00 00 10 00 00 00"
                                  "00 00 00 00 04 00 00 00"
                                  "FF FF FF FF"),
                      description),
        volume);
}

Bytes handleList(std::uint32_t count)
{
    Bytes list = le32(count);
    for (std::uint32_t i = 0; i < count; ++i)
        list = concat(list, le32(0x100 + i * 7));
    return list;
}

std::uint32_t readLE32(const Bytes& bytes, std::size_t offset)
{
    return std::uint32_t(bytes[offset]) | std::uint32_t(bytes[offset + 1]) << 8
        | std::uint32_t(bytes[offset + 2]) << 16 | std::uint32_t(bytes[offset + 3]) << 24;
}

} // namespace

// Unpaired surrogates in a phone's strings read as U+FFFD, one per unit, wherever they stand; the rest of
// the string and of the dataset is kept, and the result can be sent back to the phone.
TEST(MTPPacketCodecDamageTests, badUTF16InDatasetStringsReadsAsReplacementCharacters)
{
    struct Row {
        const char* name;
        std::vector<std::uint16_t> units;
        std::string expected;
    };
    const Row rows[] = {
        { "lone high surrogate at the end", { 'a', 0xD83D }, "a" + replacement },
        { "lone low surrogate first", { 0xDE00, 'b' }, replacement + "b" },
        { "pair reversed", { 0xDE00, 0xD83D }, replacement + replacement },
        { "high surrogate before a letter", { 0xD83D, 'c', '.', 'j', 'p', 'g' }, replacement + "c.jpg" },
        { "good pair between bad units", { 0xDC00, 0xD83D, 0xDE00, 0xD800 },
            replacement + emoji + replacement },
        { "254 lone surrogates", std::vector<std::uint16_t>(254, 0xDBFF),
            [] {
                std::string text;
                for (int i = 0; i < 254; ++i)
                    text += replacement;
                return text;
            }() },
    };
    for (const Row& row : rows) {
        const Bytes dataset
            = objectDataset({ rawString(row.units), hexBytes("00"), hexBytes("00"), rawString(row.units) });
        const auto info = MTPPacketCodec::decodeObjectInfo(dataset, 8);
        ASSERT_TRUE(info) << row.name;
        EXPECT_EQ(info->filename, row.expected) << row.name;
        EXPECT_EQ(info->keywords, row.expected) << row.name;
        EXPECT_EQ(info->imagePixWidth, 4000u) << row.name;
        // Each bad unit stays one unit, so what fitted before still fits.
        const auto again = MTPPacketCodec::decodeObjectInfo(MTPPacketCodec::encodeObjectInfo(*info), 8);
        EXPECT_EQ(again, info) << row.name;

        const auto storage = MTPPacketCodec::decodeStorageInfo(
            storageDataset(rawString(row.units), rawString(row.units)), 0x10001);
        ASSERT_TRUE(storage) << row.name;
        EXPECT_EQ(storage->storageDescription, row.expected) << row.name;
        EXPECT_EQ(storage->volumeIdentifier, row.expected) << row.name;
    }
}

// A dataset cut anywhere: under its fixed part there is no record; past it every string is either whole
// or empty (never part of a name), and numbers are never read from missing bytes.
TEST(MTPPacketCodecDamageTests, datasetsCutAtEveryLength)
{
    const Bytes objectFull = objectDataset(
        { MTPPacketCodec::encodeString("IMG_0001.jpg"), MTPPacketCodec::encodeString("20240131T235959"),
            MTPPacketCodec::encodeString("20240201T080000"), MTPPacketCodec::encodeString("kw") });
    const auto whole = MTPPacketCodec::decodeObjectInfo(objectFull, 1);
    ASSERT_TRUE(whole);
    for (std::size_t length = 0; length <= objectFull.size(); ++length) {
        const Bytes cut(objectFull.begin(), objectFull.begin() + std::ptrdiff_t(length));
        const auto info = MTPPacketCodec::decodeObjectInfo(cut, 1);
        ASSERT_EQ(info.has_value(), length >= 52) << length;
        if (!info)
            continue;
        EXPECT_EQ(info->imageBitDepth, 24u) << length;
        EXPECT_TRUE(info->filename == "IMG_0001.jpg" || info->filename.empty()) << length;
        EXPECT_TRUE(info->keywords == "kw" || info->keywords.empty()) << length;
        EXPECT_TRUE(info->dateCreated == whole->dateCreated || !info->dateCreated) << length;
        EXPECT_TRUE(info->dateModified == whole->dateModified || !info->dateModified) << length;
    }
    EXPECT_EQ(MTPPacketCodec::decodeObjectInfo(objectFull, 1), whole);

    const Bytes storageFull
        = storageDataset(MTPPacketCodec::encodeString("SD card"), MTPPacketCodec::encodeString("3061-6232"));
    for (std::size_t length = 0; length <= storageFull.size(); ++length) {
        const Bytes cut(storageFull.begin(), storageFull.begin() + std::ptrdiff_t(length));
        const auto info = MTPPacketCodec::decodeStorageInfo(cut, 7);
        ASSERT_EQ(info.has_value(), length >= 26) << length;
        if (!info)
            continue;
        EXPECT_EQ(info->freeSpaceInObjects, 0xFFFFFFFFu) << length;
        EXPECT_TRUE(info->storageDescription == "SD card" || info->storageDescription == "Internal Storage")
            << length;
        EXPECT_TRUE(info->volumeIdentifier == "3061-6232" || info->volumeIdentifier.empty()) << length;
    }

    // A list is whole or nothing.
    const Bytes listFull = handleList(5);
    for (std::size_t length = 0; length <= listFull.size(); ++length) {
        const Bytes cut(listFull.begin(), listFull.begin() + std::ptrdiff_t(length));
        const auto handles = MTPPacketCodec::decodeObjectHandles(cut);
        EXPECT_EQ(handles.size(), length == listFull.size() ? 5u : 0u) << length;
    }
}

// Lying counts: a string count or list count that the bytes cannot back, up to the largest a field holds.
TEST(MTPPacketCodecDamageTests, countsLargerThanTheBytes)
{
    struct Row {
        const char* name;
        Bytes bytes;
    };
    const Row rows[] = {
        { "string count 255 over 3 units", hexBytes("FF 41 00 42 00 00 00") },
        { "string count 2 over 3 bytes", hexBytes("02 41 00 00") },
        { "string count alone", hexBytes("01") },
    };
    for (const Row& row : rows)
        EXPECT_EQ(MTPPacketCodec::decodeString(row.bytes, 0), std::nullopt) << row.name;

    for (std::uint32_t count : { 1u, 2u, 0x3FFFFFFFu, 0x40000000u, 0x40000001u, 0x7FFFFFFFu, 0xFFFFFFFFu }) {
        const Bytes list = concat(le32(count), Bytes(4, 0xAB));
        EXPECT_EQ(MTPPacketCodec::decodeStorageIDs(list).size(), count == 1 ? 1u : 0u) << count;
        EXPECT_EQ(MTPPacketCodec::decodeObjectHandles(list).size(), count == 1 ? 1u : 0u) << count;
    }
}

namespace {

// Seeded damage to a valid buffer: a few edits of the kinds a bad cable, a bad phone or a hostile device
// would make.
class Damage {
public:
    explicit Damage(std::uint32_t seed)
        : m_random(seed)
    {
    }

    std::size_t below(std::size_t bound) { return bound == 0 ? 0 : std::size_t(m_random() % bound); }

    Bytes apply(Bytes bytes)
    {
        const std::size_t edits = 1 + below(4);
        for (std::size_t edit = 0; edit < edits; ++edit) {
            switch (below(9)) {
            case 0:
                if (!bytes.empty())
                    bytes[below(bytes.size())] = std::uint8_t(m_random());
                break;
            case 1: {
                static constexpr std::uint8_t special[]
                    = { 0x00, 0x01, 0x7F, 0x80, 0xD8, 0xDB, 0xDC, 0xDF, 0xFE, 0xFF };
                if (!bytes.empty())
                    bytes[below(bytes.size())] = special[below(std::size(special))];
                break;
            }
            case 2:
                bytes.resize(below(bytes.size() + 1));
                break;
            case 3:
                for (std::size_t extra = below(40); extra > 0; --extra)
                    bytes.push_back(std::uint8_t(m_random()));
                break;
            case 4:
                bytes.insert(
                    bytes.begin() + std::ptrdiff_t(below(bytes.size() + 1)), std::uint8_t(m_random()));
                break;
            case 5:
                if (!bytes.empty())
                    bytes.erase(bytes.begin() + std::ptrdiff_t(below(bytes.size())));
                break;
            case 6: {
                // A surrogate where a unit of a string may stand.
                if (bytes.size() < 2)
                    break;
                const std::size_t at = below(bytes.size() - 1);
                const std::uint16_t unit = std::uint16_t(0xD800 + below(0x800));
                bytes[at] = std::uint8_t(unit), bytes[at + 1] = std::uint8_t(unit >> 8);
                break;
            }
            case 7: {
                // A 32-bit field (a length, a count) at an extreme.
                if (bytes.size() < 4)
                    break;
                static constexpr std::uint32_t extremes[]
                    = { 0, 1, 11, 12, 13, 0x7FFFFFFF, 0xFFFFFFF3, 0xFFFFFFFE, 0xFFFFFFFF };
                const Bytes value = le32(extremes[below(std::size(extremes))]);
                std::copy(
                    value.begin(), value.end(), bytes.begin() + std::ptrdiff_t(below(bytes.size() - 3)));
                break;
            }
            default: {
                // A string count byte set to something else.
                if (!bytes.empty())
                    bytes[below(bytes.size())] = std::uint8_t(below(256));
                break;
            }
            }
        }
        // Exactly as many bytes as the buffer holds, so that a sanitizer sees any read past them.
        bytes.shrink_to_fit();
        return bytes;
    }

    std::mt19937& random() { return m_random; }

private:
    std::mt19937 m_random;
};

// Runs `decode`, which may answer or raise MTPTransportError; anything else fails the test.
void decodesOrRaisesTransportError(const char* what, std::size_t round, const std::function<void()>& decode)
{
    try {
        decode();
    } catch (const MTPTransportError&) {
    } catch (const std::exception& error) {
        ADD_FAILURE() << what << " in round " << round << " raised " << error.what();
    }
}

// Every decoder on the same damaged bytes, with what each answer must satisfy.
void decodeEverything(const Bytes& bytes, std::size_t round, Damage& damage)
{
    decodesOrRaisesTransportError("header", round, [&] {
        const auto header = MTPPacketCodec::decodeHeader(bytes);
        ASSERT_EQ(header.has_value(), bytes.size() >= 12) << round;
        if (header) {
            EXPECT_EQ(header->length, readLE32(bytes, 0)) << round;
            EXPECT_EQ(header->transactionID, readLE32(bytes, 8)) << round;
        }
    });
    decodesOrRaisesTransportError("lists", round, [&] {
        for (const auto& list :
            { MTPPacketCodec::decodeStorageIDs(bytes), MTPPacketCodec::decodeObjectHandles(bytes) }) {
            if (list.empty())
                continue;
            ASSERT_EQ(list.size(), readLE32(bytes, 0)) << round;
            ASSERT_LE(4 + 4 * list.size(), bytes.size()) << round;
            EXPECT_EQ(list.back(), readLE32(bytes, 4 * list.size())) << round;
        }
    });
    decodesOrRaisesTransportError("strings", round, [&] {
        const std::ptrdiff_t size = std::ptrdiff_t(bytes.size());
        for (const std::ptrdiff_t offset : { std::ptrdiff_t(0), std::ptrdiff_t(1), std::ptrdiff_t(52),
                 std::ptrdiff_t(damage.below(bytes.size() + 1)), size - 1, size, size + 3 }) {
            const auto decoded = MTPPacketCodec::decodeString(bytes, offset);
            if (!decoded)
                continue;
            ASSERT_GE(offset, 0) << round;
            ASSERT_LE(std::size_t(offset) + decoded->bytesRead, bytes.size()) << round;
            // Whatever was read is valid text that fits an MTP string, so it can be sent back unchanged.
            const Bytes again = MTPPacketCodec::encodeString(decoded->string);
            EXPECT_EQ(MTPPacketCodec::decodeString(again, 0)->string, decoded->string) << round;
            MTPPacketCodec::parseMTPDate(decoded->string);
        }
    });
    decodesOrRaisesTransportError("StorageInfo", round, [&] {
        const auto info = MTPPacketCodec::decodeStorageInfo(bytes, 0x10001);
        ASSERT_EQ(info.has_value(), bytes.size() >= 26) << round;
        if (!info)
            return;
        EXPECT_FALSE(info->storageDescription.empty()) << round;
        MTPPacketCodec::encodeString(info->storageDescription);
        MTPPacketCodec::encodeString(info->volumeIdentifier);
    });
    decodesOrRaisesTransportError("ObjectInfo", round, [&] {
        const auto info = MTPPacketCodec::decodeObjectInfo(bytes, 77);
        ASSERT_EQ(info.has_value(), bytes.size() >= 52) << round;
        if (!info)
            return;
        // The record travels back whole, but for the dates, which the host never sends.
        MTPObjectInfo expected = *info;
        expected.dateCreated = expected.dateModified = std::nullopt;
        EXPECT_EQ(MTPPacketCodec::decodeObjectInfo(MTPPacketCodec::encodeObjectInfo(*info), 77), expected)
            << round;
    });
}

std::vector<Bytes> validInputs()
{
    return {
        objectDataset(
            { MTPPacketCodec::encodeString("IMG_0001.jpg"), MTPPacketCodec::encodeString("20240131T235959"),
                MTPPacketCodec::encodeString("20240201T080000.5"), MTPPacketCodec::encodeString("") }),
        objectDataset({ MTPPacketCodec::encodeString("Kamera " + emoji), MTPPacketCodec::encodeString(""),
            MTPPacketCodec::encodeString("2024-01-31T23:59:59+01:00"), MTPPacketCodec::encodeString("kw") }),
        objectDataset({ rawString({ 'x', 0xD83D, 'y' }), MTPPacketCodec::encodeString("2024-01-31 23:59:59"),
            rawString({ 0xDE00 }), rawString({ 0xD83D, 0xDE00 }) }),
        objectDataset({ MTPPacketCodec::encodeString(std::string(254, 'n')) }),
        MTPPacketCodec::encodeObjectInfo(objectRecord("a.txt")),
        storageDataset(
            MTPPacketCodec::encodeString("Internal shared storage"), MTPPacketCodec::encodeString("")),
        storageDataset(rawString({ 'S', 0xDBFF }), MTPPacketCodec::encodeString("3061-6232")),
        handleList(0),
        handleList(1),
        handleList(40),
        MTPPacketCodec::encodeString("DCIM"),
        rawString({ 0xD800, 0xDC00, 0xDFFF, 0xD7FF }),
        MTPPacketCodec::buildCommandPacket(MTPOperationCode::getObjectHandles, 3, { 0x10001, 0, 0xFFFFFFFF }),
        responseBytes(0x2001, 4, { 0x10001, 0xFFFFFFFF, 42 }),
        dataBytes(0x1008, 5, MTPPacketCodec::encodeObjectInfo(objectRecord("photo.jpg", "holiday"))),
        dataBytes(0x1004, 2, handleList(2)),
    };
}

} // namespace

TEST(MTPPacketCodecDamageTests, randomlyDamagedInputDecodesOrRaisesTransportError)
{
    const std::vector<Bytes> inputs = validInputs();
    // The valid inputs themselves first, so that a failure there is not taken for one of the damage.
    Damage damage(20240131);
    for (std::size_t i = 0; i < inputs.size(); ++i)
        decodeEverything(Bytes(inputs[i]), i, damage);
    for (std::size_t round = 0; round < 6000; ++round) {
        decodeEverything(damage.apply(inputs[round % inputs.size()]), round, damage);
        if (HasFailure())
            break;
    }
}

// The same damage to whole containers read through the in-memory transport: each read gives a container
// whose payload is exactly what its length announces, or an MTPTransportError, and the reads come to an
// end (a time-out once nothing is queued) rather than waiting or looping.
TEST(MTPPacketCodecDamageTests, damagedContainersJoinedOrSplitAcrossTransfersReadOrRaiseTransportError)
{
    const std::vector<Bytes> containers = {
        responseBytes(0x2001, 4, { 0x10001, 0xFFFFFFFF, 42 }),
        responseBytes(0x2001, 4),
        dataBytes(0x1008, 5, MTPPacketCodec::encodeObjectInfo(objectRecord("photo.jpg", "holiday"))),
        dataBytes(0x1009, 6, Bytes(300, 0x5A)),
        dataBytes(0x1009, 6, Bytes {}),
        containerBytes(MTPContainerType::event, 0x4002, 0, le32(9)),
    };
    Damage damage(4711);
    MockMTPTransport transport;
    transport.open();
    for (std::size_t round = 0; round < 3000 && !HasFailure(); ++round) {
        transport.close();
        transport.open();
        std::size_t queuedBytes = 0;
        std::size_t queuedItems = 0;
        const std::size_t containerCount = 1 + damage.below(3);
        for (std::size_t item = 0; item < containerCount; ++item) {
            Bytes bytes = containers[damage.below(containers.size())];
            // Some rounds damage nothing, some join two containers into one transfer, some split one.
            if (damage.below(4) != 0)
                bytes = damage.apply(bytes);
            if (damage.below(5) == 0)
                bytes = concat(bytes, containers[damage.below(containers.size())]);
            queuedBytes += bytes.size();
            if (damage.below(5) == 0 && bytes.size() > 1) {
                const std::size_t split = 1 + damage.below(bytes.size() - 1);
                transport.enqueueIncomingRaw(Bytes(bytes.begin(), bytes.begin() + std::ptrdiff_t(split)));
                transport.enqueueIncomingRaw(Bytes(bytes.begin() + std::ptrdiff_t(split), bytes.end()));
                queuedItems += 2;
            } else {
                transport.enqueueIncomingRaw(std::move(bytes));
                queuedItems += 1;
            }
        }
        bool ended = false;
        // Each read takes a whole header's bytes or ends a queued item, or it fails with a time-out once
        // nothing is left: needing more reads than that would be a hang.
        const std::size_t readLimit = queuedBytes / 12 + queuedItems + 1;
        for (std::size_t read = 0; read <= readLimit && !ended; ++read) {
            try {
                const MTPPacket packet = transport.receivePacket();
                ASSERT_GE(packet.header.length, 12u) << round;
                if (packet.header.length != MTPContainerHeader::unknownLength) {
                    EXPECT_EQ(packet.payload.size(), packet.header.length - 12u) << round;
                }
                EXPECT_LE(packet.payload.size() + 12, queuedBytes) << round;
            } catch (const MTPTransportError& error) {
                ended = error.kind() == MTPTransportError::Kind::timeout;
            } catch (const std::exception& error) {
                ADD_FAILURE() << "round " << round << " raised " << error.what();
                ended = true;
            }
        }
        EXPECT_TRUE(ended) << "round " << round << " kept reading";
    }
}
