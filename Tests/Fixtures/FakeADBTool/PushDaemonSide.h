#pragma once

#include <string>

namespace fakeadb {

// What the phone's adbd does with the file a push writes, played beside the tool: a push that ends
// before a file is whole (the tool killed, the connection lost, the tool breaking off) leaves no part of
// it, as adbd removes the file it was writing when the connection goes. adbd outlives the tool, so a
// child process plays it: the tool tells it through a pipe which file it begins and when that file is
// whole, and when the pipe closes with a file begun and not finished the child removes that file. The
// child holds a shared lock on a file beside the tool for as long as it lives, on which the test fixture
// waits (FakeADB::waitUntilPushesEnd) before it looks at the phone.
class PushDaemonSide {
public:
    // Starts the child; throws ToolBreakdown when it cannot.
    explicit PushDaemonSide(const std::string& lockPath);
    // Closes the pipe: a file begun and not finished is then removed.
    ~PushDaemonSide();
    PushDaemonSide(const PushDaemonSide&) = delete;
    PushDaemonSide& operator=(const PushDaemonSide&) = delete;

    void begin(const std::string& path);
    void finish();

private:
    void send(const std::string& message);

    int m_pipe = -1;
};

} // namespace fakeadb
