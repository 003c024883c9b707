/*
 * Builds ADB messages, turns them into the 24-byte little-endian header plus payload, and parses a
 * header back. The typed constructor works out dataLength, the checksum and the magic itself. The
 * raw constructor keeps whatever decodeHeader read, so encode gives back the received header bytes
 * unchanged.
 */
#include "ADBMessage.h"

#include "ADBConstants.h"
#include "ByteOrder.h"

using OstraADBInternal::appendUInt32LE;
using OstraADBInternal::readUInt32LE;

ADBMessage::ADBMessage(
    ADBCommand command, uint32_t arg0, uint32_t arg1, std::vector<uint8_t> payload, bool skipChecksum)
    : command(rawValue(command))
    , arg0(arg0)
    , arg1(arg1)
    , dataLength(static_cast<uint32_t>(payload.size()))
    , dataCheck(skipChecksum ? 0 : checksum(payload))
    , magic(rawValue(command) ^ 0xFFFFFFFFu)
    , payload(std::move(payload))
{
}

ADBMessage::ADBMessage(uint32_t command, uint32_t arg0, uint32_t arg1, uint32_t dataLength,
    uint32_t dataCheck, uint32_t magic, std::vector<uint8_t> payload)
    : command(command)
    , arg0(arg0)
    , arg1(arg1)
    , dataLength(dataLength)
    , dataCheck(dataCheck)
    , magic(magic)
    , payload(std::move(payload))
{
}

uint32_t ADBMessage::checksum(std::span<const uint8_t> payload)
{
    uint32_t sum = 0;
    for (uint8_t byte : payload)
        sum += byte;
    return sum;
}

std::vector<uint8_t> ADBMessage::encode() const
{
    std::vector<uint8_t> out;
    out.reserve(ADBConstants::headerSize + payload.size());
    appendUInt32LE(out, command);
    appendUInt32LE(out, arg0);
    appendUInt32LE(out, arg1);
    appendUInt32LE(out, dataLength);
    appendUInt32LE(out, dataCheck);
    appendUInt32LE(out, magic);
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

std::optional<ADBMessage> ADBMessage::decodeHeader(std::span<const uint8_t> bytes)
{
    if (bytes.size() < static_cast<std::size_t>(ADBConstants::headerSize))
        return std::nullopt;
    const uint32_t command = readUInt32LE(bytes, 0);
    const uint32_t magic = readUInt32LE(bytes, 20);
    // A value XOR its bitwise complement is all ones, so a command of 0x00000001 needs a magic of
    // 0xFFFFFFFE.
    if ((command ^ magic) != 0xFFFFFFFFu)
        return std::nullopt;
    return ADBMessage(command, readUInt32LE(bytes, 4), readUInt32LE(bytes, 8), readUInt32LE(bytes, 12),
        readUInt32LE(bytes, 16), magic, {});
}
