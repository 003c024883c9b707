#pragma once

#include <optional>
#include <xcb/xcb.h>

namespace dropreceiver {

// The highest version of the drag and drop protocol this program speaks; a source uses the lower of its
// own and this one, and one that insists on a later version is not understood.
constexpr uint32_t xdndVersion = 5;

// The atoms of the drag and drop protocol, plus the property into which the source writes the dropped
// list for us. Interned once at start, all requests sent before the first reply is awaited.
struct XdndAtoms {
    xcb_atom_t aware = XCB_ATOM_NONE;
    xcb_atom_t enter = XCB_ATOM_NONE;
    xcb_atom_t position = XCB_ATOM_NONE;
    xcb_atom_t status = XCB_ATOM_NONE;
    xcb_atom_t leave = XCB_ATOM_NONE;
    xcb_atom_t drop = XCB_ATOM_NONE;
    xcb_atom_t finished = XCB_ATOM_NONE;
    xcb_atom_t selection = XCB_ATOM_NONE;
    xcb_atom_t typeList = XCB_ATOM_NONE;
    xcb_atom_t actionCopy = XCB_ATOM_NONE;
    xcb_atom_t uriList = XCB_ATOM_NONE;
    xcb_atom_t incremental = XCB_ATOM_NONE;
    xcb_atom_t dropData = XCB_ATOM_NONE;

    static std::optional<XdndAtoms> intern(xcb_connection_t* connection);
};

} // namespace dropreceiver
