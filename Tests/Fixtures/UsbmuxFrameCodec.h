#pragma once

#include "Bridge/CTypes.h"

#include <QByteArray>
#include <optional>

class SocketStream;

// Frames of the usbmuxd socket: a 16-byte little-endian header {total length including the header,
// version, message type, tag} and an XML plist body. Only the plist protocol (version 1, message 8)
// is spoken; libusbmuxd uses nothing else. Replies must be XML: libusbmuxd parses no binary here.
class UsbmuxFrameCodec {
public:
    struct Frame {
        quint32 tag = 0;
        PlistPtr body;
    };

    static constexpr quint32 headerSize = 16;
    static constexpr quint32 plistVersion = 1;
    static constexpr quint32 plistMessage = 8;
    // Largest frame accepted from a client; a longer length means the stream is out of step.
    static constexpr quint32 maximumFrameSize = 1024 * 1024;

    // usbmuxd's {MessageType "Result", Number number}: 0 done, 1 bad command, 2 bad device, 3 refused.
    static PlistPtr result(int number);

    static QByteArray encode(plist_t body, quint32 tag);
    // The body of one whole frame held in bytes; absent when the frame is malformed.
    static std::optional<Frame> decode(const QByteArray& bytes);

    // The next frame on the stream; absent when the connection ended or the frame is malformed.
    static std::optional<Frame> read(SocketStream& stream);
    static bool write(SocketStream& stream, plist_t body, quint32 tag);
};
