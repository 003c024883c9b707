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
    return run({ QStringLiteral("shell"), commandLine }, output, timeLimit);
}

QString ADBCommandRunner::quotePhonePath(const QString& path)
{
    QString quoted = path;
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

std::optional<QString> ADBCommandRunner::outputText(const Result& result)
{
    if (!result.standardOutput.isValidUtf8()) return std::nullopt;
    return QString::fromUtf8(result.standardOutput);
}
