#pragma once

#include "NameFolding.h"
#include "StorageNameFoldingTable.h"

#include <algorithm>
#include <iterator>
#include <string>

// How the played phones' shared storage compares names (the fake adb tool's and the simulated MTP
// phone's). Plain C++, for the fake tool and the protocol fixtures alike.
namespace StorageNameFolding {

using Folding = NameFolding;

namespace Detail {

// The code points of a UTF-8 name; a byte that is not part of UTF-8 stands for itself, apart from every
// code point.
inline std::u32string codePoints(const std::string& name)
{
    std::u32string result;
    for (size_t i = 0; i < name.size();) {
        const unsigned char lead = static_cast<unsigned char>(name[i]);
        const size_t length = lead < 0x80 ? 1
            : (lead >> 5) == 6            ? 2
            : (lead >> 4) == 14           ? 3
            : (lead >> 3) == 30           ? 4
                                          : 0;
        bool valid = length > 0 && i + length <= name.size();
        char32_t code = lead;
        if (valid && length > 1) {
            code = lead & (0x7F >> length);
            for (size_t k = 1; k < length; ++k) {
                const unsigned char next = static_cast<unsigned char>(name[i + k]);
                valid = valid && (next >> 6) == 2;
                code = (code << 6) | (next & 0x3F);
            }
        }
        if (!valid) {
            result.push_back(char32_t(0x110000 + lead));
            ++i;
            continue;
        }
        result.push_back(code);
        i += length;
    }
    return result;
}

inline unsigned int combiningClass(char32_t code)
{
    const auto* begin = std::begin(Table::combiningClasses);
    const auto* end = std::end(Table::combiningClasses);
    const auto* found = std::lower_bound(
        begin, end, code, [](const auto& entry, char32_t wanted) { return entry[0] < wanted; });
    return found != end && (*found)[0] == code ? (*found)[1] : 0;
}

inline void appendUnicodeFolding(char32_t code, std::u32string& result)
{
    // Hangul syllables decompose by rule into their leading consonant, vowel and trailing consonant.
    if (code >= 0xAC00 && code <= 0xD7A3) {
        const char32_t index = code - 0xAC00;
        result.push_back(0x1100 + index / 588);
        result.push_back(0x1161 + (index % 588) / 28);
        if (index % 28)
            result.push_back(0x11A7 + index % 28);
        return;
    }
    const auto* begin = std::begin(Table::foldings);
    const auto* end = std::end(Table::foldings);
    const auto* found = std::lower_bound(
        begin, end, code, [](const auto& entry, char32_t wanted) { return entry[0] < wanted; });
    if (found == end || (*found)[0] != code) {
        result.push_back(code);
        return;
    }
    for (size_t k = 1; k < 5 && (*found)[k]; ++k)
        result.push_back((*found)[k]);
}

} // namespace Detail

// The name as the storage finds it: two names of one folded form are one name there.
inline std::u32string folded(const std::string& name, Folding folding)
{
    const std::u32string points = Detail::codePoints(name);
    if (folding == Folding::exact)
        return points;
    std::u32string result;
    result.reserve(points.size());
    for (const char32_t code : points) {
        if (folding == Folding::asciiLetters || code >= 0x110000)
            result.push_back(code >= U'A' && code <= U'Z' ? code + (U'a' - U'A') : code);
        else
            Detail::appendUnicodeFolding(code, result);
    }
    if (folding == Folding::unicode) {
        // Canonical order: each run of combining marks sorted by class, marks of one class kept in order.
        for (size_t start = 0; start < result.size();) {
            size_t end = start;
            while (end < result.size() && Detail::combiningClass(result[end]) != 0)
                ++end;
            std::stable_sort(result.begin() + std::ptrdiff_t(start), result.begin() + std::ptrdiff_t(end),
                [](char32_t a, char32_t b) { return Detail::combiningClass(a) < Detail::combiningClass(b); });
            start = end == start ? start + 1 : end;
        }
    }
    return result;
}

inline bool isSameName(const std::string& first, const std::string& second, Folding folding)
{
    return first == second
        || (folding != Folding::exact && folded(first, folding) == folded(second, folding));
}

} // namespace StorageNameFolding
