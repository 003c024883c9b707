#pragma once

#include <cstddef>
#include <mutex>

// One connected socket of the simulated device, owned for its whole life: reads and writes whole
// buffers, and can be shut down from another thread to wake a reader blocked on it.
class SocketStream {
public:
    explicit SocketStream(int fd);
    ~SocketStream();

    SocketStream(const SocketStream&) = delete;
    SocketStream& operator=(const SocketStream&) = delete;

    int fd() const { return m_fd; }

    // Reads exactly size bytes; false when the peer closed the connection or the socket failed first.
    bool readExactly(void* buffer, std::size_t size);
    // Writes the whole buffer, in one send when the socket takes it all (so a reply never arrives in
    // pieces that a client might wait on); safe to call from several threads at once.
    bool writeAll(const void* buffer, std::size_t size);
    // Ends both directions: a blocked read returns false and the peer sees the connection close.
    // The descriptor itself stays open until the stream is destroyed, so its number is never reused
    // while another thread may still use it.
    void shutdown();
    // Ends the reading direction only: the peer can still read what was written, but its sends fail.
    void stopReading();

private:
    int m_fd;
    std::mutex m_writeMutex;
};
