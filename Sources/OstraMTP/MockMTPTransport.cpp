/*
 * Serves queued byte items as incoming transfers and records sent containers in order, all under
 * one recursive mutex so that a send or cancel observer can queue replies from inside the call.
 * Sends and receives throw notConnected until open(), and close() empties both queues. receiveInto
 * consumes a queued item piece by piece and reports the end of its transfer when the item's last
 * byte is taken, while receive cuts items at maxBytes without reporting transfer ends. Streamed
 * sends build one container in chunks of m_chunkSize and record it once whole.
 */
#include "MockMTPTransport.h"

#include "MTPOperationCancelled.h"
#include "MTPPacketCodec.h"
#include "MTPTransportError.h"

#include <algorithm>

void MockMTPTransport::open()
{
    std::lock_guard lock(m_mutex);
    m_isOpen = true;
}

void MockMTPTransport::close() noexcept
{
    std::lock_guard lock(m_mutex);
    m_isOpen = false;
    m_outgoingPackets.clear();
    m_incomingPackets.clear();
}

void MockMTPTransport::requireOpen() const
{
    if (!m_isOpen) throw MTPTransportError::notConnected();
}

void MockMTPTransport::record(std::vector<std::uint8_t> container)
{
    m_outgoingPackets.push_back(container);
    // The observer gets its own copy: it may pop the recorded one.
    if (m_sendObserver) m_sendObserver(container);
}

void MockMTPTransport::send(std::span<const std::uint8_t> data, const MTPProgressHandler& progress)
{
    std::lock_guard lock(m_mutex);
    requireOpen();
    std::vector<std::uint8_t> container(data.begin(), data.end());
    // Progress is reported once, as done equal to total, before the container is recorded and the
    // observer may answer it.
    if (progress) progress(std::int64_t(data.size()), std::int64_t(data.size()));
    record(std::move(container));
}

void MockMTPTransport::sendStream(std::uint64_t totalBytes, const MTPChunkSource& source,
    const MTPProgressHandler& progress, std::stop_token stop)
{
    std::lock_guard lock(m_mutex);
    requireOpen();
    std::vector<std::uint8_t> container;
    try {
        // Each pass grows the container by the smaller of the chunk size and the bytes left and
        // lets the source fill only the new tail; e.g. 10 bytes at chunk size 4 give chunks of 4,
        // 4 and 2 with progress 4/10, 8/10, 10/10.
        while (container.size() < totalBytes) {
            // The stop is checked before each chunk, so a stop already requested records an empty
            // container.
            if (stop.stop_requested()) throw MTPOperationCancelled();
            const std::size_t chunk
                = std::size_t(std::min<std::uint64_t>(m_chunkSize, totalBytes - container.size()));
            const std::size_t start = container.size();
            container.resize(start + chunk);
            source(std::span(container).subspan(start, chunk));
            if (progress) progress(std::int64_t(container.size()), std::int64_t(totalBytes));
        }
    } catch (...) {
        // What went out before the failure stays recorded, as it would be on the pipe; nobody answers it.
        m_outgoingPackets.push_back(std::move(container));
        throw;
    }
    // A zero-byte stream never enters the loop, so its one progress report is 0 of 0.
    if (totalBytes == 0 && progress) progress(0, 0);
    record(std::move(container));
}

std::vector<std::uint8_t> MockMTPTransport::receive(std::size_t maxBytes)
{
    std::lock_guard lock(m_mutex);
    requireOpen();
    // A zero-byte request returns before the queue is looked at, so it does not time out when
    // nothing is queued.
    if (maxBytes == 0) return {};
    if (m_incomingPackets.empty()) throw MTPTransportError::timeout();
    std::vector<std::uint8_t> item = std::move(m_incomingPackets.front());
    m_incomingPackets.pop_front();
    // The unread rest goes back to the front so the next call continues from it; e.g. a 20-byte
    // item read with maxBytes 12 returns 12 bytes and leaves 8 queued.
    if (item.size() > maxBytes) {
        m_incomingPackets.emplace_front(item.begin() + std::ptrdiff_t(maxBytes), item.end());
        item.resize(maxBytes);
    }
    return item;
}

