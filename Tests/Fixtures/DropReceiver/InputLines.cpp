/*
 * Buffers whatever the descriptor holds and hands it out as whole lines with any trailing carriage
 * return removed. A partial line is kept until its break arrives or the input ends.
 */
#include "InputLines.h"

#include <cerrno>
#include <unistd.h>
#include <utility>

namespace dropreceiver {

InputLines::InputLines(int descriptor)
    : m_descriptor(descriptor)
{
}

bool InputLines::readAvailable()
{
    char buffer[4096];
    const ssize_t count = ::read(m_descriptor, buffer, sizeof buffer);
    // An interrupted or would-block read is not the end of input; any other error counts as the
    // end.
    if (count < 0)
        return errno == EINTR || errno == EAGAIN;
    m_pending.append(buffer, size_t(count));
    // Reading zero bytes means the input has ended.
    return count > 0;
}

std::optional<std::string> InputLines::takeLine()
{
    const size_t end = m_pending.find('\n');
    if (end == std::string::npos)
        return std::nullopt;
    std::string line = m_pending.substr(0, end);
    m_pending.erase(0, end + 1);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

std::optional<std::string> InputLines::takeUnfinishedLine()
{
    if (m_pending.empty())
        return std::nullopt;
    return std::exchange(m_pending, {});
}

} // namespace dropreceiver
