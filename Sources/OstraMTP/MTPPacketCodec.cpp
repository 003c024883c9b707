/*
 * Converts between little-endian MTP wire bytes and library types: 12-byte container headers,
 * command packets with 32-bit parameters, data headers, count-prefixed lists of 32-bit values, the
 * StorageInfo and ObjectInfo datasets, and strings stored as a count byte followed by UTF-16
 * units. Decoders answer short or malformed input with nullopt, an empty list or an empty field,
 * while encoders throw MTPTransportError for names that are not valid UTF-8 or too long and for
 * data larger than one container can frame. Date strings are matched against several patterns and
 * read as UTC when they carry a zone, as local time otherwise.
 */
#include "MTPPacketCodec.h"

#include "MTPTransportError.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>

namespace {

// Low byte first: 0x1234 appends 0x34, then 0x12.
void appendUInt16(std::vector<std::uint8_t>& out, std::uint16_t value)
{
    out.push_back(std::uint8_t(value));
    out.push_back(std::uint8_t(value >> 8));
}

// Same order as appendUInt16 over four bytes: 0x01020304 appends 04 03 02 01.
void appendUInt32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(std::uint8_t(value >> shift));
}

// Callers check the bounds first.
std::uint16_t readUInt16(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    // Both bytes are promoted to int before the shift, so the high byte survives: 0x34, 0x12 read
    // as 0x1234.
    return std::uint16_t(bytes[offset] | (bytes[offset + 1] << 8));
}

std::uint32_t readUInt32(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value |= std::uint32_t(bytes[offset + i]) << (8 * i);
    return value;
}

std::uint64_t readUInt64(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    // The low half comes first, at offset, and the high half at offset + 4.
    return std::uint64_t(readUInt32(bytes, offset)) | (std::uint64_t(readUInt32(bytes, offset + 4)) << 32);
}

// Reads a count word followed by that many values; bytes after the last value are ignored.
std::vector<std::uint32_t> decodeUInt32List(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < 4) return {};
    // The count is held as 64 bits so 4 + 4 * count cannot wrap: with 12 bytes a count of 2 fits
    // exactly, while a count of 3 needs 16 and gives an empty list.
    const std::uint64_t count = readUInt32(bytes, 0);
    // Never a partial list: a count that the bytes cannot back is as good as unreadable.
    if (count == 0 || bytes.size() < 4 + 4 * count) return {};
    std::vector<std::uint32_t> values;
    values.reserve(count);
    for (std::uint64_t i = 0; i < count; ++i)
        values.push_back(readUInt32(bytes, std::size_t(4 + 4 * i)));
    return values;
}

constexpr char32_t replacementCharacter = 0xFFFD;

std::string hexByte(std::uint8_t byte)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%02x", unsigned(byte));
    return text;
}

