/*
 * Validates UTF-8 one sequence at a time. The lead byte fixes the sequence length and the allowed
 * range of the second byte, and every later byte must lie in the continuation range 0x80–0xBF.
 * decodeUTF8 copies the bytes into a string only after the whole span has passed.
 */
#include "UTF8.h"

namespace OstraADBInternal {

bool isValidUTF8(std::span<const uint8_t> bytes)
{
    std::size_t i = 0;
    const std::size_t size = bytes.size();
    while (i < size) {
        const uint8_t lead = bytes[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        uint8_t low = 0x80;
        uint8_t high = 0xBF;
        // Lead bytes 0x80–0xC1 and 0xF5–0xFF fall to the final else and are rejected; 0xC0 and
        // 0xC1 could only begin overlong two-byte forms.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0)
                low = 0xA0; // overlong
            if (lead == 0xED)
                high = 0x9F; // surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                low = 0x90; // overlong
            if (lead == 0xF4)
                high = 0x8F; // above U+10FFFF
        } else {
            return false;
        }
        // This is checked before any continuation byte is read, so a cut-off sequence is rejected
        // without reading past the span. For example, lead 0xE2 with only two bytes left gives 2 <
        // 3 and returns false.
        if (size - i < length)
            return false;
        if (bytes[i + 1] < low || bytes[i + 1] > high)
            return false;
        for (std::size_t k = 2; k < length; ++k) {
            if (bytes[i + k] < 0x80 || bytes[i + k] > 0xBF)
                return false;
        }
        i += length;
    }
    return true;
}

bool isValidUTF8(std::string_view text)
{
    return isValidUTF8(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::optional<std::string> decodeUTF8(std::span<const uint8_t> bytes)
{
    if (!isValidUTF8(bytes))
        return std::nullopt;
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

} // namespace OstraADBInternal
