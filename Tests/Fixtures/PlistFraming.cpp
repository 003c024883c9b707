/*
 * Reads and writes length-prefixed plists on a SocketStream. read takes 4 bytes, converts them
 * from big-endian, reads exactly that many body bytes and parses them. write serialises the plist,
 * puts its length in front and sends both as one buffer.
 */
#include "PlistFraming.h"

#include "SocketStream.h"

#include <QByteArray>
#include <QtEndian>
#include <cstdlib>

PlistPtr PlistFraming::read(SocketStream& stream)
{
    quint32 bigEndianLength = 0;
    if (!stream.readExactly(&bigEndianLength, sizeof bigEndianLength)) return nullptr;
    const quint32 length = qFromBigEndian(bigEndianLength);
    // A zero length, or one over maximumBodySize, gives null before any body bytes are read.
    if (length == 0 || length > maximumBodySize) return nullptr;
    QByteArray body(qsizetype(length), Qt::Uninitialized);
    if (!stream.readExactly(body.data(), length)) return nullptr;
    plist_t message = nullptr;
    // A body that does not parse leaves message null, so the returned pointer is null.
    plist_from_memory(body.constData(), length, &message);
    return PlistPtr(message);
}

bool PlistFraming::write(SocketStream& stream, plist_t message, Format format)
{
    char* body = nullptr;
    uint32_t length = 0;
    if (format == Format::binary)
        plist_to_bin(message, &body, &length);
    else
        plist_to_xml(message, &body, &length);
    if (!body) return false;
    QByteArray frame(4, Qt::Uninitialized);
    qToBigEndian(quint32(length), frame.data());
    frame.append(body, qsizetype(length));
    // The serialised body was allocated by libplist and is freed once copied into the frame.
    std::free(body);
    return stream.writeAll(frame.constData(), std::size_t(frame.size()));
}
