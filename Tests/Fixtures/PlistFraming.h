#pragma once

#include "Bridge/CTypes.h"

class SocketStream;

// The framing of lockdownd and of the plist-speaking device services (house_arrest,
// installation_proxy, ...): a 4-byte big-endian length, then a plist, XML or binary.
class PlistFraming {
public:
    enum class Format { xml, binary };

    // The next framed plist; null when the connection ended or the body is not a plist.
    static PlistPtr read(SocketStream& stream);
    // Sends the length and the body with one write; false when the connection is gone.
    static bool write(SocketStream& stream, plist_t message, Format format = Format::xml);

    // Largest body accepted from a client; a longer length means the stream is out of step.
    static constexpr uint32_t maximumBodySize = 16 * 1024 * 1024;
};
