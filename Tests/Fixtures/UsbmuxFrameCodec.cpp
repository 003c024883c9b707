/*
 * Frames usbmux messages as a header of four little-endian 32-bit fields (total length, version,
 * message type, tag) followed by a plist body. encode builds a frame and write sends it whole.
 * decode checks one complete buffer, while read pulls the header and then the body from a stream.
 * Both share isAcceptable and frameWithBody, so the same header rules apply.
 */
#include "UsbmuxFrameCodec.h"

#include "SocketStream.h"

#include <QtEndian>
#include <cstdlib>

namespace {

struct Header {
    quint32 length = 0;
    quint32 version = 0;
    quint32 message = 0;
    quint32 tag = 0;
};

Header parseHeader(const char* bytes)
{
    return { qFromLittleEndian<quint32>(bytes), qFromLittleEndian<quint32>(bytes + 4),
        qFromLittleEndian<quint32>(bytes + 8), qFromLittleEndian<quint32>(bytes + 12) };
}

// The length counts the header, so it must exceed headerSize and an empty body is refused. The
// upper bound keeps read from allocating a body for any length a peer claims.
bool isAcceptable(const Header& header)
{
    return header.version == UsbmuxFrameCodec::plistVersion
        && header.message == UsbmuxFrameCodec::plistMessage && header.length > UsbmuxFrameCodec::headerSize
        && header.length <= UsbmuxFrameCodec::maximumFrameSize;
}

std::optional<UsbmuxFrameCodec::Frame> frameWithBody(quint32 tag, const char* body, quint32 size)
{
    plist_t message = nullptr;
    // A body that does not parse leaves message null, which gives nothing.
    plist_from_memory(body, size, &message);
    if (!message) return std::nullopt;
    return UsbmuxFrameCodec::Frame { tag, PlistPtr(message) };
}

} // namespace

PlistPtr UsbmuxFrameCodec::result(int number)
{
    // Example: result(0) gives {MessageType: "Result", Number: 0}.
    PlistPtr message(plist_new_dict());
    plist_dict_set_item(message.get(), "MessageType", plist_new_string("Result"));
    plist_dict_set_item(message.get(), "Number", plist_new_uint(uint64_t(number)));
    return message;
}

QByteArray UsbmuxFrameCodec::encode(plist_t body, quint32 tag)
{
    char* xml = nullptr;
    uint32_t xmlLength = 0;
    plist_to_xml(body, &xml, &xmlLength);
    QByteArray frame(qsizetype(headerSize), Qt::Uninitialized);
    // The length includes the header, so 300 bytes of XML give headerSize + 300.
    qToLittleEndian(quint32(headerSize + xmlLength), frame.data());
    qToLittleEndian(plistVersion, frame.data() + 4);
    qToLittleEndian(plistMessage, frame.data() + 8);
    qToLittleEndian(tag, frame.data() + 12);
    frame.append(xml, qsizetype(xmlLength));
    // The XML is copied into frame first, then its buffer is freed.
    std::free(xml);
    return frame;
}

std::optional<UsbmuxFrameCodec::Frame> UsbmuxFrameCodec::decode(const QByteArray& bytes)
{
    if (bytes.size() < qsizetype(headerSize)) return std::nullopt;
    const Header header = parseHeader(bytes.constData());
    // Exactly one frame is accepted, so trailing or missing bytes make the buffer fail.
    if (!isAcceptable(header) || qsizetype(header.length) != bytes.size()) return std::nullopt;
    return frameWithBody(header.tag, bytes.constData() + headerSize, header.length - headerSize);
}

std::optional<UsbmuxFrameCodec::Frame> UsbmuxFrameCodec::read(SocketStream& stream)
{
    char headerBytes[headerSize];
    if (!stream.readExactly(headerBytes, headerSize)) return std::nullopt;
    const Header header = parseHeader(headerBytes);
    if (!isAcceptable(header)) return std::nullopt;
    // isAcceptable already ensured length exceeds headerSize, so this size cannot wrap around.
    QByteArray body(qsizetype(header.length - headerSize), Qt::Uninitialized);
    if (!stream.readExactly(body.data(), std::size_t(body.size()))) return std::nullopt;
    return frameWithBody(header.tag, body.constData(), quint32(body.size()));
}

bool UsbmuxFrameCodec::write(SocketStream& stream, plist_t body, quint32 tag)
{
    const QByteArray frame = encode(body, tag);
    // One writeAll under the stream's write lock keeps the header and body together.
    return stream.writeAll(frame.constData(), std::size_t(frame.size()));
}
