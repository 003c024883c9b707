#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>
#include <stop_token>

// Runs one "push" or "pull" of the adb tool and watches it until it exits. A stop request ends the tool
// (its child process is killed) rather than waiting for it, and so do a transfer that has stopped moving
// and the end of the application (TransferProcessRegistry); the caller then removes what the tool left
// half written.
class ADBTransferProcess {
public:
    // Monotonic time as the watch sees it; tests pass a clock that they move themselves.
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    enum class Outcome {
        succeeded, // the tool exited with status 0
        failed, // the tool exited with another status, or was killed by a signal
        stalled, // the watch ended the tool (see Watch)
        cancelled, // the stop request or the application's end ended the tool, or kept it from starting
    };

    struct Watch {
        std::chrono::milliseconds pollInterval { 100 };
        // Called after each pause while the tool runs, with the time since it started (by `clock`);
        // reports progress and returns the figure the stall rule looks at (bytes that have arrived, say),
        // or nothing when the transfer cannot be measured. `ending` is asked to stop once the tool is to
        // end (the stop request, the application's end): a look the poll makes on the phone ends with it,
        // so that a phone that no longer answers holds the tool's end up no longer than a pause.
        std::function<std::optional<qint64>(
            std::chrono::steady_clock::duration elapsed, std::stop_token ending)>
            poll;
        // The tool is ended when the polled figure has not changed for this long.
        std::optional<std::chrono::milliseconds> stallLimit;
        // The tool is ended when it has run this long.
        std::optional<std::chrono::milliseconds> timeLimit;
        Clock clock = [] { return std::chrono::steady_clock::now(); };
    };

    // The tool at adbPath with exactly these arguments, its output discarded. Throws
    // VelmoraError::fileIOError "Cannot run adb: <reason>" when it cannot be started.
    static Outcome run(
        const QString& adbPath, const QStringList& arguments, const Watch& watch, std::stop_token stop = {});
};
