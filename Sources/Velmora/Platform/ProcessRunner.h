#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>
#include <stop_token>

// Runs one child process from an executable path and an argument list, never through a shell, and
// waits for it with a time limit. The child inherits the environment and working directory; its
// standard input is the null device and its standard error is discarded. It never outlives the
// application: it is killed when the application's process ends, however that ends.
class ProcessRunner {
public:
    enum class Output {
        discarded, // only the exit status counts
        captured, // standard output is collected to its end
    };

    struct Options {
        Output output = Output::discarded;
        std::chrono::milliseconds timeLimit { 30000 };
        // Called every pollInterval while the child runs, for callers that report progress meanwhile.
        std::function<void()> whileRunning;
        std::chrono::milliseconds pollInterval { 100 };
        // A stop request kills the child (looked at at least every pollInterval); the result then says
        // stopped. Long transfers use it both for cancellation and for ending a child that stalls.
        std::stop_token stop;
    };

    struct Result {
        bool started = false; // false: the program could not be started (see errorText)
        bool timedOut = false; // the child outlived the time limit and was killed
        bool stopped = false; // a stop request came while the child ran, and it was killed
        std::optional<int> exitStatus; // present only when the child exited by itself
        QByteArray standardOutput; // the captured form only
        QString errorText; // why the child could not start

        bool succeeded() const { return exitStatus == 0; }
    };

    static Result run(const QString& program, const QStringList& arguments, const Options& options);

    // How long a killed child is given to go before the runner stops waiting for it.
    static constexpr std::chrono::milliseconds killGrace { 2000 };
};
