#pragma once

#include "XdndAtoms.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <xcb/xcb.h>

namespace dropreceiver {

// The target side of a drag and drop: answers the source's messages about a drag over the window, and
// on a drop asks for the list of files, copies them into the folder and tells the source it is done.
// What happens is printed as marker lines for the test that drives it.
class XdndReceiver {
public:
    XdndReceiver(xcb_connection_t* connection, xcb_window_t window, const XdndAtoms& atoms,
        std::filesystem::path folder);

    void handleEvent(const xcb_generic_event_t& event);
    // Stops waiting for the data of a drop, as a receiver that lost patience with a slow source.
    void giveUp();

private:
    // A drag over the window, from its XdndEnter until its XdndLeave or XdndDrop.
    struct Drag {
        xcb_window_t source = XCB_WINDOW_NONE;
        bool offersUriList = false;
        // What the last XdndStatus answered: the drop is taken only if the source was told so.
        bool accepting = false;
    };
    // The dropped list, asked for from the source's selection, until all of it has arrived.
    struct DataRequest {
        xcb_window_t source = XCB_WINDOW_NONE;
        xcb_timestamp_t time = XCB_CURRENT_TIME;
        // A large list comes in chunks, one property value after the other.
        bool incremental = false;
        xcb_atom_t property = XCB_ATOM_NONE;
        std::string received;
    };

    void handleClientMessage(const xcb_client_message_event_t& message);
    void handleEnter(const xcb_client_message_event_t& message);
    void handlePosition(const xcb_client_message_event_t& message);
    void handleLeave(const xcb_client_message_event_t& message);
    void handleDrop(const xcb_client_message_event_t& message);
    void handleSelectionNotify(const xcb_selection_notify_event_t& notification);
    void handlePropertyNotify(const xcb_property_notify_event_t& notification);

    bool isFromCurrentDrag(const xcb_client_message_event_t& message) const;
    bool offersUriList(const xcb_client_message_event_t& enter) const;
    bool isAwaitingAnswer() const;
    void takeAnswer(const xcb_selection_notify_event_t& notification);
    void takeLateAnswer(const xcb_selection_notify_event_t& notification);
    void deliver(const std::string& uriList);

    void sendToSource(xcb_window_t source, xcb_atom_t type, const std::array<uint32_t, 5>& data);
    void sendFinished(xcb_window_t source, bool accepted);
    void roundTrip();

    xcb_connection_t* m_connection;
    xcb_window_t m_window;
    XdndAtoms m_atoms;
    std::filesystem::path m_folder;
    std::optional<Drag> m_drag;
    std::optional<DataRequest> m_request;
    // The time of a request given up before the source answered it: its answer may still come.
    std::optional<xcb_timestamp_t> m_abandonedRequestTime;
};

} // namespace dropreceiver
