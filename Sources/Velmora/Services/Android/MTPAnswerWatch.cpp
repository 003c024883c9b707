/*
 * Wraps another MTP transport, forwarding every call, and keeps in m_timeOut the error of the
 * latest exchange that failed by timing out. Only the receiving calls, which bring bytes from the
 * phone, clear that record when they succeed; open and the sends can set it but never clear it.
 * close, cancelTransaction, attachment and transferChunkSize bypass the watch entirely. The mutex
 * guards m_timeOut so that timeOut() can be read while transfers run.
 */
#include "MTPAnswerWatch.h"

#include <type_traits>
#include <utility>

MTPAnswerWatch::MTPAnswerWatch(std::shared_ptr<MTPTransportProtocol> transport)
    : m_transport(std::move(transport))
{
}

std::optional<MTPTransportError> MTPAnswerWatch::timeOut() const
{
    const std::lock_guard lock(m_mutex);
    return m_timeOut;
}

template <typename Operation> auto MTPAnswerWatch::watched(bool bringsAnswer, Operation operation)
{
    try {
        // A void operation has no result to return, so a successful open or send leaves any
        // recorded time-out standing.
        if constexpr (std::is_void_v<decltype(operation())>) {
            operation();
        } else {
            auto result = operation();
            if (bringsAnswer) {
                const std::lock_guard lock(m_mutex);
                m_timeOut.reset();
            }
            return result;
        }
    } catch (const MTPTransportError& error) {
        // Only time-outs are recorded: any other error passes through without touching an earlier
        // record, and every error is rethrown unchanged to the caller.
        if (error.timedOut()) {
            const std::lock_guard lock(m_mutex);
            m_timeOut = error;
        }
        throw;
    }
}

void MTPAnswerWatch::open()
{
    watched(false, [&] { m_transport->open(); });
}

void MTPAnswerWatch::close() noexcept
{
    m_transport->close();
}

void MTPAnswerWatch::send(std::span<const std::uint8_t> data, const MTPProgressHandler& progress)
{
    watched(false, [&] { m_transport->send(data, progress); });
}

void MTPAnswerWatch::sendStream(std::uint64_t totalBytes, const MTPChunkSource& source,
    const MTPProgressHandler& progress, std::stop_token stop)
{
    watched(false, [&] { m_transport->sendStream(totalBytes, source, progress, stop); });
}

std::vector<std::uint8_t> MTPAnswerWatch::receive(std::size_t maxBytes)
{
    return watched(true, [&] { return m_transport->receive(maxBytes); });
}

MTPTransportProtocol::TransferRead MTPAnswerWatch::receiveInto(std::span<std::uint8_t> buffer)
{
    return watched(true, [&] { return m_transport->receiveInto(buffer); });
}

MTPPacket MTPAnswerWatch::receivePacket()
{
    return watched(true, [&] { return m_transport->receivePacket(); });
}

std::pair<MTPContainerHeader, std::uint64_t> MTPAnswerWatch::receiveContainer(
    const MTPHeaderCheck& check, const MTPPayloadSink& sink, std::stop_token stop)
{
    return watched(true, [&] { return m_transport->receiveContainer(check, sink, stop); });
}

bool MTPAnswerWatch::cancelTransaction(std::uint32_t transactionID) noexcept
{
    return m_transport->cancelTransaction(transactionID);
}

std::string MTPAnswerWatch::attachment() const
{
    return m_transport->attachment();
}

std::size_t MTPAnswerWatch::transferChunkSize() const
{
    return m_transport->transferChunkSize();
}
