#pragma once

#include "MTPContainerHeader.h"
#include "MTPObjectInfo.h"
#include "MTPOperationCode.h"
#include "MTPStorageInfo.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Turns the MTP records into the little-endian bytes of the USB bulk pipes and back. Stateless: every
// operation is a pure function. Decoders answer no value (or an empty list) for input they cannot read
// instead of raising; only the encoders raise, for what MTP cannot carry: a payload too large for a 32-bit
// length, and a string that is not UTF-8 or too long for its count byte.
class MTPPacketCodec {
public:
    struct DecodedString {
        std::string string;
        std::size_t bytesRead;

        bool operator==(const DecodedString&) const = default;
    };

    // Largest payload one container can carry with an exact length field: 0xFFFFFFFF itself means
    // "to the end of the transfer".
    static constexpr std::uint64_t maxFramedPayloadSize
        = MTPContainerHeader::unknownLength - 1 - MTPContainerHeader::size;
    // Written strings hold at most this many UTF-16 units before their terminator.
    static constexpr std::size_t maxStringUnits = 254;

    static std::vector<std::uint8_t> encodeHeader(const MTPContainerHeader& header);
    static std::optional<MTPContainerHeader> decodeHeader(std::span<const std::uint8_t> bytes);

    static std::vector<std::uint8_t> buildCommandPacket(
        MTPOperationCode operation, std::uint32_t transactionID, std::span<const std::uint32_t> parameters);
    static std::vector<std::uint8_t> buildCommandPacket(MTPOperationCode operation,
        std::uint32_t transactionID, std::initializer_list<std::uint32_t> parameters);
    // Throws MTPTransportError (underlying) for a payload over maxFramedPayloadSize.
    static std::vector<std::uint8_t> buildDataPacket(
        MTPOperationCode operation, std::uint32_t transactionID, std::span<const std::uint8_t> payload);
    // The 12 header bytes of a data container whose payload follows separately, for streamed sends.
    // Throws MTPTransportError (underlying) for a payload over maxFramedPayloadSize.
    static std::vector<std::uint8_t> buildDataHeader(
        MTPOperationCode operation, std::uint32_t transactionID, std::uint64_t payloadSize);

    static std::vector<std::uint32_t> decodeStorageIDs(std::span<const std::uint8_t> bytes);
    static std::vector<std::uint32_t> decodeObjectHandles(std::span<const std::uint8_t> bytes);
    // True when the bytes hold a whole list: a count and that many values.
    static bool isCompleteUInt32List(std::span<const std::uint8_t> bytes);
    static std::optional<MTPStorageInfo> decodeStorageInfo(
        std::span<const std::uint8_t> bytes, std::uint32_t storageID);
    static std::optional<MTPObjectInfo> decodeObjectInfo(
        std::span<const std::uint8_t> bytes, std::uint32_t handle);
    // The dataset carries both dates empty whatever the record holds: phones set them themselves. Throws
    // as encodeString does for the file name or the keywords.
    static std::vector<std::uint8_t> encodeObjectInfo(const MTPObjectInfo& info);

    // UTF-8 text in, MTP string out: a unit count, the UTF-16LE units, a terminator. Throws
    // MTPTransportError (underlying) for text that is not valid UTF-8 or has over maxStringUnits units.
    static std::vector<std::uint8_t> encodeString(std::string_view text);
    // The string is always valid UTF-8: unpaired surrogates read as U+FFFD, each one unit as it was, so
    // whatever a phone sends can be encoded again.
    static std::optional<DecodedString> decodeString(
        std::span<const std::uint8_t> bytes, std::ptrdiff_t offset);

    // Local wall-clock times, as phones write them ("20240131T235959" and a few looser forms).
    static std::optional<std::chrono::system_clock::time_point> parseMTPDate(std::string_view text);
    static std::string formatMTPDate(std::chrono::system_clock::time_point date);
};
