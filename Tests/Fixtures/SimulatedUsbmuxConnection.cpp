#include "SimulatedUsbmuxConnection.h"

#include "PlistVariant.h"
#include "SimulatedDeviceRegistry.h"
#include "SimulatedLockdownService.h"
#include "SimulatedServiceConnection.h"
#include "SocketStream.h"
#include "UsbmuxFrameCodec.h"

#include <QtEndian>
#include <cstdlib>

namespace {

constexpr int badCommand = 1;

} // namespace

SimulatedUsbmuxConnection::SimulatedUsbmuxConnection(
    SimulatedDeviceRegistry& registry, std::shared_ptr<SocketStream> stream)
    : m_registry(registry)
    , m_stream(std::move(stream))
{
}

void SimulatedUsbmuxConnection::serve()
{
    while (std::optional<UsbmuxFrameCodec::Frame> frame = UsbmuxFrameCodec::read(*m_stream)) {
        plist_t request = frame->body.get();
        const QString type = PlistVariant::fromPlist(plist_dict_get_item(request, "MessageType")).toString();
        if (type == QLatin1String("Listen")) return listen(frame->tag);
        if (type == QLatin1String("Connect")) return connect(request, frame->tag);

        PlistPtr reply;
        if (type == QLatin1String("ListDevices")) {
            reply = m_registry.deviceList();
        } else if (type == QLatin1String("ReadPairRecord")) {
            reply = pairRecord();
        } else if (type == QLatin1String("ReadBUID")) {
            reply.reset(plist_new_dict());
            plist_dict_set_item(reply.get(), "BUID", plist_new_string(SimulatedLockdownService::systemBuid));
        } else {
            reply = UsbmuxFrameCodec::result(badCommand);
        }
        if (!UsbmuxFrameCodec::write(*m_stream, reply.get(), frame->tag)) return;
    }
}

void SimulatedUsbmuxConnection::listen(quint32 tag)
{
    m_registry.addListener(m_stream, tag);
    // The client sends nothing more; events go out from the registry until it hangs up.
    char ignored = 0;
    while (m_stream->readExactly(&ignored, 1)) { }
    m_registry.removeListener(m_stream.get());
}

void SimulatedUsbmuxConnection::connect(plist_t request, quint32 tag)
{
    const quint32 deviceId = PlistVariant::fromPlist(plist_dict_get_item(request, "DeviceID")).toUInt();
    // The port travels in network byte order inside the plist integer.
    const quint16 port = qFromBigEndian(
        quint16(PlistVariant::fromPlist(plist_dict_get_item(request, "PortNumber")).toUInt()));
    const SimulatedDeviceRegistry::ConnectTarget target = m_registry.connect(deviceId, port, m_stream);
    // Before the answer, so that the client's first send after it fails for certain.
    if (target.refusesRequests) m_stream->stopReading();
    const bool sent
        = UsbmuxFrameCodec::write(*m_stream, UsbmuxFrameCodec::result(int(target.result)).get(), tag);
    if (target.result != SimulatedDeviceRegistry::ConnectResult::connected) return;
    // A refusing device then hangs up, or a client waiting for an answer would wait for ever.
    if (target.refusesRequests) m_stream->shutdown();
    if (sent && !target.refusesRequests) {
        if (port == SimulatedDeviceRegistry::lockdownPort) {
            SimulatedLockdownService(m_registry, target.udid).serve(*m_stream);
        } else {
            SimulatedServiceConnection connection { *m_stream, target.udid, target.service, port };
            target.handler(connection);
        }
    }
    m_registry.disconnect(m_stream.get());
}

PlistPtr SimulatedUsbmuxConnection::pairRecord() const
{
    // With SSL off the library needs nothing of the record but the HostID.
    PlistPtr record(plist_new_dict());
    plist_dict_set_item(record.get(), "HostID", plist_new_string(SimulatedLockdownService::hostId));
    plist_dict_set_item(record.get(), "SystemBUID", plist_new_string(SimulatedLockdownService::systemBuid));
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(record.get(), &xml, &length);
    PlistPtr reply(plist_new_dict());
    plist_dict_set_item(reply.get(), "PairRecordData", plist_new_data(xml, length));
    std::free(xml);
    return reply;
}
