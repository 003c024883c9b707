// Checks of the simulated iOS device's own logic, through the real libusbmuxd and libimobiledevice
// where a client library is the one that must understand it.

#include "Fixtures/EventWait.h"
#include "Fixtures/PlistFraming.h"
#include "Fixtures/PlistVariant.h"
#include "Fixtures/SimulatedIOSDevice.h"
#include "Fixtures/SimulatedLockdownService.h"
#include "Fixtures/SocketStream.h"
#include "Fixtures/UsbmuxFrameCodec.h"
#include "Services/iOS/LockdownSession.h"

#include <QtEndian>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <libimobiledevice/property_list_service.h>
#include <memory>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <usbmuxd.h>
#include <vector>

using namespace std::chrono_literals;

namespace {

const QString modernUdid = QStringLiteral("00008030-001A2B3C4D5E6F70");
const QString legacyUdid = QStringLiteral("0123456789abcdef0123456789abcdef01234567");

// Collects libusbmuxd's device events, which arrive on the library's own thread.
class EventRecorder {
public:
    // Holds one event as type, handle and UDID. The defaulted == and PrintTo let gtest compare and
    // print whole vectors of them. The listing test also reuses Event, putting the product id into
    // type.
    struct Event {
        int type = 0;
        quint32 handle = 0;
        QString udid;
        bool operator==(const Event&) const = default;
        friend void PrintTo(const Event& event, std::ostream* out)
        {
            *out << "{" << event.type << ", " << event.handle << ", " << event.udid.toStdString() << "}";
        }
    };

    // Static so it can be passed to the C library. The recorder arrives back as the user-data
    // pointer. It locks because the library calls it on its own thread, then wakes any waitFor.
    static void callback(const usbmuxd_event_t* event, void* recorder)
    {
        auto* self = static_cast<EventRecorder*>(recorder);
        const std::lock_guard lock(self->m_mutex);
        self->m_events.push_back(
            { event->event, event->device.handle, QString::fromLatin1(event->device.udid) });
        self->m_changed.notify_all();
    }

