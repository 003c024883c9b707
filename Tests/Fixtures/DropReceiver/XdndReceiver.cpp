#include "XdndReceiver.h"

#include "FolderCopy.h"
#include "Markers.h"
#include "TakenProperty.h"
#include "UriList.h"
#include "XcbReply.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace dropreceiver {

namespace {

// XdndEnter's flag that the source offers more types than the message holds, listed in XdndTypeList.
constexpr uint32_t moreThanThreeTypes = 1;
// XdndStatus's flags: the drop would be taken, and a position is wanted at every move of the pointer.
constexpr uint32_t acceptsDrop = 1;
constexpr uint32_t wantsEveryPosition = 2;
constexpr uint32_t maximumTypeCount = 0x10000;

std::string windowText(xcb_window_t window)
{
    return std::to_string(window);
}

} // namespace

XdndReceiver::XdndReceiver(
    xcb_connection_t* connection, xcb_window_t window, const XdndAtoms& atoms, std::filesystem::path folder)
    : m_connection(connection)
    , m_window(window)
    , m_atoms(atoms)
    , m_folder(std::move(folder))
{
}

void XdndReceiver::handleEvent(const xcb_generic_event_t& event)
{
    switch (event.response_type & 0x7f) {
    case 0:
        // A request about a window that is gone, typically a message to a source that has quit.
        printMarker("ignored x-error "
            + std::to_string(reinterpret_cast<const xcb_generic_error_t&>(event).error_code));
        break;
    case XCB_CLIENT_MESSAGE:
        handleClientMessage(reinterpret_cast<const xcb_client_message_event_t&>(event));
        break;
    case XCB_SELECTION_NOTIFY:
        handleSelectionNotify(reinterpret_cast<const xcb_selection_notify_event_t&>(event));
        break;
    case XCB_PROPERTY_NOTIFY:
        handlePropertyNotify(reinterpret_cast<const xcb_property_notify_event_t&>(event));
        break;
    default:
        // Exposures and the like: the server paints the plain background by itself.
        break;
    }
}

void XdndReceiver::handleClientMessage(const xcb_client_message_event_t& message)
{
    if (message.window != m_window || message.format != 32) {
        printMarker("ignored client-message " + std::to_string(message.type));
        return;
    }
    if (message.type == m_atoms.enter)
        handleEnter(message);
    else if (message.type == m_atoms.position)
        handlePosition(message);
    else if (message.type == m_atoms.leave)
        handleLeave(message);
    else if (message.type == m_atoms.drop)
        handleDrop(message);
    else
        printMarker("ignored client-message " + std::to_string(message.type));
}

void XdndReceiver::handleEnter(const xcb_client_message_event_t& message)
{
    const xcb_window_t source = message.data.data32[0];
    const uint32_t version = message.data.data32[1] >> 24;
    // Window 0 as a destination would send our answers to whatever is under the pointer.
    if (source == XCB_WINDOW_NONE) {
        printMarker("ignored enter without source");
        return;
    }
    if (version > xdndVersion) {
        printMarker("ignored enter version " + std::to_string(version));
        return;
    }
    // A new enter replaces a drag whose leave never came, as from a source that crashed.
    m_drag = Drag { source, offersUriList(message) };
    printMarker("enter");
}

bool XdndReceiver::offersUriList(const xcb_client_message_event_t& enter) const
{
    if ((enter.data.data32[1] & moreThanThreeTypes) == 0) {
        const uint32_t* types = enter.data.data32 + 2;
        return std::find(types, types + 3, m_atoms.uriList) != types + 3;
    }
    const xcb_get_property_cookie_t cookie = xcb_get_property(
        m_connection, 0, enter.data.data32[0], m_atoms.typeList, XCB_ATOM_ATOM, 0, maximumTypeCount);
    xcb_generic_error_t* rawError = nullptr;
    XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(m_connection, cookie, &rawError));
    XcbReply<xcb_generic_error_t> error(rawError);
    if (!reply || reply->type != XCB_ATOM_ATOM || reply->format != 32)
        return false;
    const auto* types = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    return std::find(types, types + count, m_atoms.uriList) != types + count;
}

bool XdndReceiver::isFromCurrentDrag(const xcb_client_message_event_t& message) const
{
    return m_drag && message.data.data32[0] == m_drag->source;
}

void XdndReceiver::handlePosition(const xcb_client_message_event_t& message)
{
    if (!isFromCurrentDrag(message)) {
        printMarker("ignored position from " + windowText(message.data.data32[0]));
        return;
    }
    // The whole window is one place to drop on, so an empty rectangle: the source keeps sending
    // positions, and each gets its answer.
    m_drag->accepting = m_drag->offersUriList;
    const uint32_t flags = m_drag->accepting ? acceptsDrop | wantsEveryPosition : 0;
    const xcb_atom_t action = m_drag->accepting ? m_atoms.actionCopy : xcb_atom_t(XCB_ATOM_NONE);
    sendToSource(m_drag->source, m_atoms.status, { m_window, flags, 0, 0, action });
    // Printed only once the server has passed the answer on, so that a test that releases the button
    // on this line finds the source knowing it.
    roundTrip();
    printMarker(m_drag->accepting ? "status accept" : "status refuse");
}

void XdndReceiver::handleLeave(const xcb_client_message_event_t& message)
{
    if (!isFromCurrentDrag(message)) {
        printMarker("ignored leave from " + windowText(message.data.data32[0]));
        return;
    }
    m_drag.reset();
    printMarker("leave");
}

