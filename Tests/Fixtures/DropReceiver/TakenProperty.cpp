#include "TakenProperty.h"

#include "XcbReply.h"

namespace dropreceiver {

namespace {

// In 32-bit units: as much as the server will give in one reply; the loop below takes the rest if not.
constexpr uint32_t wholeValue = 0x1fffffff;

} // namespace

std::optional<TakenProperty> TakenProperty::take(
    xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property)
{
    TakenProperty taken;
    uint32_t offset = 0;
    while (true) {
        // The server deletes the property only with the reply that reaches its end, so asking for
        // deletion with every part is safe.
        const xcb_get_property_cookie_t cookie = xcb_get_property(
            connection, 1, window, property, XCB_GET_PROPERTY_TYPE_ANY, offset, wholeValue);
        xcb_generic_error_t* rawError = nullptr;
        XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection, cookie, &rawError));
        XcbReply<xcb_generic_error_t> error(rawError);
        if (!reply)
            return std::nullopt;
        taken.type = reply->type;
        const int length = xcb_get_property_value_length(reply.get());
        const char* value = static_cast<const char*>(xcb_get_property_value(reply.get()));
        if (length > 0)
            taken.bytes.append(value, size_t(length));
        if (reply->bytes_after == 0 || length <= 0)
            return taken;
        offset += uint32_t(length) / 4;
    }
}

} // namespace dropreceiver
