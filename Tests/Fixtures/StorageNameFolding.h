#pragma once

#include <cctype>
#include <clocale>
#include <cwctype>
#include <locale.h>
#include <string>

// How the played phones' shared storage compares names (the fake adb tool's and the simulated MTP
// phone's): letter case does not count. Plain C++, for the fake tool and the protocol fixtures alike.
namespace StorageNameFolding {

// The name with every letter in one case, code point by code point: UTF-8 through the C library's
// Unicode tables, a byte that is not part of UTF-8 kept apart from every code point.
inline std::u32string folded(const std::string& name)
{
    static const locale_t unicode = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr));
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
        if (unicode)
            code = char32_t(::towlower_l(::towupper_l(wint_t(code), unicode), unicode));
        else if (code < 0x80)
            code = char32_t(std::tolower(int(code)));
        result.push_back(code);
        i += length;
    }
    return result;
}

inline bool isSameName(const std::string& first, const std::string& second)
{
    return first == second || folded(first) == folded(second);
}

} // namespace StorageNameFolding
