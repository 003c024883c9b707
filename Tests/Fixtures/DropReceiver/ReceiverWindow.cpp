/*
 * Creates the drop target window on the root window, with a white background and a name, and marks
 * it XdndAware with the protocol version it speaks. Showing it maps the window, then blocks on the
 * event queue until the server has mapped and then exposed it. Any other events read while waiting
 * are discarded.
 */
#include "ReceiverWindow.h"

#include "XcbReply.h"

#include <cstring>

namespace dropreceiver {

namespace {

void setWindowName(xcb_connection_t* connection, xcb_window_t window)
{
    // Written as an 8-bit STRING, without the terminating NUL.
    constexpr const char* name = "Drop receiver";
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
        uint32_t(std::strlen(name)), name);
}

} // namespace

xcb_window_t createReceiverWindow(xcb_connection_t* connection, const xcb_screen_t& screen,
    const WindowGeometry& geometry, const XdndAtoms& atoms)
{
    // The id is only reserved here; the window exists once the create request reaches the server.
    const xcb_window_t window = xcb_generate_id(connection);
    // Structure notifications tell when the window is mapped, property changes carry the chunks of a
    // large dropped list, and the first exposure tells that the window is on screen.
    const uint32_t values[] = { screen.white_pixel,
        XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_EXPOSURE };
    // The values follow the order of the mask bits: background pixel first, then the event mask.
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen.root, geometry.x, geometry.y,
        geometry.width, geometry.height, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen.root_visual,
        XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    setWindowName(connection, window);
    // Drag sources read this single atom-sized value, the protocol version, to decide whether and
    // how to talk to the window.
    xcb_change_property(
        connection, XCB_PROP_MODE_REPLACE, window, atoms.aware, XCB_ATOM_ATOM, 32, 1, &xdndVersion);
    return window;
}

bool showAndWaitUntilVisible(xcb_connection_t* connection, xcb_window_t window)
{
    xcb_map_window(connection, window);
    // Flushed so that the map request reaches the server before the wait for its events begins.
    xcb_flush(connection);
    bool mapped = false;
    while (true) {
        // A null event means the connection has broken.
        XcbReply<xcb_generic_event_t> event(xcb_wait_for_event(connection));
        if (!event)
            return false;
        // The high bit marks events sent by another client; masking it off lets those events match
        // as well.
        const uint8_t type = event->response_type & 0x7f;
        // An Expose that arrives before MapNotify is ignored, so only an exposure after mapping
        // returns.
        if (type == XCB_MAP_NOTIFY
            && reinterpret_cast<xcb_map_notify_event_t*>(event.get())->window == window)
            mapped = true;
        else if (type == XCB_EXPOSE && mapped
            && reinterpret_cast<xcb_expose_event_t*>(event.get())->window == window)
            return true;
    }
}

} // namespace dropreceiver
