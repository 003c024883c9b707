/*
 * Encodes host sync requests as a little-endian id and length followed by bytes, and decodes DENT
 * listing records and STAT replies from a caller's buffer. parseDent reports bytesRead, so a
 * caller can step through a listing record by record until the DONE record or until more bytes are
 * needed.
 */
#include "ADBSyncCodec.h"

#include "ByteOrder.h"
#include "UTF8.h"

using OstraADBInternal::appendUInt32LE;
using OstraADBInternal::readUInt32LE;

namespace {

constexpr std::size_t dentFixedSize = 20;
// adbd ends a listing with a whole DENT-shaped record: "DONE" and four 32-bit fields, all zero.
constexpr std::size_t doneListingSize = 20;

} // namespace

std::vector<uint8_t> ADBSyncCodec::buildSyncCommand(ADBSyncCommand id, std::string_view path)
{
    // The path is replaced rather than rejected, so an invalid one still produces a command, with
    // length 0.
    if (!OstraADBInternal::isValidUTF8(path))
        path = {};
    std::vector<uint8_t> out;
    out.reserve(8 + path.size());
    appendUInt32LE(out, rawValue(id));
    appendUInt32LE(out, static_cast<uint32_t>(path.size()));
    out.insert(out.end(), path.begin(), path.end());
    return out;
}

std::vector<uint8_t> ADBSyncCodec::buildDataChunk(std::span<const uint8_t> payload)
{
    std::vector<uint8_t> out;
    out.reserve(8 + payload.size());
    appendUInt32LE(out, rawValue(ADBSyncCommand::data));
    appendUInt32LE(out, static_cast<uint32_t>(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

std::vector<uint8_t> ADBSyncCodec::buildDone(uint32_t mtime)
{
    std::vector<uint8_t> out;
    out.reserve(8);
    // This DONE is 8 bytes, the id and mtime, unlike the 20-byte listing DONE that parseDent
    // consumes.
    appendUInt32LE(out, rawValue(ADBSyncCommand::done));
    appendUInt32LE(out, mtime);
    return out;
}

std::optional<ADBSyncCodec::DentParseResult> ADBSyncCodec::parseDent(std::span<const uint8_t> bytes)
{
    if (bytes.size() < doneListingSize)
        return std::nullopt;
    const uint32_t id = readUInt32LE(bytes, 0);
    if (id == rawValue(ADBSyncCommand::done))
        return DentParseResult { std::nullopt, static_cast<std::ptrdiff_t>(doneListingSize) };
    if (id != rawValue(ADBSyncCommand::dent) || bytes.size() < dentFixedSize)
        return std::nullopt;
    const uint32_t nameLength = readUInt32LE(bytes, 16);
    // Compared as a remainder so that a length near 2^32 cannot wrap around the sum.
    if (bytes.size() - dentFixedSize < nameLength)
        return std::nullopt;
    // The fields at offsets 4, 8 and 12 fill the entry's first three members in that order; the
    // name starts at offset 20.
    ADBDentEntry entry { readUInt32LE(bytes, 4), readUInt32LE(bytes, 8), readUInt32LE(bytes, 12), {} };
    entry.name
        = OstraADBInternal::decodeUTF8(bytes.subspan(dentFixedSize, nameLength)).value_or(std::string());
    return DentParseResult { std::move(entry), static_cast<std::ptrdiff_t>(dentFixedSize + nameLength) };
}

std::optional<ADBStatResult> ADBSyncCodec::parseStat(std::span<const uint8_t> bytes)
{
    // Needs 16 bytes, the id and three 32-bit fields; e.g. a mode of 0x41ED makes isDirectory
    // true, since 0x41ED & 0xF000 is 0x4000.
    if (bytes.size() < 16 || readUInt32LE(bytes, 0) != rawValue(ADBSyncCommand::stat))
        return std::nullopt;
    return ADBStatResult { readUInt32LE(bytes, 4), readUInt32LE(bytes, 8), readUInt32LE(bytes, 12) };
}
