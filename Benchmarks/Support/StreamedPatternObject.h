#pragma once

#include <OstraMTP/MTPContainerHeader.h>
#include <OstraMTP/MTPOperationCode.h>
#include <OstraMTP/MTPPacketCodec.h>
#include <OstraMTP/MTPTransportProtocol.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

// The data container of one large object as a phone sends it, made up chunk by chunk as the client reads
// it, so that neither the simulated phone nor the transport ever holds the object: a benchmark's peak
// memory is then the client's own. The object's bytes repeat a fixed 1 MiB pattern, so serving them costs
// one copy per byte, as a queued buffer would.
class StreamedPatternObject {
public:
    static const std::vector<std::uint8_t>& patternBlock()
    {
        static const std::vector<std::uint8_t> block = [] {
            std::vector<std::uint8_t> bytes(1024 * 1024);
            for (std::size_t i = 0; i < bytes.size(); ++i)
                bytes[i] = std::uint8_t(i * 31 % 251);
            return bytes;
        }();
        return block;
    }

    // Starts the container of a GetObject answer with objectSize bytes of the pattern.
    void start(std::uint32_t transactionID, std::uint64_t objectSize)
    {
        m_header = MTPPacketCodec::buildDataHeader(MTPOperationCode::getObject, transactionID, objectSize);
        m_containerSize = MTPContainerHeader::size + objectSize;
        m_served = 0;
    }

    bool isServing() const { return m_served < m_containerSize; }

    // The next bytes of the container, at most buffer's size; the read ends the transfer with its last byte.
    MTPTransportProtocol::TransferRead serve(std::span<std::uint8_t> buffer)
    {
        const std::vector<std::uint8_t>& block = patternBlock();
        std::size_t count = 0;
        while (count < buffer.size() && m_served < m_containerSize) {
            std::size_t n = 0;
            if (m_served < MTPContainerHeader::size) {
                n = std::min<std::size_t>(MTPContainerHeader::size - m_served, buffer.size() - count);
                std::memcpy(buffer.data() + count, m_header.data() + m_served, n);
            } else {
                const std::size_t at = std::size_t((m_served - MTPContainerHeader::size) % block.size());
                n = std::size_t(std::min<std::uint64_t>(
                    { buffer.size() - count, block.size() - at, m_containerSize - m_served }));
                std::memcpy(buffer.data() + count, block.data() + at, n);
            }
            count += n;
            m_served += n;
        }
        return { count, m_served == m_containerSize };
    }

private:
    std::vector<std::uint8_t> m_header;
    std::uint64_t m_containerSize = 0;
    std::uint64_t m_served = 0;
};
