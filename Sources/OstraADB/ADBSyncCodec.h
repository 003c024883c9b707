#pragma once

#include "ADBDentEntry.h"
#include "ADBStatResult.h"
#include "ADBSyncCommand.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

// Encoders for the sync requests a host sends and parsers for the device's DENT and STAT replies. Holds
// no state. The parsers read only inside the given buffer, whatever lengths the records claim.
class ADBSyncCodec {
public:
    struct DentParseResult {
        // Nothing when the record was the DONE that ends a listing.
        std::optional<ADBDentEntry> entry;
        std::ptrdiff_t bytesRead;

        bool operator==(const DentParseResult&) const = default;
    };

    ADBSyncCodec() = delete;

    // id, path length, path bytes; a path that is not UTF-8 is sent empty.
    static std::vector<uint8_t> buildSyncCommand(ADBSyncCommand id, std::string_view path);
    static std::vector<uint8_t> buildDataChunk(std::span<const uint8_t> payload);
    static std::vector<uint8_t> buildDone(uint32_t mtime);

    // Nothing when more bytes are needed or the record is neither DENT nor DONE (tell the two apart by
    // the id if it matters); a DONE consumes 20 bytes (the id and four
    // 32-bit fields, as adbd sends it) and gives no entry.
    static std::optional<DentParseResult> parseDent(std::span<const uint8_t> bytes);
    static std::optional<ADBStatResult> parseStat(std::span<const uint8_t> bytes);
};
