#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

// Small requests to an X server that the tests on X displays make.
namespace XRequests {

// An X reply, freed with the C library as xcb asks.
template <typename Reply> using ReplyOf = std::unique_ptr<Reply, decltype(&std::free)>;

inline xcb_atom_t atomNamed(xcb_connection_t* connection, const char* name)
{
    const ReplyOf<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : XCB_ATOM_NONE;
}

// Waits for an answer of the server: every request sent before has reached it.
inline void roundTrip(xcb_connection_t* connection)
{
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

} // namespace XRequests
