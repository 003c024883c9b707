#include "ADBCommandRunner.h"

#include <utility>

ADBCommandRunner::ADBCommandRunner(QString adbPath)
    : m_adbPath(std::move(adbPath))
{
}

ADBCommandRunner::Result ADBCommandRunner::run(
    const QStringList& arguments, Output output, std::chrono::milliseconds timeLimit) const
{
    ProcessRunner::Options options;
    options.output = output;
    options.timeLimit = timeLimit;
    return run(arguments, options);
}

ADBCommandRunner::Result ADBCommandRunner::run(
    const QStringList& arguments, const ProcessRunner::Options& options) const
{
    return ProcessRunner::run(m_adbPath, arguments, options);
}

ADBCommandRunner::Result ADBCommandRunner::runShell(
    const QString& commandLine, Output output, std::chrono::milliseconds timeLimit) const
{
    Result result
        = run({ QStringLiteral("shell"), statusReportingLine(commandLine) }, Output::captured, timeLimit);
    readStatusLine(result);
    if (output == Output::discarded)
        result.standardOutput.clear();
    return result;
}

QString ADBCommandRunner::statusReportingLine(const QString& commandLine)
{
    // The LF before the marker ends whatever the command printed last, so that the status stands on a
    // line of its own even after output without a line end (head -c).
    return QStringLiteral("(") + commandLine + QStringLiteral("); echo \"\n") + QLatin1String(statusMarker)
        + QStringLiteral("$?\"");
}

void ADBCommandRunner::readStatusLine(Result& result)
{
    if (!result.exitStatus)
        return; // the tool did not end by itself: nothing is known of the command
    QByteArray& output = result.standardOutput;
    // A terminal's line ends are CR LF; the last one tells whether the output came through one.
    const bool throughTerminal = output.endsWith("\r\n");
    const qsizetype lineEnd = throughTerminal ? 2 : 1;
    const QByteArrayView marker(statusMarker);
    qsizetype digitsEnd = output.endsWith('\n') ? output.size() - lineEnd : -1;
    qsizetype digitsStart = digitsEnd;
    while (digitsStart > 0 && digitsEnd - digitsStart < 4 && output[digitsStart - 1] >= '0'
        && output[digitsStart - 1] <= '9')
        --digitsStart;
    const qsizetype markerStart = digitsStart - marker.size();
    const qsizetype lineStart = markerStart - lineEnd;
    const bool found = digitsEnd > digitsStart && lineStart >= 0
        && QByteArrayView(output).sliced(markerStart, marker.size()) == marker
        && QByteArrayView(output).sliced(lineStart, lineEnd) == (throughTerminal ? "\r\n" : "\n");
    if (!found) {
        if (result.exitStatus == 0)
            result.exitStatus = lostStatus;
        return;
    }
    result.exitStatus = QByteArrayView(output).sliced(digitsStart, digitsEnd - digitsStart).toInt();
    output.truncate(lineStart);
    if (throughTerminal)
        output.replace("\r\n", "\n");
}

QString ADBCommandRunner::quotePhonePath(const QString& path)
{
    QString quoted = path;
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

std::optional<QString> ADBCommandRunner::outputText(const Result& result)
{
    if (!result.standardOutput.isValidUtf8())
        return std::nullopt;
    return QString::fromUtf8(result.standardOutput);
}
