#include "MTPTransportProtocol.h"

#include "MTPOperationCancelled.h"
#include "MTPPacketCodec.h"
#include "MTPTransportError.h"

#include <algorithm>
#include <array>
#include <string>

namespace {

// A response or dataset is small; reserving what a lying length field claims would let a phone make us
// allocate gigabytes, so growth follows the bytes that actually arrive.
constexpr std::size_t maxReservedPayload = 64 * 1024;

} // namespace

MTPPacket MTPTransportProtocol::receivePacket()
{
    MTPPacket packet;
    const auto [header, count] = receiveContainer(
        [&packet](const MTPContainerHeader& header) {
            if (header.length != MTPContainerHeader::unknownLength)
                packet.payload.reserve(
                    std::min<std::size_t>(header.length - MTPContainerHeader::size, maxReservedPayload));
        },
        [&packet](std::span<const std::uint8_t> bytes) {
            packet.payload.insert(packet.payload.end(), bytes.begin(), bytes.end());
        },
        {});
    packet.header = header;
    return packet;
}

std::pair<MTPContainerHeader, std::uint64_t> MTPTransportProtocol::receiveContainer(
    const MTPHeaderCheck& check, const MTPPayloadSink& sink, std::stop_token stop)
{
    std::array<std::uint8_t, MTPContainerHeader::size> headerBytes {};
    std::size_t held = 0;
    while (held < headerBytes.size()) {
        const TransferRead read = receiveInto(std::span(headerBytes).subspan(held));
        held += read.count;
        if (held == headerBytes.size()) break;
        // A transfer that ends with nothing before a container starts is the zero-length packet that
        // closed the previous transfer (its container filled the last packet) or a stray one: skip it.
        if (read.count == 0 && read.endOfTransfer && held == 0) continue;
        // A transfer that ends with nothing before a container starts is the zero-length packet that
        // closed the previous transfer (its container filled the last packet) or a stray one: skip it.
        if (read.count == 0 && read.endOfTransfer && held == 0) continue;
        // Nothing at all where a container should start is silence from the phone, not a bad header.
        if (read.count == 0 && (held == 0 || !read.endOfTransfer)) throw MTPTransportError::timeout();
        if (read.endOfTransfer) throw MTPTransportError::invalidPacketHeader();
    }
    const MTPContainerHeader header = *MTPPacketCodec::decodeHeader(headerBytes);
    if (header.length < MTPContainerHeader::size) throw MTPTransportError::invalidPacketHeader();
    if (check) check(header);

    const bool lengthKnown = header.length != MTPContainerHeader::unknownLength;
    std::uint64_t remaining = lengthKnown ? header.length - MTPContainerHeader::size : 0;
    if (lengthKnown && remaining == 0) return { header, 0 };
    // Some phones send the header as a transfer of its own, so the payload may follow in the next one: the
    // end of the header's transfer does not end the container.
    bool transferEnded = false;

    std::vector<std::uint8_t> buffer(
        lengthKnown ? std::min<std::uint64_t>(remaining, transferChunkSize()) : transferChunkSize());
    std::uint64_t received = 0;
    while (lengthKnown ? remaining > 0 : !transferEnded) {
        if (stop.stop_requested()) throw MTPOperationCancelled();
        const std::size_t wanted
            = lengthKnown ? std::size_t(std::min<std::uint64_t>(remaining, buffer.size())) : buffer.size();
        const TransferRead read = receiveInto(std::span(buffer).first(wanted));
        if (read.count == 0 && !read.endOfTransfer) throw MTPTransportError::timeout();
        if (read.count > 0 && sink) sink(std::span<const std::uint8_t>(buffer).first(read.count));
        received += read.count;
        remaining -= lengthKnown ? read.count : 0;
        transferEnded = read.endOfTransfer;
        if (lengthKnown && remaining > 0 && transferEnded) {
            throw MTPTransportError::underlying("MTP container ended after "
                + std::to_string(MTPContainerHeader::size + received) + " of " + std::to_string(header.length)
                + " bytes");
        }
    }
    return { header, received };
}
