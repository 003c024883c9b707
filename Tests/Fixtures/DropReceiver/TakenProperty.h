#pragma once

#include <optional>
#include <string>
#include <xcb/xcb.h>

namespace dropreceiver {

// A property's whole value, read and deleted from its window in one go: deleting it is what tells the
// owner of a selection that the value arrived (and, in an incremental transfer, asks for the next chunk).
struct TakenProperty {
    xcb_atom_t type = XCB_ATOM_NONE;
    std::string bytes;

    // An absent property comes back with type None and no bytes; nullopt only when the server refused
    // the read (the window is gone, say).
    static std::optional<TakenProperty> take(
        xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property);
};

} // namespace dropreceiver
