/*
 * Helpers build little-endian byte vectors for tests: hex text to bytes, concatenation, 32-bit
 * values, and whole containers whose header comes from the packet codec. The response and data
 * helpers both go through containerBytes, so their length field always matches the payload.
 */
#pragma once

#include <OstraMTP/MTPContainerHeader.h>
#include <OstraMTP/MTPPacketCodec.h>
#include <cstdint>
#include <string_view>
#include <vector>

// Byte vectors written as the hex dumps they are compared with: "10 00 00 00 01 00".
inline std::vector<std::uint8_t> hexBytes(std::string_view text)
{
    std::vector<std::uint8_t> bytes;
    // Holds the first nibble of a pair until its second arrives; -1 means no nibble is pending.
    int high = -1;
    for (char c : text) {
        int nibble = -1;
        if (c >= '0' && c <= '9')
            nibble = c - '0';
        else if (c >= 'a' && c <= 'f')
            nibble = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            nibble = c - 'A' + 10;
        // Any character that is not a hex digit is skipped, so spaces or other separators are
        // ignored. A lone nibble left at the end is dropped.
        if (nibble < 0) continue;
        if (high < 0) {
            high = nibble;
        } else {
            // For "1A", high is 1 and nibble is 10, giving 0x1A.
            bytes.push_back(std::uint8_t(high << 4 | nibble));
            high = -1;
        }
    }
    return bytes;
}

inline std::vector<std::uint8_t> concat(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline std::vector<std::uint8_t> le32(std::uint32_t value)
{
    // The least significant byte comes first: 0x10001 becomes 01 00 01 00.
    return { std::uint8_t(value), std::uint8_t(value >> 8), std::uint8_t(value >> 16),
        std::uint8_t(value >> 24) };
}

// One whole container with a truthful length field.
inline std::vector<std::uint8_t> containerBytes(MTPContainerType type, std::uint16_t code,
    std::uint32_t transactionID, const std::vector<std::uint8_t>& payload = {})
{
    // The length counts the 12-byte header, so a 4-byte payload gives a length field of 16.
    return concat(
        MTPPacketCodec::encodeHeader({ std::uint32_t(12 + payload.size()), type, code, transactionID }),
        payload);
}

inline std::vector<std::uint8_t> responseBytes(
    std::uint16_t code, std::uint32_t transactionID = 0, const std::vector<std::uint32_t>& parameters = {})
{
    std::vector<std::uint8_t> payload;
    // Each parameter adds four little-endian bytes, so three parameters make a 24-byte container.
    for (std::uint32_t parameter : parameters)
        payload = concat(payload, le32(parameter));
    return containerBytes(MTPContainerType::response, code, transactionID, payload);
}

inline std::vector<std::uint8_t> dataBytes(
    std::uint16_t code, std::uint32_t transactionID, const std::vector<std::uint8_t>& payload)
{
    return containerBytes(MTPContainerType::data, code, transactionID, payload);
}
