#pragma once

#include <OstraMTP/MTPContainerType.h>
#include <OstraMTP/MTPOperationCode.h>
#include <OstraMTP/MTPPacketCodec.h>
#include <OstraMTP/MockMTPTransport.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

// The commands a phone received, by operation, across every transport that shares one tally: the cost
// of a piece of work in round trips on the USB bus, whatever the machine's speed.
class CommandTally {
public:
    struct Counts {
        std::uint64_t total = 0;
        std::uint64_t objectInfos = 0; // GetObjectInfo
        std::uint64_t handleLists = 0; // GetObjectHandles

        Counts operator-(const Counts& earlier) const
        {
            return { total - earlier.total, objectInfos - earlier.objectInfos,
                handleLists - earlier.handleLists };
        }
        Counts& operator+=(const Counts& more)
        {
            total += more.total;
            objectInfos += more.objectInfos;
            handleLists += more.handleLists;
            return *this;
        }
    };

    void add(std::uint16_t code)
    {
        ++m_total;
        if (code == rawValue(MTPOperationCode::getObjectInfo))
            ++m_objectInfos;
        else if (code == rawValue(MTPOperationCode::getObjectHandles))
            ++m_handleLists;
    }
    Counts counts() const { return { m_total, m_objectInfos, m_handleLists }; }

private:
    std::atomic<std::uint64_t> m_total { 0 };
    std::atomic<std::uint64_t> m_objectInfos { 0 };
    std::atomic<std::uint64_t> m_handleLists { 0 };
};

// An in-memory transport that counts each command container it carries into the tally.
class CommandCountingTransport : public MockMTPTransport {
public:
    explicit CommandCountingTransport(std::shared_ptr<CommandTally> tally)
        : m_tally(std::move(tally))
    {
    }

    void send(std::span<const std::uint8_t> data, const MTPProgressHandler& progress) override
    {
        const auto header = MTPPacketCodec::decodeHeader(data);
        if (header && header->type == MTPContainerType::command)
            m_tally->add(header->code);
        MockMTPTransport::send(data, progress);
    }
    using MockMTPTransport::send;

private:
    std::shared_ptr<CommandTally> m_tally;
};