MTPTransportProtocol::TransferRead MockMTPTransport::receiveInto(std::span<std::uint8_t> buffer)
{
    std::lock_guard lock(m_mutex);
    requireOpen();
    // An empty queue stands for a phone that never answers.
    if (m_incomingPackets.empty()) throw MTPTransportError::timeout();
    std::vector<std::uint8_t>& item = m_incomingPackets.front();
    const std::size_t count = std::min(buffer.size(), item.size());
    // copy_n, unlike memcpy, may be handed the null data() of an empty item.
    std::copy_n(item.data(), count, buffer.data());
    // Taking an item's last byte ends its transfer; an empty queued item therefore reads as zero
    // bytes with the transfer ended, which receiveContainer skips before a header.
    if (count == item.size()) {
        m_incomingPackets.pop_front();
        return { count, true };
    }
    // The front of the item stays the next unread byte for the following call.
    item.erase(item.begin(), item.begin() + std::ptrdiff_t(count));
    return { count, false };
}

bool MockMTPTransport::cancelTransaction(std::uint32_t transactionID) noexcept
{
    std::lock_guard lock(m_mutex);
    // Clearing comes before the observer runs, so whatever it queues survives; without an
    // observer, or when it throws, the answer is false.
    m_incomingPackets.clear();
    m_cancelledTransactions.push_back(transactionID);
    try {
        return m_cancelObserver && m_cancelObserver(transactionID);
    } catch (...) {
        return false;
    }
}

std::vector<std::uint32_t> MockMTPTransport::cancelledTransactions() const
{
    std::lock_guard lock(m_mutex);
    return m_cancelledTransactions;
}

std::string MockMTPTransport::attachment() const
{
    std::lock_guard lock(m_mutex);
    return m_attachment;
}

void MockMTPTransport::setAttachment(std::string attachment)
{
    std::lock_guard lock(m_mutex);
    m_attachment = std::move(attachment);
}

void MockMTPTransport::setCancelObserver(CancelObserver observer)
{
    std::lock_guard lock(m_mutex);
    m_cancelObserver = std::move(observer);
}

std::size_t MockMTPTransport::transferChunkSize() const
{
    std::lock_guard lock(m_mutex);
    return m_chunkSize;
}

void MockMTPTransport::enqueueIncoming(const MTPPacket& packet)
{
    // Only the queue needs the lock; the header is encoded before taking it.
    std::vector<std::uint8_t> item = MTPPacketCodec::encodeHeader(packet.header);
    item.insert(item.end(), packet.payload.begin(), packet.payload.end());
    std::lock_guard lock(m_mutex);
    m_incomingPackets.push_back(std::move(item));
}

void MockMTPTransport::enqueueIncomingRaw(std::vector<std::uint8_t> bytes)
{
    std::lock_guard lock(m_mutex);
    m_incomingPackets.push_back(std::move(bytes));
}

std::optional<std::vector<std::uint8_t>> MockMTPTransport::popOutgoing()
{
    std::lock_guard lock(m_mutex);
    if (m_outgoingPackets.empty()) return std::nullopt;
    std::vector<std::uint8_t> oldest = std::move(m_outgoingPackets.front());
    m_outgoingPackets.pop_front();
    return oldest;
}

bool MockMTPTransport::isOpen() const
{
    std::lock_guard lock(m_mutex);
    return m_isOpen;
}

std::deque<std::vector<std::uint8_t>> MockMTPTransport::outgoingPackets() const
{
    std::lock_guard lock(m_mutex);
    return m_outgoingPackets;
}

std::deque<std::vector<std::uint8_t>> MockMTPTransport::incomingPackets() const
{
    std::lock_guard lock(m_mutex);
    return m_incomingPackets;
}

void MockMTPTransport::setChunkSize(std::size_t size)
{
    std::lock_guard lock(m_mutex);
    // A chunk size of 0 would never grow the container in sendStream, so it is raised to 1.
    m_chunkSize = std::max<std::size_t>(size, 1);
}

void MockMTPTransport::setSendObserver(SendObserver observer)
{
    std::lock_guard lock(m_mutex);
    m_sendObserver = std::move(observer);
}
