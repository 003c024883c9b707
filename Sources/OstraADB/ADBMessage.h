#pragma once

#include "ADBCommand.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// One ADB message: a 24-byte little-endian header and an optional payload. Any command value may be held,
// also one that is no ADBCommand, so that whatever a device sent can be carried and inspected.
struct ADBMessage {
    uint32_t command;
    uint32_t arg0;
    uint32_t arg1;
    uint32_t dataLength;
    uint32_t dataCheck;
    uint32_t magic;
    std::vector<uint8_t> payload;

    // Fills dataLength, the checksum (0 when skipChecksum) and the magic from the command and payload.
    ADBMessage(
        ADBCommand command, uint32_t arg0, uint32_t arg1, std::vector<uint8_t> payload, bool skipChecksum);
    // Takes every field as given, unchecked.
    ADBMessage(uint32_t command, uint32_t arg0, uint32_t arg1, uint32_t dataLength, uint32_t dataCheck,
        uint32_t magic, std::vector<uint8_t> payload);

    // Sum of the payload bytes in wrapping 32-bit arithmetic.
    static uint32_t checksum(std::span<const uint8_t> payload);

    bool isValidMagic() const { return (command ^ magic) == 0xFFFFFFFFu; }

    // The header with the stored fields unchanged, followed by the payload.
    std::vector<uint8_t> encode() const;

    // The header at the start of bytes, with an empty payload; nothing when fewer than 24 bytes are given or
    // the magic does not match. Neither the command nor the checksum is checked here.
    static std::optional<ADBMessage> decodeHeader(std::span<const uint8_t> bytes);

    bool operator==(const ADBMessage&) const = default;
};
