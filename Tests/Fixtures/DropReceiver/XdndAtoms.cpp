/*
 * Turns the thirteen protocol and property names into atoms, sending every intern request before
 * reading any reply and filling one field per name; any reply that fails makes the whole result
 * empty.
 */
#include "XdndAtoms.h"

#include "XcbReply.h"

#include <array>
#include <cstring>
#include <utility>

namespace dropreceiver {

std::optional<XdndAtoms> XdndAtoms::intern(xcb_connection_t* connection)
{
    XdndAtoms atoms;
    // The declared size 13 must equal the count of pairs: with fewer pairs the trailing ones would
    // be null and strlen would be handed a null pointer.
    const std::array<std::pair<const char*, xcb_atom_t*>, 13> wanted { {
        { "XdndAware", &atoms.aware },
        { "XdndEnter", &atoms.enter },
        { "XdndPosition", &atoms.position },
        { "XdndStatus", &atoms.status },
        { "XdndLeave", &atoms.leave },
        { "XdndDrop", &atoms.drop },
        { "XdndFinished", &atoms.finished },
        { "XdndSelection", &atoms.selection },
        { "XdndTypeList", &atoms.typeList },
        { "XdndActionCopy", &atoms.actionCopy },
        { "text/uri-list", &atoms.uriList },
        { "INCR", &atoms.incremental },
        { "VELMORA_DROP_DATA", &atoms.dropData },
    } };
    std::array<xcb_intern_atom_cookie_t, wanted.size()> cookies;
    // Passing 0 as only-if-exists makes the server create a name it does not know yet, instead of
    // answering with none.
    for (size_t i = 0; i < wanted.size(); ++i)
        cookies[i] = xcb_intern_atom(connection, 0, uint16_t(std::strlen(wanted[i].first)), wanted[i].first);
    bool complete = true;
    for (size_t i = 0; i < wanted.size(); ++i) {
        // Every reply is collected, even after a failure, so that none is left behind in the connection.
        XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookies[i], nullptr));
        // With a null error pointer, xcb passes a failed request's error on to the event queue and
        // returns a null reply here.
        if (reply)
            *wanted[i].second = reply->atom;
        else
            complete = false;
    }
    if (!complete)
        return std::nullopt;
    return atoms;
}

} // namespace dropreceiver