// Malformed UTF-8 (a stray or missing continuation byte, an overlong form, an encoded surrogate, a code
// point past U+10FFFF) is refused rather than replaced: a name sent to the phone would otherwise differ
// from the one the user chose, and two different local names could land on one name on the phone.
std::vector<std::uint16_t> utf16Units(std::string_view text)
{
    std::vector<std::uint16_t> units;
    // Each input byte yields at most one unit (a four-byte sequence gives two units), so this
    // reservation is never outgrown.
    units.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = std::uint8_t(text[i]);
        char32_t codePoint = lead;
        std::size_t extra = 0;
        char32_t minimum = 0;
        // Bytes below 0x80 stand for themselves and skip all checks.
        if (lead >= 0x80) {
            // The lead's high bits give the count of continuation bytes; minimum is the smallest
            // code point that needs that many, so a smaller value means an overlong form. A lead
            // matching none of these, a stray continuation byte or 0xF8 and above, leaves extra at
            // 0 and fails.
            if ((lead & 0xE0) == 0xC0) {
                extra = 1, codePoint = lead & 0x1F, minimum = 0x80;
            } else if ((lead & 0xF0) == 0xE0) {
                extra = 2, codePoint = lead & 0x0F, minimum = 0x800;
            } else if ((lead & 0xF8) == 0xF0) {
                extra = 3, codePoint = lead & 0x07, minimum = 0x10000;
            }
            bool valid = extra > 0;
            for (std::size_t k = 1; valid && k <= extra; ++k) {
                // Reaching the end of the text here means the sequence was cut short.
                if (i + k >= text.size() || (std::uint8_t(text[i + k]) & 0xC0) != 0x80)
                    valid = false;
                else
                    codePoint = (codePoint << 6) | (std::uint8_t(text[i + k]) & 0x3F);
            }
            // E.g. C0 80 decodes to 0, below its minimum 0x80; ED A0 80 decodes to the surrogate
            // 0xD800; F4 90 80 80 decodes to 0x110000, past 0x10FFFF.
            if (!valid || codePoint < minimum || codePoint > 0x10FFFF
                || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
                throw MTPTransportError::underlying(
                    "Name is not valid UTF-8 (byte " + hexByte(lead) + " at offset " + std::to_string(i) + ")");
            }
        }
        // Code points past the BMP become a surrogate pair: U+1F600 less 0x10000 is 0xF600, giving
        // 0xD83D and 0xDE00.
        if (codePoint >= 0x10000) {
            codePoint -= 0x10000;
            units.push_back(std::uint16_t(0xD800 + (codePoint >> 10)));
            units.push_back(std::uint16_t(0xDC00 + (codePoint & 0x3FF)));
        } else {
            units.push_back(std::uint16_t(codePoint));
        }
        // Advances past the lead and its continuation bytes; ASCII has extra 0.
        i += 1 + extra;
    }
    return units;
}

