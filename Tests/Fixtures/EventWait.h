#pragma once

#include <QSignalSpy>
#include <QTest>
#include <chrono>
#include <utility>

// Tests wait for what they need (a result, a state, a signal), never for a time: load on the machine
// can make a run slower, never fail it. Each wait still ends after the backstop, far past the test
// runner's own limit per test, so that a test run by hand that waits for something that never comes
// ends with a failure instead of hanging.
namespace EventWait {

inline constexpr std::chrono::milliseconds backstop = std::chrono::minutes(5);

} // namespace EventWait

// Handles events until condition() holds; false only when the backstop passed first.
template <typename Condition> bool waitUntil(Condition condition)
{
    return QTest::qWaitFor(std::move(condition), int(EventWait::backstop.count()));
}

// Handles events until the spy records one more signal; false only when the backstop passed first.
inline bool waitForSignal(QSignalSpy& spy)
{
    return spy.wait(int(EventWait::backstop.count()));
}
