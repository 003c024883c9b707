#pragma once

#include <stdexcept>
#include <string>

namespace fakeadb {

// A command that fails the way adb or the phone's shell would: its message goes to standard error and
// the tool (or the shell line, for a command inside one) ends with the status.
class ToolFailure : public std::runtime_error {
public:
    explicit ToolFailure(const std::string& message, int status = 1)
        : std::runtime_error(message)
        , m_status(status)
    {
    }
    int status() const { return m_status; }

private:
    int m_status;
};

// The shell's "exit" builtin: ends the whole line with the status.
struct ShellExit {
    int status = 0;
};

// A fault of the played phone's own file system (an unreadable file, a link that leads nowhere): the
// tool ends with status 1 after saying what broke.
class ToolBreakdown : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace fakeadb