void XdndReceiver::handleDrop(const xcb_client_message_event_t& message)
{
    if (!isFromCurrentDrag(message)) {
        printMarker("ignored drop from " + windowText(message.data.data32[0]));
        return;
    }
    const Drag drag = *m_drag;
    m_drag.reset();
    // The property that carries the data is ours alone: while one drop's data is still on its way,
    // another drop cannot be taken.
    if (!drag.accepting || m_request) {
        sendFinished(drag.source, false);
        roundTrip();
        printMarker("finished refused");
        return;
    }
    // The drop's time picks the data of this drop, even when the source has moved on to another drag.
    const xcb_timestamp_t time = message.data.data32[2];
    xcb_convert_selection(m_connection, m_window, m_atoms.selection, m_atoms.uriList, m_atoms.dropData, time);
    xcb_flush(m_connection);
    m_request = DataRequest { drag.source, time };
    printMarker("asked");
}

bool XdndReceiver::isAwaitingAnswer() const
{
    return m_request && !m_request->incremental;
}

void XdndReceiver::handleSelectionNotify(const xcb_selection_notify_event_t& notification)
{
    if (notification.requestor != m_window || notification.selection != m_atoms.selection) {
        printMarker("ignored selection-notify");
        return;
    }
    if (m_abandonedRequestTime && (!isAwaitingAnswer() || notification.time == *m_abandonedRequestTime))
        takeLateAnswer(notification);
    else if (isAwaitingAnswer())
        takeAnswer(notification);
    else
        printMarker("ignored selection-notify");
}

void XdndReceiver::takeLateAnswer(const xcb_selection_notify_event_t& notification)
{
    m_abandonedRequestTime.reset();
    size_t byteCount = 0;
    if (notification.property != XCB_ATOM_NONE) {
        if (const std::optional<TakenProperty> taken
            = TakenProperty::take(m_connection, m_window, notification.property))
            byteCount = taken->bytes.size();
    }
    printMarker("late-answer " + std::to_string(byteCount));
}

void XdndReceiver::takeAnswer(const xcb_selection_notify_event_t& notification)
{
    // No property: the source could not give the list, which is as good as an empty one.
    if (notification.property == XCB_ATOM_NONE) {
        deliver({});
        return;
    }
    std::optional<TakenProperty> taken = TakenProperty::take(m_connection, m_window, notification.property);
    if (!taken) {
        deliver({});
        return;
    }
    // Deleting the INCR property (done by taking it) asks the source for the first chunk.
    if (taken->type == m_atoms.incremental) {
        m_request->incremental = true;
        m_request->property = notification.property;
        return;
    }
    deliver(taken->bytes);
}

void XdndReceiver::handlePropertyNotify(const xcb_property_notify_event_t& notification)
{
    // Our own deletions notify us as well; only a new chunk written by the source matters.
    if (!m_request || !m_request->incremental || notification.window != m_window
        || notification.atom != m_request->property || notification.state != XCB_PROPERTY_NEW_VALUE)
        return;
    const std::optional<TakenProperty> chunk = TakenProperty::take(m_connection, m_window, notification.atom);
    if (!chunk || chunk->type == XCB_ATOM_NONE)
        return;
    // An empty chunk ends the transfer.
    if (chunk->bytes.empty()) {
        const std::string uriList = std::move(m_request->received);
        deliver(uriList);
        return;
    }
    m_request->received += chunk->bytes;
}

void XdndReceiver::deliver(const std::string& uriList)
{
    const xcb_window_t source = m_request->source;
    m_request.reset();
    const UriList list = UriList::parse(uriList);
    for (const std::string& url : list.skipped)
        printMarker("skipped " + url);
    copyIntoFolder(list.localPaths, m_folder);
    printMarker("received " + std::to_string(list.localPaths.size()));
    for (const std::string& path : list.localPaths)
        printMarker("item " + path);
    sendFinished(source, !list.localPaths.empty());
    roundTrip();
    printMarker("finished");
}

void XdndReceiver::giveUp()
{
    if (!m_request) {
        printMarker("nothing-to-give-up");
        return;
    }
    // Chunks already flowing carry no answer of their own to come late; they are simply left unread.
    if (!m_request->incremental)
        m_abandonedRequestTime = m_request->time;
    const xcb_window_t source = m_request->source;
    m_request.reset();
    sendFinished(source, false);
    roundTrip();
    printMarker("gave-up");
}

void XdndReceiver::sendToSource(xcb_window_t source, xcb_atom_t type, const std::array<uint32_t, 5>& data)
{
    xcb_client_message_event_t message {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    // The window a client message is about is the one it goes to: the source.
    message.window = source;
    message.type = type;
    std::copy(data.begin(), data.end(), message.data.data32);
    xcb_send_event(m_connection, 0, source, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
}

void XdndReceiver::sendFinished(xcb_window_t source, bool accepted)
{
    const xcb_atom_t action = accepted ? m_atoms.actionCopy : xcb_atom_t(XCB_ATOM_NONE);
    sendToSource(source, m_atoms.finished, { m_window, accepted ? 1u : 0u, action, 0, 0 });
}

// After a reply to a later request, the server has handled every request before it, the sent
// messages among them.
void XdndReceiver::roundTrip()
{
    xcb_flush(m_connection);
    XcbReply<xcb_get_input_focus_reply_t> reply(
        xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

} // namespace dropreceiver
