#pragma once

#include <string_view>

namespace dropreceiver {

// The test reads these lines while the program runs and waits on each of them: every line leaves the
// process at once instead of sitting in the buffer of a pipe.
void printMarker(std::string_view line);

} // namespace dropreceiver
