#include "ADBTransferProcess.h"

#include "Bridge/VelmoraError.h"
#include "Platform/ProcessRunner.h"
#include "Platform/TransferProcessRegistry.h"

ADBTransferProcess::Outcome ADBTransferProcess::run(
    const QString& adbPath, const QStringList& arguments, const Watch& watch, std::stop_token stop)
{
    // The runner's own limit is the outer bound only: how long a transfer may take is the watch's call.
    static constexpr std::chrono::milliseconds noRunnerLimit = std::chrono::hours(24);

    std::stop_source ending;
    // The end of the application ends the tool too, before it removes what the tool was writing.
    const std::optional<TransferProcessRegistry::Entry> registered = TransferProcessRegistry::enter(ending);
    if (!registered)
        return Outcome::cancelled; // the application is ending: no tool starts any more
    const std::stop_callback forwardStop(stop, [&ending] { ending.request_stop(); });
    bool stalled = false;
    const auto start = watch.clock();
    auto lastChange = start;
    std::optional<qint64> lastFigure;

    ProcessRunner::Options options;
    options.output = ProcessRunner::Output::discarded;
    options.timeLimit = noRunnerLimit;
    options.pollInterval = watch.pollInterval;
    options.stop = ending.get_token();
    options.whileRunning = [&] {
        const auto now = watch.clock();
        const std::optional<qint64> figure
            = watch.poll ? watch.poll(now - start, ending.get_token()) : std::nullopt;
        if (figure != lastFigure) {
            lastFigure = figure;
            lastChange = now;
        }
        if ((watch.stallLimit && now - lastChange > *watch.stallLimit)
            || (watch.timeLimit && now - start > *watch.timeLimit)) {
            stalled = true;
            ending.request_stop();
        }
    };

    const ProcessRunner::Result result = ProcessRunner::run(adbPath, arguments, options);
    if (!result.started)
        throw VelmoraError::fileIOError(QStringLiteral("Cannot run adb: %1").arg(result.errorText));
    if (result.stopped)
        return stalled ? Outcome::stalled : Outcome::cancelled;
    return result.succeeded() ? Outcome::succeeded : Outcome::failed;
}
