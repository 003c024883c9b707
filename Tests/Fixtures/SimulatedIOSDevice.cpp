/*
 * Runs the simulated usbmuxd. The constructor makes a private folder, binds a listening UNIX
 * socket in it, opens an eventfd used for waking, points USBMUXD_SOCKET_ADDRESS at the socket and
 * starts the accept thread. acceptLoop polls both descriptors and gives each accepted client a
 * SocketStream and its own thread, which runs SimulatedUsbmuxConnection against the shared
 * registry. Finished threads are joined on later passes of the loop. The destructor stops the
 * accept thread through the eventfd, shuts down the remaining streams, joins their threads and
 * restores the variable; device and service calls go straight to the registry.
 */
#include "SimulatedIOSDevice.h"

#include "SimulatedUsbmuxConnection.h"
#include "SocketStream.h"

#include <QDir>
#include <QFile>
#include <QtGlobal>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <stdexcept>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The address is built from the path in the file-name encoding. The size check keeps one byte of
// sun_path for the terminating zero, which the zero-initialised address supplies, so a path
// exactly as long as sun_path throws. On a bind or listen failure the socket is closed before
// throwing, so the descriptor does not leak.
int listenOn(const QString& path)
{
    const QByteArray encodedPath = QFile::encodeName(path);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (std::size_t(encodedPath.size()) >= sizeof address.sun_path)
        throw std::runtime_error("the simulated usbmuxd socket path is too long");
    std::memcpy(address.sun_path, encodedPath.constData(), std::size_t(encodedPath.size()));

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("cannot create the simulated usbmuxd socket");
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
        || ::listen(fd, 64) != 0) {
        ::close(fd);
        throw std::runtime_error("cannot listen on the simulated usbmuxd socket");
    }
    return fd;
}

} // namespace

SimulatedIOSDevice::SimulatedIOSDevice()
    : m_folder(QDir::tempPath() + QStringLiteral("/VelmoraIOSSimulator-XXXXXX"))
{
    // Nothing has been opened yet, so throwing here leaves no descriptor to close.
    if (!m_folder.isValid()) throw std::runtime_error("cannot create the simulated usbmuxd folder");
    m_listenFd = listenOn(socketPath());
    // Only the destructor writes to this descriptor; once it is readable, acceptLoop stops.
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC);
    if (m_wakeFd < 0) {
        ::close(m_listenFd);
        throw std::runtime_error("cannot create the simulated usbmuxd wake-up descriptor");
    }
    // The old value is kept only when the variable was set. This lets the destructor tell "was
    // unset" from "was set to an empty value" and restore the right one.
    if (qEnvironmentVariableIsSet(socketAddressVariable)) m_previousAddress = qgetenv(socketAddressVariable);
    qputenv(socketAddressVariable, "UNIX:" + QFile::encodeName(socketPath()));
    // The thread starts last because the loop uses both descriptors, which must already be open,
    // and it captures this.
    m_acceptThread = std::thread([this] { acceptLoop(); });
}

SimulatedIOSDevice::~SimulatedIOSDevice()
{
    // Writing 1 makes the eventfd readable, so the poll in acceptLoop returns and the loop exits;
    // the result of the write is not checked.
    const uint64_t wake = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_wakeFd, &wake, sizeof wake);
    // The accept thread is joined before the descriptors close and before the list is taken, so no
    // connection can be added once the list has been moved out.
    m_acceptThread.join();
    ::close(m_listenFd);
    ::close(m_wakeFd);

    // The list is moved out under the lock and handled without it, so the threads are joined with
    // the mutex free.
    std::list<Connection> connections;
    {
        const std::lock_guard lock(m_connectionsMutex);
        connections.swap(m_connections);
    }
    // Shutting a stream down ends the serve loop that reads it. Every stream is shut before any
    // join, so no join waits on a connection that is still open.
    for (Connection& connection : connections)
        connection.stream->shutdown();
    for (Connection& connection : connections)
        connection.thread.join();

    if (m_previousAddress)
        qputenv(socketAddressVariable, *m_previousAddress);
    else
        qunsetenv(socketAddressVariable);
}

