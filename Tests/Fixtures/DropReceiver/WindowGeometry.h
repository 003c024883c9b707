/*
 * Position and size of a window, all four zero by default.
 */
#pragma once

#include <cstdint>

namespace dropreceiver {

struct WindowGeometry {
    int16_t x = 0;
    int16_t y = 0;
    uint16_t width = 0;
    uint16_t height = 0;
};

} // namespace dropreceiver
