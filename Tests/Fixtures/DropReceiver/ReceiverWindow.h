#pragma once

#include "WindowGeometry.h"
#include "XdndAtoms.h"

#include <xcb/xcb.h>

namespace dropreceiver {

// The top-level window that takes drops. There is no window manager in the tests' display, so the
// window appears exactly where it is asked to.
xcb_window_t createReceiverWindow(xcb_connection_t* connection, const xcb_screen_t& screen,
    const WindowGeometry& geometry, const XdndAtoms& atoms);

// Maps the window and returns once it is visible: after it is mapped and first exposed, a pointer over
// it finds it, so a drag can reach it. False if the connection broke meanwhile.
bool showAndWaitUntilVisible(xcb_connection_t* connection, xcb_window_t window);

} // namespace dropreceiver
