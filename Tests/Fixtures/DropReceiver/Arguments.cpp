/*
 * Turns the command line into a folder and a window geometry, or into the text that says why it
 * cannot. Options come as name and value pairs in any order, and a later option replaces an
 * earlier one. The geometry is four comma-separated whole numbers, checked against the 16-bit
 * ranges that the window's position and size are stored in.
 */
#include "Arguments.h"

#include <charconv>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

namespace dropreceiver {

namespace {

constexpr const char* usage = "usage: drop-receiver --folder <path> --geometry X,Y,W,H";

// from_chars must consume the whole text, so "12px", "", " 5" and "+5" are refused. A value beyond
// long's range fails with result_out_of_range and is refused too.
std::optional<long> parseNumber(std::string_view text)
{
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// There is always at least one part: "1,2,,4" gives "1", "2", "", "4". An empty text gives one
// empty part, which parseNumber later refuses.
std::vector<std::string_view> splitAtCommas(std::string_view text)
{
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (size_t comma = text.find(','); comma != std::string_view::npos; comma = text.find(',', start)) {
        parts.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

std::optional<WindowGeometry> parseGeometry(std::string_view text)
{
    const std::vector<std::string_view> parts = splitAtCommas(text);
    if (parts.size() != 4)
        return std::nullopt;
    std::optional<long> numbers[4];
    for (size_t i = 0; i < 4; ++i)
        numbers[i] = parseNumber(parts[i]);
    for (const auto& number : numbers) {
        if (!number)
            return std::nullopt;
    }
    // A position may be negative, within -32768..32767. A size must be 1..65535, because a window
    // of zero width or height cannot be created.
    const auto fitsPosition = [](long value) {
        return value >= std::numeric_limits<int16_t>::min() && value <= std::numeric_limits<int16_t>::max();
    };
    const auto fitsSize
        = [](long value) { return value > 0 && value <= std::numeric_limits<uint16_t>::max(); };
    if (!fitsPosition(*numbers[0]) || !fitsPosition(*numbers[1]) || !fitsSize(*numbers[2])
        || !fitsSize(*numbers[3]))
        return std::nullopt;
    // None of these casts can lose anything, since the ranges were just checked.
    return WindowGeometry { int16_t(*numbers[0]), int16_t(*numbers[1]), uint16_t(*numbers[2]),
        uint16_t(*numbers[3]) };
}

} // namespace

std::variant<Arguments, std::string> parseArguments(int argc, char** argv)
{
    std::optional<std::filesystem::path> folder;
    std::optional<WindowGeometry> geometry;
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        // An option with nothing after it, such as a trailing --folder, is a usage error.
        if (i + 1 >= argc)
            return std::string(usage);
        const std::string_view value = argv[++i];
        if (option == "--folder") {
            folder = std::filesystem::path(value);
        } else if (option == "--geometry") {
            geometry = parseGeometry(value);
            if (!geometry)
                return "bad geometry " + std::string(value);
        } else {
            // An unknown option is a usage error even when a value follows it.
            return std::string(usage);
        }
    }
    if (!folder || !geometry)
        return std::string(usage);
    std::error_code error;
    // If the check fails, error is set and the call returns false, so the case reads as no such
    // folder.
    if (!std::filesystem::is_directory(*folder, error))
        return "no such folder " + folder->string();
    // The folder is made absolute against the current working directory: "--folder out" run from
    // /tmp gives /tmp/out.
    return Arguments { std::filesystem::absolute(*folder, error), *geometry };
}

} // namespace dropreceiver
