#include "ProcessRunner.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <algorithm>

#include <csignal>

#include <sys/prctl.h>
#include <unistd.h>

namespace {

int toWaitMilliseconds(std::chrono::milliseconds duration)
{
    return int(std::clamp<std::chrono::milliseconds::rep>(duration.count(), 0, 24 * 3600 * 1000));
}

} // namespace

ProcessRunner::Result ProcessRunner::run(
    const QString& program, const QStringList& arguments, const Options& options)
{
    Result result;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    if (options.output == Output::discarded) process.setStandardOutputFile(QProcess::nullDevice());
    // The child goes with the application also when the application is killed or crashes, so that no
    // tool goes on writing into the user's folders after it. The signal comes when the thread that started
    // the child ends, and this one waits for the child. A process the child starts in turn (the adb tool's
    // server) is not touched: the setting does not pass to it.
    const pid_t parent = ::getpid();
    process.setChildProcessModifier([parent] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(127); // the application ended before the setting took effect
    });

    QDeadlineTimer deadline(options.timeLimit);
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(toWaitMilliseconds(options.timeLimit))) {
        result.errorText = process.errorString();
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(toWaitMilliseconds(killGrace));
        }
        return result;
    }
    result.started = true;

    // waitForFinished keeps draining the output pipe while it waits, so a child with a large listing
    // never stalls on a full pipe.
    const auto killChild = [&process] {
        process.kill();
        process.waitForFinished(toWaitMilliseconds(killGrace));
    };
    while (process.state() != QProcess::NotRunning) {
        if (options.stop.stop_requested()) {
            result.stopped = true;
            killChild();
            break;
        }
        auto slice
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline.remainingTimeAsDuration());
        if (options.whileRunning || options.stop.stop_possible())
            slice = std::min(slice, options.pollInterval);
        if (process.waitForFinished(toWaitMilliseconds(slice)) || process.state() == QProcess::NotRunning)
            break;
        if (deadline.hasExpired()) {
            result.timedOut = true;
            killChild();
            break;
        }
        if (options.whileRunning) options.whileRunning();
    }

    if (options.output == Output::captured) result.standardOutput = process.readAllStandardOutput();
    if (!result.timedOut && !result.stopped && process.state() == QProcess::NotRunning
        && process.exitStatus() == QProcess::NormalExit)
        result.exitStatus = process.exitCode();
    return result;
}