QString SimulatedIOSDevice::socketPath() const
{
    return m_folder.filePath(QStringLiteral("usbmuxd"));
}

void SimulatedIOSDevice::attach(const SimulatedDeviceProfile& profile, const SimulatedDeviceFaults& faults)
{
    m_registry.attach(profile, faults);
}

void SimulatedIOSDevice::detach(const QString& udid)
{
    m_registry.detach(udid);
}

bool SimulatedIOSDevice::isAttached(const QString& udid) const
{
    return m_registry.isAttached(udid);
}

void SimulatedIOSDevice::setFaults(const QString& udid, const SimulatedDeviceFaults& faults)
{
    m_registry.setFaults(udid, faults);
}

SimulatedDeviceFaults SimulatedIOSDevice::faults(const QString& udid) const
{
    return m_registry.faults(udid);
}

void SimulatedIOSDevice::setDiskUsage(const QString& udid, const std::optional<QVariantMap>& diskUsage)
{
    m_registry.setDiskUsage(udid, diskUsage);
}

void SimulatedIOSDevice::registerService(const QString& service, SimulatedServiceHandler handler)
{
    m_registry.registerService(service, std::move(handler));
}

QStringList SimulatedIOSDevice::lockdownRequests(const QString& udid) const
{
    return m_registry.lockdownRequests(udid);
}

QStringList SimulatedIOSDevice::startedServices(const QString& udid) const
{
    return m_registry.startedServices(udid);
}

void SimulatedIOSDevice::acceptLoop()
{
    // Index 0 is the listening socket and index 1 is the wake-up eventfd; the timeout of -1 waits
    // without limit.
    pollfd watched[2] = { { m_listenFd, POLLIN, 0 }, { m_wakeFd, POLLIN, 0 } };
    for (;;) {
        watched[0].revents = watched[1].revents = 0;
        // EINTR only interrupts the wait, so the wait restarts. Any other poll failure ends the
        // loop with a warning, and no further clients are accepted after that.
        if (::poll(watched, 2, -1) < 0) {
            if (errno == EINTR) continue;
            qWarning("simulated usbmuxd: poll failed: %s", std::strerror(errno));
            return;
        }
        // The wake-up is checked before accepting, so a stop request wins even when a client is
        // waiting at the same time.
        if (watched[1].revents != 0) return;
        // A failed accept is ignored and the loop goes on.
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) startConnection(fd);
        // Ended connections are joined on each pass, so their threads do not pile up during a long
        // test.
        joinFinishedConnections();
    }
}

void SimulatedIOSDevice::startConnection(int fd)
{
    // The stream and the finished flag are shared with the thread. The list entry also keeps the
    // stream, so the destructor can shut it down.
    auto stream = std::make_shared<SocketStream>(fd);
    auto finished = std::make_shared<std::atomic<bool>>(false);
    const std::lock_guard lock(m_connectionsMutex);
    // Setting finished is the thread's last step, whether serve returned or threw, and
    // joinFinishedConnections joins only threads marked this way.
    std::thread thread([this, stream, finished] {
        try {
            SimulatedUsbmuxConnection(m_registry, stream).serve();
        } catch (const std::exception& error) {
            // A throwing service handler ends its connection, not the test run.
            qWarning("simulated usbmuxd: connection ended by an exception: %s", error.what());
        }
        finished->store(true);
    });
    m_connections.push_back({ std::move(stream), std::move(thread), std::move(finished) });
}

// Finished entries are spliced out under the lock, which moves the list nodes without copying
// them. next is taken before the splice because it moves it out of m_connections. The entries are
// then joined outside the lock, and those threads are already past their last step.
void SimulatedIOSDevice::joinFinishedConnections()
{
    std::list<Connection> finished;
    {
        const std::lock_guard lock(m_connectionsMutex);
        for (auto it = m_connections.begin(); it != m_connections.end();) {
            const auto next = std::next(it);
            if (it->finished->load()) finished.splice(finished.end(), m_connections, it);
            it = next;
        }
    }
    for (Connection& connection : finished)
        connection.thread.join();
}
