/*
 * Wraps one socket descriptor with loops that move whole buffers. readExactly and writeAll repeat
 * recv and send until the full count has moved, and retry when a signal interrupts them. Writers
 * are serialized by a mutex. shutdown and stopReading only end directions of the socket, and the
 * destructor is what finally closes the descriptor.
 */
#include "SocketStream.h"

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

SocketStream::SocketStream(int fd)
    : m_fd(fd)
{
}

SocketStream::~SocketStream()
{
    // A negative descriptor is never closed.
    if (m_fd >= 0) ::close(m_fd);
}

bool SocketStream::readExactly(void* buffer, std::size_t size)
{
    auto* bytes = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        // A recv of 0 means the peer closed, which falls through to false. Sixteen bytes arriving
        // as 10 then 6 take done from 0 to 10 to 16.
        const ssize_t received = ::recv(m_fd, bytes + done, size - done, 0);
        if (received > 0) {
            done += std::size_t(received);
            continue;
        }
        if (received < 0 && errno == EINTR) continue;
        return false;
    }
    return true;
}

bool SocketStream::writeAll(const void* buffer, std::size_t size)
{
    // Held for the whole loop, so another writer's bytes cannot land between the pieces of this
    // buffer.
    const std::lock_guard lock(m_writeMutex);
    const auto* bytes = static_cast<const char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        // MSG_NOSIGNAL: a client that hung up must end this connection, not the test process.
        const ssize_t sent = ::send(m_fd, bytes + done, size - done, MSG_NOSIGNAL);
        if (sent > 0) {
            done += std::size_t(sent);
            continue;
        }
        if (sent < 0 && errno == EINTR) continue;
        return false;
    }
    return true;
}

void SocketStream::shutdown()
{
    ::shutdown(m_fd, SHUT_RDWR);
}

void SocketStream::stopReading()
{
    ::shutdown(m_fd, SHUT_RD);
}