    // The events so far once there are at least count of them; a safety limit keeps a broken
    // simulator from hanging the run.
    std::vector<Event> waitFor(std::size_t count)
    {
        std::unique_lock lock(m_mutex);
        // wait_for with a predicate also returns when the backstop runs out, so the vector may
        // hold fewer than count events. The caller's EXPECT then reports the shortfall instead of
        // the run hanging.
        m_changed.wait_for(lock, EventWait::backstop, [&] { return m_events.size() >= count; });
        return m_events;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // Guarded by m_mutex, because it is written on the library's thread and read on the test's
    // thread.
    std::vector<Event> m_events;
};

TEST(SimulatedIOSDeviceTest, PointsLibusbmuxdAtItsSocketAndRestoresTheVariable)
{
    // A dummy address is set first, so the test can tell a restored value from one that was merely
    // unset.
    qputenv(SimulatedIOSDevice::socketAddressVariable, "UNIX:/nowhere");
    {
        // The override lasts only while the simulator exists, which is why the simulator lives in
        // its own block.
        SimulatedIOSDevice simulator;
        EXPECT_EQ(qgetenv(SimulatedIOSDevice::socketAddressVariable),
            "UNIX:" + simulator.socketPath().toLocal8Bit());
    }
    EXPECT_EQ(qgetenv(SimulatedIOSDevice::socketAddressVariable), "UNIX:/nowhere");
    // Unsetting afterwards keeps the dummy address away from later tests in the same process.
    qunsetenv(SimulatedIOSDevice::socketAddressVariable);
}

TEST(SimulatedIOSDeviceTest, ListsAttachedDevicesUnderTheirUdids)
{
    SimulatedIOSDevice simulator;
    // The second argument to withUdid is the usbmux handle; the listing below shows handles 4 and
    // 9.
    SimulatedDeviceProfile modern = SimulatedDeviceProfile::withUdid(modernUdid, 4);
    modern.productId = 0x12a8;
    SimulatedDeviceProfile legacy = SimulatedDeviceProfile::withUdid(legacyUdid, 9);
    legacy.productId = 0x1292;
    simulator.attach(modern);
    simulator.attach(legacy);
    EXPECT_EQ(modern.serialNumber(), QStringLiteral("00008030001A2B3C4D5E6F70"));

    usbmuxd_device_info_t* devices = nullptr;
    // The call returns the number of devices. The listing comes back in attach order, which the
    // vector comparison relies on.
    ASSERT_EQ(usbmuxd_get_device_list(&devices), 2);
    std::vector<EventRecorder::Event> listed;
    for (int index = 0; index < 2; ++index)
        listed.push_back({ int(devices[index].product_id), devices[index].handle,
            QString::fromLatin1(devices[index].udid) });
    // The array belongs to libusbmuxd and is freed through it.
    usbmuxd_device_list_free(&devices);
    EXPECT_EQ(
        listed, (std::vector<EventRecorder::Event> { { 0x12a8, 4, modernUdid }, { 0x1292, 9, legacyUdid } }));

    simulator.detach(legacyUdid);
    ASSERT_EQ(usbmuxd_get_device_list(&devices), 1);
    EXPECT_EQ(QString::fromLatin1(devices[0].udid), modernUdid);
    usbmuxd_device_list_free(&devices);
}

TEST(SimulatedIOSDeviceTest, ListenersHearPresentDevicesThenAttachAndDetach)
{
    SimulatedIOSDevice simulator;
    simulator.attach(SimulatedDeviceProfile::withUdid(legacyUdid, 2));

    EventRecorder recorder;
    usbmuxd_subscription_context_t subscription = nullptr;
    // The device attached before subscribing is reported first. Each waitFor finishes before the
    // next attach or detach, so the recorded order is fixed as add, add, remove.
    ASSERT_EQ(usbmuxd_events_subscribe(&subscription, &EventRecorder::callback, &recorder), 0);
    recorder.waitFor(1);
    simulator.attach(SimulatedDeviceProfile::withUdid(modernUdid, 5));
    recorder.waitFor(2);
    simulator.detach(legacyUdid);
    const std::vector<EventRecorder::Event> events = recorder.waitFor(3);
    // Unsubscribing ends the callbacks while the recorder they write into is still alive.
    usbmuxd_events_unsubscribe(subscription);

    // libusbmuxd reports a removal with the handle only.
    EXPECT_EQ(events,
        (std::vector<EventRecorder::Event> { { UE_DEVICE_ADD, 2, legacyUdid },
            { UE_DEVICE_ADD, 5, modernUdid }, { UE_DEVICE_REMOVE, 2, legacyUdid } }));
}

TEST(SimulatedIOSDeviceTest, RejectsDuplicateDevices)
{
    SimulatedIOSDevice simulator;
    simulator.attach(SimulatedDeviceProfile::withUdid(modernUdid, 1));
    // Each attach is refused: the same UDID again, a handle that is already used, and handle 0.
    // setFaults is also refused for a UDID that is not attached.
    EXPECT_THROW(simulator.attach(SimulatedDeviceProfile::withUdid(modernUdid, 2)), std::invalid_argument);
    EXPECT_THROW(simulator.attach(SimulatedDeviceProfile::withUdid(legacyUdid, 1)), std::invalid_argument);
    EXPECT_THROW(simulator.attach(SimulatedDeviceProfile::withUdid(legacyUdid, 0)), std::invalid_argument);
    EXPECT_THROW(simulator.setFaults(legacyUdid, {}), std::invalid_argument);
}

TEST(SimulatedIOSDeviceTest, RegisteredServiceServesTheConnectionToItsPort)
{
    SimulatedIOSDevice simulator;
    // The handler runs on a connection thread.
    std::mutex seenMutex;
    QString seenUdid;
    quint16 seenPort = 0;
    // Echoes each plist with the service's name added.
    simulator.registerService(
        QStringLiteral("com.example.echo"), [&](SimulatedServiceConnection& connection) {
            {
                const std::lock_guard lock(seenMutex);
                seenUdid = connection.udid;
                seenPort = connection.port;
            }
            // The loop stops when a read yields no plist, meaning the peer closed, or when a write
            // fails.
            while (PlistPtr request = PlistFraming::read(connection.stream)) {
                plist_dict_set_item(
                    request.get(), "Service", plist_new_string(connection.service.toUtf8().constData()));
                if (!PlistFraming::write(connection.stream, request.get(), PlistFraming::Format::binary))
                    return;
            }
        });
    simulator.attach(SimulatedDeviceProfile::withUdid(modernUdid));
    LockdownSession session(modernUdid);
    // Lockdown starts the registered service and hands back a descriptor whose port the handler
    // later sees.
    const ServiceDescriptorPtr descriptor = session.startService(QStringLiteral("com.example.echo"));

    property_list_service_client_t client = nullptr;
    ASSERT_EQ(property_list_service_client_new(session.device(), descriptor.get(), &client),
        PROPERTY_LIST_SERVICE_E_SUCCESS);
    const PlistPtr request = PlistVariant::toPlist(QVariantMap { { "Command", "Ping" }, { "Count", 3 } });
    // The request goes out as XML while the echo replies in binary, so the client library has to
    // parse the simulator's binary framing.
    EXPECT_EQ(property_list_service_send_xml_plist(client, request.get()), PROPERTY_LIST_SERVICE_E_SUCCESS);
    plist_t rawReply = nullptr;
    EXPECT_EQ(property_list_service_receive_plist(client, &rawReply), PROPERTY_LIST_SERVICE_E_SUCCESS);
    const PlistPtr reply(rawReply);
    property_list_service_client_free(client);

    // Count comes back as 3ULL because the plist integer converts to an unsigned 64-bit value.
    EXPECT_EQ(PlistVariant::fromPlist(reply.get()),
        QVariant(
            QVariantMap { { "Command", "Ping" }, { "Count", 3ULL }, { "Service", "com.example.echo" } }));
    const std::lock_guard lock(seenMutex);
    EXPECT_EQ(seenUdid, modernUdid);
    EXPECT_EQ(seenPort, descriptor->port);
}

TEST(SimulatedIOSDeviceTest, ServicePortBelongsToTheDeviceThatStartedIt)
{
    SimulatedIOSDevice simulator;
    simulator.registerService(QStringLiteral("com.example.idle"), [](SimulatedServiceConnection&) {});
    simulator.attach(SimulatedDeviceProfile::withUdid(modernUdid, 1));
    simulator.attach(SimulatedDeviceProfile::withUdid(legacyUdid, 2));
    LockdownSession session(modernUdid);
    const ServiceDescriptorPtr descriptor = session.startService(QStringLiteral("com.example.idle"));

    // Handle 1 is the modern device that started the service. The same port is refused on handle
    // 2, and so is the next port on handle 1.
    EXPECT_GE(usbmuxd_connect(1, descriptor->port), 0);
    EXPECT_LT(usbmuxd_connect(2, descriptor->port), 0);
    EXPECT_LT(usbmuxd_connect(1, quint16(descriptor->port + 1)), 0);
}

TEST(SimulatedIOSDeviceTest, DetachDropsOpenConnectionsAndRefusesNewOnes)
{
    SimulatedIOSDevice simulator;
    simulator.attach(SimulatedDeviceProfile::withUdid(modernUdid, 6));
    LockdownSession session(modernUdid);
    // The session works before the detach. After it, the session's open connection fails with
    // nullopt, and the lockdown port is refused for handle 6.
    ASSERT_TRUE(session.getStorageInfo().has_value());

    simulator.detach(modernUdid);
    EXPECT_EQ(session.getStorageInfo(), std::nullopt);
    EXPECT_LT(usbmuxd_connect(6, SimulatedDeviceRegistry::lockdownPort), 0);
}

TEST(SimulatedIOSDeviceTest, ShutsDownWithSessionsAndListenersStillOpen)
{
    // Held in a unique_ptr so the simulator can be destroyed while the session, service socket and
    // subscription are still open.
    auto simulator = std::make_unique<SimulatedIOSDevice>();
    simulator->registerService(
        QStringLiteral("com.example.wait"), [](SimulatedServiceConnection& connection) {
            char byte = 0;
            // Blocks until the connection closes, so shutdown has to end a handler that is
            // mid-read.
            while (connection.stream.readExactly(&byte, 1)) { }
        });
    simulator->attach(SimulatedDeviceProfile::withUdid(modernUdid));
    auto session = std::make_unique<LockdownSession>(modernUdid);
    const ServiceDescriptorPtr descriptor = session->startService(QStringLiteral("com.example.wait"));
    const int serviceSocket = usbmuxd_connect(1, descriptor->port);
    ASSERT_GE(serviceSocket, 0);
    EventRecorder recorder;
    usbmuxd_subscription_context_t subscription = nullptr;
    ASSERT_EQ(usbmuxd_events_subscribe(&subscription, &EventRecorder::callback, &recorder), 0);
    recorder.waitFor(1);

    // The simulator goes first and the client handles are closed after it; the test passes by
    // reaching its end.
    simulator.reset();
    // The library's handles still close without a hang or a broken-pipe signal.
    session.reset();
    usbmuxd_disconnect(serviceSocket);
    usbmuxd_events_unsubscribe(subscription);
}

TEST(SimulatedLockdownServiceTest, EchoesTheRequestAndRefusesUnknownOnes)
{
    // Drives the lockdown logic directly through the registry, with no socket, and answer()
    // replies at once.
    SimulatedDeviceRegistry registry;
    registry.attach(SimulatedDeviceProfile::withUdid(modernUdid), {});
    SimulatedLockdownService lockdown(registry, modernUdid);

    // An unknown request comes back echoed, with Error set to UnknownRequest.
    const PlistPtr unknown
        = lockdown.answer(PlistVariant::toPlist(QVariantMap { { "Request", "EnterRecovery" } }).get());
    EXPECT_EQ(PlistVariant::fromPlist(unknown.get()),
        QVariant(QVariantMap { { "Request", "EnterRecovery" }, { "Error", "UnknownRequest" } }));

    // A known domain and key echo the request and add the profile's value of 128,000,000,000.
    const PlistPtr value = lockdown.answer(PlistVariant::toPlist(
        QVariantMap { { "Request", "GetValue" }, { "Domain", "com.apple.disk_usage" },
            { "Key", "TotalDiskCapacity" } }).get());
    EXPECT_EQ(PlistVariant::fromPlist(value.get()),
        QVariant(QVariantMap { { "Request", "GetValue" }, { "Domain", "com.apple.disk_usage" },
            { "Key", "TotalDiskCapacity" }, { "Value", 128'000'000'000ULL } }));

    // A key with no value in the empty domain is answered with MissingValue.
    const PlistPtr missing = lockdown.answer(
        PlistVariant::toPlist(QVariantMap { { "Request", "GetValue" }, { "Key", "BatteryLevel" } }).get());
    EXPECT_EQ(PlistVariant::fromPlist(missing.get()),
        QVariant(QVariantMap {
            { "Request", "GetValue" }, { "Key", "BatteryLevel" }, { "Error", "MissingValue" } }));

    // StartService before StartSession is refused with NoRunningSession.
    const PlistPtr withoutSession = lockdown.answer(PlistVariant::toPlist(
        QVariantMap { { "Request", "StartService" },
            { "Service", "com.apple.afc" } }).get());
    EXPECT_EQ(
        PlistVariant::fromPlist(withoutSession.get()).toMap().value("Error"), QVariant("NoRunningSession"));

    // A HostID the device does not recognise makes StartSession fail with InvalidHostID.
    const PlistPtr strangerHost = lockdown.answer(PlistVariant::toPlist(
        QVariantMap { { "Request", "StartSession" },
            { "HostID", "SOMEONE-ELSE" } }).get());
    EXPECT_EQ(PlistVariant::fromPlist(strangerHost.get()).toMap().value("Error"), QVariant("InvalidHostID"));
}

TEST(UsbmuxFrameCodecTest, EncodesTheHeaderAndDecodesItBack)
{
    const PlistPtr body = PlistVariant::toPlist(QVariantMap { { "MessageType", "ListDevices" } });
    // Each frame starts with four little-endian 32-bit words: the total length, then 1, then 8,
    // then the tag (42 here). The XML body follows at byte 16.
    const QByteArray frame = UsbmuxFrameCodec::encode(body.get(), 42);

    ASSERT_GT(frame.size(), 16);
    EXPECT_EQ(qFromLittleEndian<quint32>(frame.constData()), quint32(frame.size()));
    EXPECT_EQ(qFromLittleEndian<quint32>(frame.constData() + 4), 1u);
    EXPECT_EQ(qFromLittleEndian<quint32>(frame.constData() + 8), 8u);
    EXPECT_EQ(qFromLittleEndian<quint32>(frame.constData() + 12), 42u);
    EXPECT_TRUE(frame.mid(16).startsWith("<?xml"));

    const std::optional<UsbmuxFrameCodec::Frame> decoded = UsbmuxFrameCodec::decode(frame);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->tag, 42u);
    EXPECT_EQ(PlistVariant::fromPlist(decoded->body.get()),
        QVariant(QVariantMap { { "MessageType", "ListDevices" } }));
}

TEST(UsbmuxFrameCodecTest, RejectsMalformedFrames)
{
    const PlistPtr body = PlistVariant::toPlist(QVariantMap { { "MessageType", "Listen" } });
    const QByteArray frame = UsbmuxFrameCodec::encode(body.get(), 1);
    // Each copy breaks one thing: the second word is set to 0, the length is one more than the
    // real size, or the body is replaced by 'x' bytes while the length stays correct.
    QByteArray binaryProtocol = frame;
    qToLittleEndian<quint32>(0, binaryProtocol.data() + 4);
    QByteArray wrongLength = frame;
    qToLittleEndian<quint32>(quint32(frame.size() + 1), wrongLength.data());
    QByteArray notAPlist = frame.left(16) + QByteArray(frame.size() - 16, 'x');

    // Ten bytes is shorter than the 16-byte header.
    EXPECT_FALSE(UsbmuxFrameCodec::decode(frame.left(10)).has_value());
    EXPECT_FALSE(UsbmuxFrameCodec::decode(binaryProtocol).has_value());
    EXPECT_FALSE(UsbmuxFrameCodec::decode(wrongLength).has_value());
    EXPECT_FALSE(UsbmuxFrameCodec::decode(notAPlist).has_value());
}

} // namespace
