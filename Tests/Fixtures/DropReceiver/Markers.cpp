/*
 * Writes each marker as one line on standard output and flushes it straight away.
 */
#include "Markers.h"

#include <cstdio>

namespace dropreceiver {

void printMarker(std::string_view line)
{
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace dropreceiver
