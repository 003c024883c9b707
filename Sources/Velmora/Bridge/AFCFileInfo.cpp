#include "AFCFileInfo.h"

#include <charconv>
#include <cstring>
#include <string_view>

namespace {

// The whole text must be the number: no spaces, no trailing characters.
template <typename Integer> std::optional<Integer> parseDecimal(std::string_view text)
{
    Integer value {};
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, 10);
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

std::optional<qint64> parseSize(std::string_view text)
{
    // from_chars takes a minus but no plus; a plus must still be followed by digits ("+-1" is no number).
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        if (text.empty() || text.front() < '0' || text.front() > '9')
            return std::nullopt;
    }
    return parseDecimal<qint64>(text);
}

std::optional<QDateTime> parseModificationTime(std::string_view text)
{
    const std::optional<quint64> nanoseconds = parseDecimal<quint64>(text);
    if (!nanoseconds)
        return std::nullopt;
    // Milliseconds are as fine as a QDateTime goes; the fraction of a second is kept to that.
    return QDateTime::fromMSecsSinceEpoch(qint64(*nanoseconds / 1'000'000), Qt::UTC);
}

} // namespace

AFCFileInfo AFCFileInfo::fromList(const char* const* list)
{
    AFCFileInfo info;
    if (!list)
        return info;
    for (std::size_t index = 0; list[index] && list[index + 1]; index += 2) {
        const std::string_view key(list[index]);
        const std::string_view value(list[index + 1]);
        if (key == "st_ifmt") {
            info.isDirectory = value == "S_IFDIR";
            info.isSymbolicLink = value == "S_IFLNK";
        } else if (key == "st_size")
            info.size = parseSize(value).value_or(0);
        else if (key == "st_mtime") {
            // An unreadable time sets nothing.
            if (const std::optional<QDateTime> date = parseModificationTime(value))
                info.modifiedDate = date;
        }
    }
    return info;
}
