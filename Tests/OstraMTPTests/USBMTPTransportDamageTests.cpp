#include "USBMTPTransportTestSupport.h"

#include <iterator>
#include <random>

using Bytes = std::vector<std::uint8_t>;

class USBMTPTransportDamageTests : public USBMTPTransportTest { };

// Seeded random damage to the phone's containers as they arrive in USB transfers (lengths that lie, cut
// or joined containers, transfers with and without their zero-length packet): every read gives a whole
// container whose payload is what its length announces, or an MTPTransportError. The reads drain what
// was sent without waiting for more, and every read asks the device for whole packets only.
TEST_F(USBMTPTransportDamageTests, randomlyDamagedContainersReadOrRaiseTransportError)
{
    const std::vector<Bytes> containers = {
        responseBytes(0x2001, 4, { 0x10001, 0xFFFFFFFF, 42 }),
        responseBytes(0x2001, 4),
        dataBytes(0x1004, 2, hexBytes("02 00 00 00 01 00 01 00 01 00 02 00")),
        dataBytes(0x1009, 6, patternBytes(1000)),
        dataBytes(0x1009, 6, patternBytes(500)),
        concat(MTPPacketCodec::encodeHeader({ 0xFFFFFFFF, MTPContainerType::data, 0x1009, 3 }),
            patternBytes(70)),
        containerBytes(MTPContainerType::event, 0x4002, 0, le32(9)),
    };
    std::mt19937 random(1103515245);
    const auto below
        = [&random](std::size_t bound) { return bound == 0 ? 0 : std::size_t(random() % bound); };
    const auto damage = [&](Bytes bytes) {
        switch (below(6)) {
        case 0:
            bytes[below(bytes.size())] = std::uint8_t(random());
            break;
        case 1:
            bytes.resize(below(bytes.size() + 1));
            break;
        case 2:
            // The length field.
            bytes[below(4)] = std::uint8_t(random());
            break;
        case 3: {
            static constexpr std::uint32_t lengths[]
                = { 0, 11, 12, 13, 511, 512, 513, 0x7FFFFFFF, 0xFFFFFFFE };
            const Bytes length = le32(lengths[below(std::size(lengths))]);
            std::copy(length.begin(), length.end(), bytes.begin());
            break;
        }
        case 4:
            bytes = concat(bytes, containers[below(containers.size())]);
            break;
        default:
            break;
        }
        return bytes;
    };

    for (const std::uint16_t packetSize : { std::uint16_t(64), std::uint16_t(512), std::uint16_t(1024) }) {
        m_bus = std::make_shared<FakeUSBBackend>();
        m_transports.clear();
        USBMTPTransport& transport = openPhone(packetSize);
        for (int round = 0; round < 500 && !HasFailure(); ++round) {
            std::size_t queuedBytes = 0;
            std::size_t transfers = 0;
            for (std::size_t count = 1 + below(3); count > 0; --count) {
                const Bytes bytes = damage(containers[below(containers.size())]);
                queuedBytes += bytes.size();
                ++transfers;
                m_phone->queueTransfer(in, bytes, below(4) != 0);
            }
            // Each read takes a header's worth of bytes or ends a transfer: more reads than that is a hang.
            const std::size_t readLimit = queuedBytes / 12 + 2 * transfers + 2;
            std::size_t reads = 0;
            std::uint64_t delivered = 0;
            while ((m_phone->queuedTransferCount(in) > 0 || transport.bufferedByteCount() > 0)
                && !HasFailure()) {
                ASSERT_LE(++reads, readLimit) << packetSize << "/" << round;
                try {
                    const MTPPacket packet = transport.receivePacket();
                    ASSERT_GE(packet.header.length, 12u) << packetSize << "/" << round;
                    if (packet.header.length != MTPContainerHeader::unknownLength) {
                        EXPECT_EQ(packet.payload.size() + 12, packet.header.length)
                            << packetSize << "/" << round;
                    }
                    delivered += 12 + packet.payload.size();
                } catch (const MTPTransportError&) {
                } catch (const std::exception& error) {
                    ADD_FAILURE() << packetSize << "/" << round << " raised " << error.what();
                }
            }
            EXPECT_LE(delivered, queuedBytes) << packetSize << "/" << round;
            m_bus->clearCalls();
        }
    }
}
