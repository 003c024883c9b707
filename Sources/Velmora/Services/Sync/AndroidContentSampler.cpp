/*
 * Reads the first ContentSample::sampleSize bytes of a phone file by running head -c through the
 * adb shell. It does so only for adbTurbo devices, and only when the adb binary is found.
 */
#include "AndroidContentSampler.h"

#include "Services/Android/ADBCommandRunner.h"
#include "Services/Android/DeviceFileService.h"
#include "Platform/DiagnosticsLogger.h"
#include "Services/Sync/ContentSample.h"

QString AndroidContentSampler::commandLine(const QString& remotePath)
{
    // arg puts the sample size into %1; the path is appended in the form quotePhonePath gives it.
    return QStringLiteral("head -c %1 ").arg(ContentSample::sampleSize)
        + ADBCommandRunner::quotePhonePath(remotePath);
}

std::optional<QByteArray> AndroidContentSampler::sample(const DeviceFileService& service,
    const DeviceInfo& device, const QString& remotePath, std::chrono::milliseconds limit)
{
    if (device.protocolMode != ProtocolMode::adbTurbo)
        return std::nullopt;
    const std::optional<QString> adbPath = service.findAdbBinary();
    if (!adbPath)
        return std::nullopt;
    const ADBCommandRunner::Result result = ADBCommandRunner(*adbPath).runShell(
        commandLine(remotePath), ADBCommandRunner::Output::captured, limit);
    // A timeout is only logged here; the check below decides whether anything is returned.
    if (result.timedOut)
        qCWarning(DiagnosticsLogger::shared().adb, "No content sample of %s within %lld ms",
            qUtf8Printable(remotePath), static_cast<long long>(limit.count()));
    // Empty output counts as no sample, so a caller cannot tell an empty file from a failed read.
    if (!result.succeeded() || result.standardOutput.isEmpty())
        return std::nullopt;
    return result.standardOutput;
}
