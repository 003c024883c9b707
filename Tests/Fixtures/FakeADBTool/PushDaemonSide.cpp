#include "PushDaemonSide.h"

#include "ToolFailure.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace fakeadb {

namespace {

// Messages: 'B' and the path with a NUL after it when a file begins; 'E' when it is whole.
[[noreturn]] void watch(int pipe)
{
    std::string received;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(pipe, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        received.append(buffer, size_t(got));
    }
    std::string pending;
    for (size_t at = 0; at < received.size();) {
        if (received[at] == 'E') {
            pending.clear();
            ++at;
            continue;
        }
        const size_t end = received.find('\0', at);
        if (received[at] != 'B' || end == std::string::npos)
            break;
        pending = received.substr(at + 1, end - at - 1);
        at = end + 1;
    }
    if (!pending.empty())
        ::unlink(pending.c_str());
    ::_exit(0); // never flushes the tool's buffered output a second time
}

} // namespace

PushDaemonSide::PushDaemonSide(const std::string& lockPath)
{
    const int lock = ::open(lockPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (lock < 0)
        throw ToolBreakdown("fake adb: cannot open " + lockPath);
    while (::flock(lock, LOCK_SH) != 0 && errno == EINTR) { }
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        ::close(lock);
        throw ToolBreakdown("fake adb: cannot make a pipe");
    }
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(lock);
        ::close(ends[0]);
        ::close(ends[1]);
        throw ToolBreakdown("fake adb: cannot start the phone's side of the push");
    }
    if (child == 0) {
        ::close(ends[1]);
        // Lets go of whatever the runner reads from the tool, so that nothing waits for this child.
        const int null = ::open("/dev/null", O_RDWR);
        for (int standard = 0; standard < 3; ++standard)
            ::dup2(null, standard);
        watch(ends[0]); // the lock, inherited, is held until the child ends
    }
    ::close(ends[0]);
    ::close(lock); // the child's copy keeps it held
    m_pipe = ends[1];
}

PushDaemonSide::~PushDaemonSide()
{
    if (m_pipe >= 0)
        ::close(m_pipe);
}

void PushDaemonSide::begin(const std::string& path)
{
    send('B' + path + '\0');
}

void PushDaemonSide::finish()
{
    send("E");
}

void PushDaemonSide::send(const std::string& message)
{
    const char* bytes = message.data();
    size_t left = message.size();
    while (left > 0) {
        const ssize_t done = ::write(m_pipe, bytes, left);
        if (done < 0 && errno == EINTR)
            continue;
        if (done < 0)
            throw ToolBreakdown("fake adb: the phone's side of the push is gone");
        bytes += done;
        left -= size_t(done);
    }
}

} // namespace fakeadb
