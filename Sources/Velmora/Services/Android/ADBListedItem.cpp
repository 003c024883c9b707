/*
 * Looks up one phone item by listing it as a single ls row and reading that row with the
 * folder-listing parser, so its fields match those of a folder listing. When neither an item nor a
 * link is at the path, the command falls back to shell tests that end with the nothing-there
 * status. look() then returns nothing, returns the parsed item under the asked path, or throws a
 * file I/O error.
 */
#include "ADBListedItem.h"

#include "Bridge/VelmoraError.h"
#include "Services/Android/ADBCommandRunner.h"
#include "Services/Android/ADBDirectoryLister.h"
#include "Services/Android/ADBItemStat.h"
#include "Services/Android/ADBListingParser.h"

namespace {

// The folder of path, whose listing the row stands in: "/sdcard/DCIM" for "/sdcard/DCIM/a.jpg".
QString folderOf(const QString& path)
{
    QString folder = path;
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    const qsizetype slash = folder.lastIndexOf(QLatin1Char('/'));
    // A path with no slash past its first character belongs to the root, so "/a" and "a" both give
    // "/".
    return slash <= 0 ? QStringLiteral("/") : folder.left(slash);
}

QString lastComponent(const QString& path)
{
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    return trimmed.mid(trimmed.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

QString ADBListedItem::commandLine(const QString& path)
{
    // -L finds a link that leads nowhere, which -e passes over.
    const QString quoted = ADBCommandRunner::quotePhonePath(path);
    // ls's error text joins the output. When ls fails yet an item is there, a test succeeds and
    // the line ends with 0 and only that text; this yields no entry and leads to the error below,
    // which carries the text.
    return QStringLiteral("%1 2>&1 || [ -e %2 ] || [ -L %2 ] || exit %3")
        .arg(ADBDirectoryLister::itemCommandLine(path), quoted,
            QString::number(ADBItemStat::nothingThereStatus));
}

std::optional<FileItem> ADBListedItem::look(
    const QString& adbPath, const QString& path, const std::optional<QDateTime>& undatedAs)
{
    const ADBCommandRunner::Result result
        = ADBCommandRunner(adbPath).runShell(commandLine(path), ADBCommandRunner::Output::captured);
    const std::optional<QString> output = ADBCommandRunner::outputText(result);
    const QString text = output.value_or(QString());
    if (result.succeeded() && output) {
        // The row's first line holds everything but the rest of a name that holds a LF.
        ADBListingParser::Listing listing
            = ADBListingParser::parseLsListing(QStringView(text), folderOf(path), undatedAs);
        if (!listing.items.isEmpty()) {
            FileItem item = listing.items.front();
            // The link lookup uses the path as the parser built it, so it has to come before the
            // asked path replaces that path.
            const bool isLink = listing.linkPaths.contains(item.path);
            item.name = lastComponent(path);
            item.path = path;
            item.customId = path;
            item.isDirectory = item.isDirectory || isLink;
            return item;
        }
    } else if (result.exitStatus == ADBItemStat::nothingThereStatus
        && ADBItemStat::saysNothingThere(text.trimmed())) {
        return std::nullopt;
    }
    const QString answer = result.timedOut ? QStringLiteral("no answer in time")
        : text.trimmed().isEmpty()         ? QStringLiteral("no answer")
                                           : text.trimmed();
    throw VelmoraError::fileIOError(
        QStringLiteral("Could not look at %1 on the phone: %2").arg(path, answer));
}
