#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dropreceiver {

// The lines of a text/uri-list: the local paths of its file URLs in their order, and the URLs that name
// nothing on this computer.
struct UriList {
    std::vector<std::string> localPaths;
    std::vector<std::string> skipped;

    static UriList parse(std::string_view text);
};

} // namespace dropreceiver