// Picks the byte count from the value's range; callers pass at most 0x10FFFF. E.g. 0xE9 becomes C3
// A9.
void appendUTF8(std::string& out, char32_t codePoint)
{
    if (codePoint < 0x80) {
        out.push_back(char(codePoint));
    } else if (codePoint < 0x800) {
        out.push_back(char(0xC0 | (codePoint >> 6)));
        out.push_back(char(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        out.push_back(char(0xE0 | (codePoint >> 12)));
        out.push_back(char(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(char(0x80 | (codePoint & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (codePoint >> 18)));
        out.push_back(char(0x80 | ((codePoint >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(char(0x80 | (codePoint & 0x3F)));
    }
}

// Unpaired surrogates (a phone's name cut inside a pair) become U+FFFD.
std::string utf8FromUnits(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t unitCount)
{
    // Reads unitCount 16-bit units from offset; decodeString has checked beforehand that they lie
    // inside bytes.
    std::string text;
    text.reserve(unitCount);
    for (std::size_t i = 0; i < unitCount; ++i) {
        const std::uint16_t unit = readUInt16(bytes, offset + 2 * i);
        // A high surrogate followed by a low one joins into one code point: 0xD83D, 0xDE00 give
        // 0x10000 + (0x3D << 10) + 0x200 = U+1F600, and the second unit is consumed.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < unitCount) {
            const std::uint16_t next = readUInt16(bytes, offset + 2 * (i + 1));
            if (next >= 0xDC00 && next <= 0xDFFF) {
                appendUTF8(text, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (next - 0xDC00));
                ++i;
                continue;
            }
        }
        // A low surrogate on its own, or a high one at the end or before a unit that is no low
        // surrogate, lands here.
        appendUTF8(text, unit >= 0xD800 && unit <= 0xDFFF ? replacementCharacter : char32_t(unit));
    }
    return text;
}

// The code points of Unicode's White_Space property, from tab through carriage return up to the
// ideographic space.
bool isSpaceCodePoint(char32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680
        || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F
        || c == 0x3000;
}

// Decodes the code point that starts at `i`; malformed input reads as U+FFFD, one byte long.
char32_t codePointAt(std::string_view text, std::size_t i, std::size_t& length)
{
    const auto lead = std::uint8_t(text[i]);
    length = 1;
    if (lead < 0x80) return lead;
    const std::size_t extra = (lead & 0xE0) == 0xC0 ? 1
        : (lead & 0xF0) == 0xE0                     ? 2
        : (lead & 0xF8) == 0xF0                     ? 3
                                                    : 0;
    // A lead that starts no sequence, or one too near the end to hold its continuation bytes,
    // gives U+FFFD of length 1.
    if (extra == 0 || i + extra >= text.size()) return replacementCharacter;
    // 0x3F >> extra keeps 5, 4 or 3 payload bits of the lead for 2-, 3- and 4-byte forms. Only the
    // byte shape is checked, not overlong or surrogate values; the result is only tested for white
    // space.
    char32_t c = lead & (0x3F >> extra);
    for (std::size_t k = 1; k <= extra; ++k) {
        if ((std::uint8_t(text[i + k]) & 0xC0) != 0x80) return replacementCharacter;
        c = (c << 6) | (std::uint8_t(text[i + k]) & 0x3F);
    }
    length = 1 + extra;
    return c;
}

// Trims white space and line breaks, Unicode's as well as ASCII's, from both ends.
std::string_view trimmed(std::string_view text)
{
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t length = 1;
        // Skips leading white space one whole code point at a time.
        if (!isSpaceCodePoint(codePointAt(text, start, length))) break;
        start += length;
    }
    std::size_t end = text.size();
    while (end > start) {
        std::size_t begin = end - 1;
        // Steps back over continuation bytes to the lead of the last code point.
        while (begin > start && (std::uint8_t(text[begin]) & 0xC0) == 0x80)
            --begin;
        std::size_t length = 1;
        // Stops unless the decoded code point is white space and ends exactly at end, so malformed
        // bytes are never cut through. E.g. 'a' followed by C2 A0: begin moves from 2 to 1,
        // decodes U+00A0 of length 2, and the result is 'a'.
        if (!isSpaceCodePoint(codePointAt(text, begin, length)) || begin + length != end) break;
        end = begin;
    }
    return text.substr(start, end - start);
}

// Raw fields as read from the text; matchDatePattern checks their ranges before timePoint uses
// them.
struct DateFields {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    int milliseconds = 0;
    // Minutes east of UTC, when the text carries a zone designator.
    std::optional<int> zoneOffsetMinutes;
};

// A pattern is a string of field letters, each standing for a fixed count of digits, and literals:
// Y year (4), M month, D day, h hour, m minute, s second (2 each), F a fraction of one or more digits,
// Z a zone designator ("Z" or +HH:MM / -HH:MM). Every other character must appear as it is.
std::optional<DateFields> matchDatePattern(std::string_view text, std::string_view pattern)
{
    DateFields fields;
    std::size_t at = 0;
    // Reads exactly count digits and advances only on success; the end of the text or a non-digit
    // fails the match.
    auto readDigits = [&](std::size_t count, int& value) {
        if (at + count > text.size()) return false;
        value = 0;
        for (std::size_t k = 0; k < count; ++k) {
            const char c = text[at + k];
            if (c < '0' || c > '9') return false;
            value = value * 10 + (c - '0');
        }
        at += count;
        return true;
    };
    for (char token : pattern) {
        bool ok = true;
        switch (token) {
        case 'Y':
            ok = readDigits(4, fields.year);
            break;
        case 'M':
            ok = readDigits(2, fields.month);
            break;
        case 'D':
            ok = readDigits(2, fields.day);
            break;
        case 'h':
            ok = readDigits(2, fields.hour);
            break;
        case 'm':
            ok = readDigits(2, fields.minute);
            break;
        case 's':
            ok = readDigits(2, fields.second);
            break;
        case 'F': {
            // Left-justified: "5" is half a second, digits past the millisecond are dropped.
            std::size_t digits = 0;
            int value = 0;
            while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
                // E.g. "12" becomes 120 milliseconds; at least one digit is required.
                if (digits < 3) value = value * 10 + (text[at] - '0');
                ++digits, ++at;
            }
            for (std::size_t k = digits; k < 3; ++k)
                value *= 10;
            fields.milliseconds = value;
            ok = digits > 0;
            break;
        }
        case 'Z': {
            if (at < text.size() && text[at] == 'Z') {
                fields.zoneOffsetMinutes = 0;
                ++at;
                break;
            }
            // A Z token followed by neither 'Z' nor a sign fails the whole pattern.
            if (at >= text.size() || (text[at] != '+' && text[at] != '-')) return std::nullopt;
            const int sign = text[at] == '-' ? -1 : 1;
            ++at;
            int hours = 0, minutes = 0;
            // Needs HH:MM with hours up to 23 and minutes up to 59: +05:30 gives 330, -01:00 gives
            // -60.
            ok = readDigits(2, hours) && at < text.size() && text[at++] == ':' && readDigits(2, minutes)
                && hours <= 23 && minutes <= 59;
            fields.zoneOffsetMinutes = sign * (hours * 60 + minutes);
            break;
        }
        default:
            // Any other pattern character must match the next text character exactly.
            ok = at < text.size() && text[at++] == token;
        }
        if (!ok) return std::nullopt;
    }
    // Leftover text fails the pattern, so a text with a fraction never matches a pattern without
    // F.
    if (at != text.size()) return std::nullopt;
    const std::chrono::year_month_day date { std::chrono::year(fields.year),
        std::chrono::month(unsigned(fields.month)), std::chrono::day(unsigned(fields.day)) };
    // year_month_day::ok rejects month 13 or day 31 of a 30-day month; a second of 60 is refused
    // as well.
    if (!date.ok() || fields.hour > 23 || fields.minute > 59 || fields.second > 59) return std::nullopt;
    return fields;
}

std::optional<std::chrono::system_clock::time_point> timePoint(const DateFields& fields)
{
    using namespace std::chrono;
    const milliseconds fraction(fields.milliseconds);
    // With a zone, the wall time is turned into UTC by subtracting the offset: 10:00 at +02:00
    // becomes 08:00 UTC.
    if (fields.zoneOffsetMinutes) {
        const sys_days date
            = year_month_day { year(fields.year), month(unsigned(fields.month)), day(unsigned(fields.day)) };
        const auto utc = date + hours(fields.hour) + minutes(fields.minute) + seconds(fields.second)
            - minutes(*fields.zoneOffsetMinutes);
        return system_clock::time_point(
            duration_cast<system_clock::duration>(utc.time_since_epoch() + fraction));
    }
    // Without a zone the fields are local time; tm_isdst -1 lets mktime decide whether daylight
    // saving applies.
    std::tm local {};
    local.tm_year = fields.year - 1900;
    local.tm_mon = fields.month - 1;
    local.tm_mday = fields.day;
    local.tm_hour = fields.hour;
    local.tm_min = fields.minute;
    local.tm_sec = fields.second;
    local.tm_isdst = -1;
    const std::time_t seconds = std::mktime(&local);
    // mktime returns -1 on failure but also for the second before the epoch, so -1 is accepted
    // when mktime's normalized fields name the day just before the epoch.
    if (seconds == std::time_t(-1) && !(local.tm_year == 69 && local.tm_mon == 11 && local.tm_mday == 31))
        return std::nullopt;
    // The fraction is added after mktime, which handles only whole seconds.
    return system_clock::from_time_t(seconds) + duration_cast<system_clock::duration>(fraction);
}

} // namespace

// Layout: length (4 bytes), type (2), code (2), transaction ID (4), 12 bytes in all.
std::vector<std::uint8_t> MTPPacketCodec::encodeHeader(const MTPContainerHeader& header)
{
    std::vector<std::uint8_t> out;
    out.reserve(MTPContainerHeader::size);
    appendUInt32(out, header.length);
    appendUInt16(out, rawValue(header.type));
    appendUInt16(out, header.code);
    appendUInt32(out, header.transactionID);
    return out;
}

std::optional<MTPContainerHeader> MTPPacketCodec::decodeHeader(std::span<const std::uint8_t> bytes)
{
    // Only the first 12 bytes are read; an unknown type becomes undefined, and length is returned
    // as read, not checked against bytes.
    if (bytes.size() < MTPContainerHeader::size) return std::nullopt;
    return MTPContainerHeader {
        .length = readUInt32(bytes, 0),
        .type = mtpContainerTypeFromRaw(readUInt16(bytes, 4)).value_or(MTPContainerType::undefined),
        .code = readUInt16(bytes, 6),
        .transactionID = readUInt32(bytes, 8),
    };
}

std::vector<std::uint8_t> MTPPacketCodec::buildCommandPacket(
    MTPOperationCode operation, std::uint32_t transactionID, std::span<const std::uint32_t> parameters)
{
    // Length is 12 plus 4 per parameter: three parameters give 24.
    std::vector<std::uint8_t> out = encodeHeader({
        .length = std::uint32_t(MTPContainerHeader::size + 4 * parameters.size()),
        .type = MTPContainerType::command,
        .code = rawValue(operation),
        .transactionID = transactionID,
    });
    for (std::uint32_t parameter : parameters)
        appendUInt32(out, parameter);
    return out;
}

std::vector<std::uint8_t> MTPPacketCodec::buildCommandPacket(
    MTPOperationCode operation, std::uint32_t transactionID, std::initializer_list<std::uint32_t> parameters)
{
    // Forwards to the span overload, so braced parameter lists build the same bytes.
    return buildCommandPacket(
        operation, transactionID, std::span<const std::uint32_t>(parameters.begin(), parameters.size()));
}

std::vector<std::uint8_t> MTPPacketCodec::buildDataHeader(
    MTPOperationCode operation, std::uint32_t transactionID, std::uint64_t payloadSize)
{
    // Checked before the cast below, which writes the length into 32 bits.
    if (payloadSize > maxFramedPayloadSize) {
        throw MTPTransportError::underlying("A data container cannot carry " + std::to_string(payloadSize)
            + " bytes; at most " + std::to_string(maxFramedPayloadSize) + " fit in one");
    }
    // Returns only the 12 header bytes; their length already counts payloadSize more, which
    // buildDataPacket appends.
    return encodeHeader({
        .length = std::uint32_t(MTPContainerHeader::size + payloadSize),
        .type = MTPContainerType::data,
        .code = rawValue(operation),
        .transactionID = transactionID,
    });
}

std::vector<std::uint8_t> MTPPacketCodec::buildDataPacket(
    MTPOperationCode operation, std::uint32_t transactionID, std::span<const std::uint8_t> payload)
{
    std::vector<std::uint8_t> out = buildDataHeader(operation, transactionID, payload.size());
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

// Storage IDs and object handles share the count-prefixed list format.
std::vector<std::uint32_t> MTPPacketCodec::decodeStorageIDs(std::span<const std::uint8_t> bytes)
{
    return decodeUInt32List(bytes);
}

std::vector<std::uint32_t> MTPPacketCodec::decodeObjectHandles(std::span<const std::uint8_t> bytes)
{
    return decodeUInt32List(bytes);
}

bool MTPPacketCodec::isCompleteUInt32List(std::span<const std::uint8_t> bytes)
{
    // Unlike decodeUInt32List, a count of 0 counts as complete; a count of 2 with 10 bytes does
    // not, as 12 are needed.
    return bytes.size() >= 4 && bytes.size() >= 4 + 4 * std::uint64_t(readUInt32(bytes, 0));
}

std::optional<MTPStorageInfo> MTPPacketCodec::decodeStorageInfo(
    std::span<const std::uint8_t> bytes, std::uint32_t storageID)
{
    // 26 fixed bytes: three 16-bit fields, two 64-bit capacities and one 32-bit object count.
    constexpr std::size_t fixedSize = 26;
    if (bytes.size() < fixedSize) return std::nullopt;
    MTPStorageInfo info {
        .id = storageID,
        .storageType = readUInt16(bytes, 0),
        .fileSystemType = readUInt16(bytes, 2),
        .accessCapability = readUInt16(bytes, 4),
        .maxCapacity = readUInt64(bytes, 6),
        .freeSpaceInBytes = readUInt64(bytes, 14),
        .freeSpaceInObjects = readUInt32(bytes, 22),
        .storageDescription = {},
        .volumeIdentifier = {},
    };
    std::size_t offset = fixedSize;
    if (auto description = decodeString(bytes, std::ptrdiff_t(offset))) {
        info.storageDescription = std::move(description->string);
        offset += description->bytesRead;
    } else {
        // An unreadable description is stepped over as if it were one count byte, and the volume
        // identifier is read after it.
        offset += 1;
    }
    if (auto volume = decodeString(bytes, std::ptrdiff_t(offset)))
        info.volumeIdentifier = std::move(volume->string);
    // An empty or unreadable description is replaced by "Internal Storage".
    if (info.storageDescription.empty()) info.storageDescription = "Internal Storage";
    return info;
}

std::optional<MTPObjectInfo> MTPPacketCodec::decodeObjectInfo(
    std::span<const std::uint8_t> bytes, std::uint32_t handle)
{
    // 52 fixed bytes: eleven 32-bit and four 16-bit fields.
    constexpr std::size_t fixedSize = 52;
    if (bytes.size() < fixedSize) return std::nullopt;
    MTPObjectInfo info {
        .id = handle,
        .storageID = readUInt32(bytes, 0),
        .objectFormat = mtpObjectFormatFromRaw(readUInt16(bytes, 4)).value_or(MTPObjectFormat::undefined),
        .protectionStatus = readUInt16(bytes, 6),
        .compressedSize = readUInt32(bytes, 8),
        .true64BitSize = std::nullopt,
        .thumbFormat = readUInt16(bytes, 12),
        .thumbCompressedSize = readUInt32(bytes, 14),
        .thumbPixWidth = readUInt32(bytes, 18),
        .thumbPixHeight = readUInt32(bytes, 22),
        .imagePixWidth = readUInt32(bytes, 26),
        .imagePixHeight = readUInt32(bytes, 30),
        .imageBitDepth = readUInt32(bytes, 34),
        .parentObject = readUInt32(bytes, 38),
        .associationType = readUInt16(bytes, 42),
        .associationDesc = readUInt32(bytes, 44),
        .sequenceNumber = readUInt32(bytes, 48),
        .filename = {},
        .dateCreated = std::nullopt,
        .dateModified = std::nullopt,
        .keywords = {},
    };
    // Unreadable strings count as empty and the dataset is still returned: a name is more use than nothing.
    std::array<std::string, 4> strings;
    std::size_t offset = fixedSize;
    // Four strings follow in order: filename, creation date, modification date, keywords; each
    // failure advances one byte and reading goes on.
    for (std::string& text : strings) {
        if (auto decoded = decodeString(bytes, std::ptrdiff_t(offset))) {
            text = std::move(decoded->string);
            offset += decoded->bytesRead;
        } else {
            offset += 1;
        }
    }
    info.filename = std::move(strings[0]);
    // An unparseable date leaves the field empty.
    info.dateCreated = parseMTPDate(strings[1]);
    info.dateModified = parseMTPDate(strings[2]);
    info.keywords = std::move(strings[3]);
    return info;
}

std::vector<std::uint8_t> MTPPacketCodec::encodeObjectInfo(const MTPObjectInfo& info)
{
    // Writes the fixed fields in the order decodeObjectInfo reads them; id, true64BitSize and both
    // dates are not sent.
    std::vector<std::uint8_t> out;
    out.reserve(52 + 3 * 2 + 2 * (info.filename.size() + info.keywords.size()));
    appendUInt32(out, info.storageID);
    appendUInt16(out, rawValue(info.objectFormat));
    appendUInt16(out, info.protectionStatus);
    appendUInt32(out, info.compressedSize);
    appendUInt16(out, info.thumbFormat);
    appendUInt32(out, info.thumbCompressedSize);
    appendUInt32(out, info.thumbPixWidth);
    appendUInt32(out, info.thumbPixHeight);
    appendUInt32(out, info.imagePixWidth);
    appendUInt32(out, info.imagePixHeight);
    appendUInt32(out, info.imageBitDepth);
    appendUInt32(out, info.parentObject);
    appendUInt16(out, info.associationType);
    appendUInt32(out, info.associationDesc);
    appendUInt32(out, info.sequenceNumber);
    // encodeString throws on an invalid or too long name, so no dataset is built with an altered
    // name.
    const std::vector<std::uint8_t> filename = encodeString(info.filename);
    out.insert(out.end(), filename.begin(), filename.end());
    out.push_back(0x00); // DateCreated
    out.push_back(0x00); // DateModified
    const std::vector<std::uint8_t> keywords = encodeString(info.keywords);
    out.insert(out.end(), keywords.begin(), keywords.end());
    return out;
}

std::vector<std::uint8_t> MTPPacketCodec::encodeString(std::string_view text)
{
    // An empty string is the single count byte 0, with no terminator.
    if (text.empty()) return { 0x00 };
    const std::vector<std::uint16_t> units = utf16Units(text);
    // The count byte holds the units and the terminator. A longer name is refused, not cut: a cut would
    // give the phone's object another name than the one asked for, possibly ending in half a surrogate pair.
    if (units.size() > maxStringUnits) {
        throw MTPTransportError::underlying("Name is too long for MTP: " + std::to_string(units.size())
            + " UTF-16 units, at most " + std::to_string(maxStringUnits));
    }
    std::vector<std::uint8_t> out;
    out.reserve(1 + 2 * (units.size() + 1));
    // The count includes the terminator: "abc" gives 4, then three units and 0x0000, 9 bytes in
    // all.
    out.push_back(std::uint8_t(units.size() + 1));
    for (std::uint16_t unit : units)
        appendUInt16(out, unit);
    appendUInt16(out, 0x0000);
    return out;
}

std::optional<MTPPacketCodec::DecodedString> MTPPacketCodec::decodeString(
    std::span<const std::uint8_t> bytes, std::ptrdiff_t offset)
{
    // nullopt for a negative offset or one at or past the end.
    if (offset < 0 || std::size_t(offset) >= bytes.size()) return std::nullopt;
    const std::size_t start = std::size_t(offset);
    const std::size_t count = bytes[start];
    if (count == 0) return DecodedString { {}, 1 };
    // The count byte is followed by count 2-byte units; a count of 4 needs 9 bytes from start.
    if (bytes.size() < start + 1 + 2 * count) return std::nullopt;
    // The last unit is the terminator; phones do not always write it as zero, so it is skipped unread.
    return DecodedString { utf8FromUnits(bytes, start + 1, count - 1), 1 + 2 * count };
}

std::optional<std::chrono::system_clock::time_point> MTPPacketCodec::parseMTPDate(std::string_view text)
{
    // Surrounding white space, ASCII or Unicode, is dropped first; nothing left means no date.
    const std::string_view value = trimmed(text);
    if (value.empty()) return std::nullopt;
    // Tried in order, the first that reads the whole text wins; phones differ in which form they write.
    std::vector<std::string_view> patterns;
    // Fraction patterns are tried only when the text has a dot.
    if (value.find('.') != std::string_view::npos) {
        patterns.push_back("YMDThms.F");
        patterns.push_back("Y-M-DTh:m:s.F");
    }
    for (std::string_view pattern : { "YMDThms", "Y-M-DTh:m:s", "Y-M-DTh:m:sZ", "Y-M-D h:m:s" })
        patterns.push_back(pattern);
    for (std::string_view pattern : patterns) {
        // timePoint can still fail for a local time mktime cannot represent; no later pattern is
        // tried then.
        if (auto fields = matchDatePattern(value, pattern)) return timePoint(*fields);
    }
    return std::nullopt;
}

std::string MTPPacketCodec::formatMTPDate(std::chrono::system_clock::time_point date)
{
    // Drops the fraction, then writes local time in the compact YMDThms form without a zone, which
    // parseMTPDate reads back as local time to the second.
    const std::time_t seconds
        = std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(date));
    std::tm local {};
    // localtime_r is the POSIX reentrant form, writing into local instead of a shared buffer.
    localtime_r(&seconds, &local);
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1,
        local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}
