#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace OstraADBInternal {

// Strict UTF-8 check (no overlong forms, no surrogates, nothing above U+10FFFF), so that text taken from
// device bytes is always well formed before it reaches callers.
bool isValidUTF8(std::span<const uint8_t> bytes);
bool isValidUTF8(std::string_view text);

// The bytes as text when they are valid UTF-8, else nothing.
std::optional<std::string> decodeUTF8(std::span<const uint8_t> bytes);

} // namespace OstraADBInternal
