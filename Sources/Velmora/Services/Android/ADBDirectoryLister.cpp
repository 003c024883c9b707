#include "ADBDirectoryLister.h"

#include "Platform/DiagnosticsLogger.h"
#include "Platform/MainThread.h"
#include "Services/Android/ADBListingParser.h"

QString ADBDirectoryLister::listCommandLine(const QString& folder)
{
    const QString commandPath = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    // ls prints dates in the local time of the phone's zone, which neither side can be sure of (a phone
    // follows the network's zone as its user travels). In UTC they mean the same wherever either side is.
    return QStringLiteral("TZ=UTC ls -la ") + ADBCommandRunner::quotePhonePath(commandPath);
}

QString ADBDirectoryLister::itemCommandLine(const QString& path)
{
    return QStringLiteral("TZ=UTC ls -lad ") + ADBCommandRunner::quotePhonePath(path);
}

ADBDirectoryLister::Listing ADBDirectoryLister::listFolder(const QString& adbPath, const QString& path,
    std::chrono::milliseconds timeLimit, const std::optional<QDateTime>& undatedAs)
{
    VELMORA_ASSERT_NOT_MAIN_THREAD();
    const QString folder = (path.isEmpty() || path == QLatin1String("/")) ? QStringLiteral("/sdcard") : path;
    const ADBCommandRunner runner(adbPath);
    const ADBCommandRunner::Result result
        = runner.runShell(listCommandLine(folder), ADBCommandRunner::Output::captured, timeLimit);
    if (!result.started) {
        qCCritical(DiagnosticsLogger::shared().adb, "Failed to execute adb shell ls: %s",
            qUtf8Printable(result.errorText));
        return {};
    }
    if (result.timedOut) {
        qCWarning(DiagnosticsLogger::shared().adb, "adb shell ls did not finish within %lld ms",
            static_cast<long long>(timeLimit.count()));
        return {};
    }
    ADBListingParser::Listing parsed
        = ADBListingParser::parseLsListing(QByteArrayView(result.standardOutput), folder, undatedAs);
    Listing listing;
    listing.items = std::move(parsed.items);
    listing.linkPaths = std::move(parsed.linkPaths);
    // A name holding a LF cannot be read back from the listing: what the folder holds is not known.
    listing.complete = result.succeeded() && !result.standardOutput.isEmpty()
        && result.standardOutput.isValidUtf8() && !parsed.hasStrayLines;
    listing.unreadLine = parsed.strayLine;
    return listing;
}

QList<FileItem> ADBDirectoryLister::fetchViaAdb(
    const QString& adbPath, const QString& path, std::chrono::milliseconds timeLimit)
{
    return listFolder(adbPath, path, timeLimit).items;
}
