/*
 * Parses a dropped text/uri-list into local file paths plus the lines it could not use. The text
 * is split into lines, and blank lines and # comments are skipped. Each remaining line must be a
 * file URL on this computer, and its path is then percent-decoded. Matching is done by hand,
 * without a locale, so case folding touches only ASCII letters.
 */
#include "UriList.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace dropreceiver {

namespace {

bool equalsIgnoringCase(std::string_view text, std::string_view lowerCase)
{
    return text.size() == lowerCase.size()
        && std::equal(text.begin(), text.end(), lowerCase.begin(), [](char character, char lower) {
               return (character >= 'A' && character <= 'Z' ? char(character - 'A' + 'a') : character)
                   == lower;
           });
}

std::optional<int> hexDigit(char character)
{
    if (character >= '0' && character <= '9')
        return character - '0';
    if (character >= 'a' && character <= 'f')
        return character - 'a' + 10;
    if (character >= 'A' && character <= 'F')
        return character - 'A' + 10;
    return std::nullopt;
}

// A path with a broken escape or an escaped NUL names no file: nullopt.
std::optional<std::string> percentDecoded(std::string_view text)
{
    std::string decoded;
    decoded.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded += text[i];
            continue;
        }
        // A % needs two more characters. For "a%2", i is 1 and i + 2 is 3, which is not below the
        // size of 3, so the path is refused.
        if (i + 2 >= text.size())
            return std::nullopt;
        const std::optional<int> high = hexDigit(text[i + 1]);
        const std::optional<int> low = hexDigit(text[i + 2]);
        if (!high || !low || (*high == 0 && *low == 0))
            return std::nullopt;
        // "%2F" gives 2 * 16 + 15 = 47, a slash, which is then indistinguishable from a literal
        // one.
        decoded += char(*high * 16 + *low);
        i += 2;
    }
    return decoded;
}

// "file://" then an empty host or "localhost", then an absolute path; anything else is not a file of
// this computer.
std::optional<std::string> localPathOf(std::string_view url)
{
    constexpr std::string_view scheme = "file://";
    if (url.size() < scheme.size() || !equalsIgnoringCase(url.substr(0, scheme.size()), scheme))
        return std::nullopt;
    const std::string_view afterScheme = url.substr(scheme.size());
    const size_t pathStart = afterScheme.find('/');
    if (pathStart == std::string_view::npos)
        return std::nullopt;
    const std::string_view host = afterScheme.substr(0, pathStart);
    if (!host.empty() && !equalsIgnoringCase(host, "localhost"))
        return std::nullopt;
    std::string_view path = afterScheme.substr(pathStart);
    // A query or a fragment is no part of a file's path.
    if (path.find_first_of("?#") != std::string_view::npos)
        return std::nullopt;
    return percentDecoded(path);
}

std::vector<std::string_view> linesOf(std::string_view text)
{
    std::vector<std::string_view> lines;
    size_t start = 0;
    // A last line with no break is kept. A final break adds no empty line, since start then equals
    // the size.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

} // namespace

UriList UriList::parse(std::string_view text)
{
    // Some sources end the data with a NUL, as a C string.
    while (!text.empty() && text.back() == '\0')
        text.remove_suffix(1);
    // Empty text, or text made only of NULs, gives an empty list.
    UriList list;
    for (const std::string_view line : linesOf(text)) {
        // In the uri-list format, a line that starts with # is a comment.
        if (line.empty() || line.front() == '#')
            continue;
        if (std::optional<std::string> path = localPathOf(line))
            list.localPaths.push_back(std::move(*path));
        else
            list.skipped.emplace_back(line);
    }
    return list;
}

} // namespace dropreceiver
