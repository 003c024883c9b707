#include "ADBItemStat.h"

#include "Bridge/VelmoraError.h"
#include "Services/Android/ADBCommandRunner.h"

#include <QStringList>

namespace {

// How the phone's C library words the two failures that mean "nothing there".
const QLatin1StringView missingItem("No such file or directory");
const QLatin1StringView missingFolder("Not a directory");

} // namespace

QString ADBItemStat::commandLine(const QString& path)
{
    return QStringLiteral("stat -c '%f %s %Y' ") + ADBCommandRunner::quotePhonePath(path)
        + QStringLiteral(" 2>&1");
}

std::optional<ADBItemStat::Facts> ADBItemStat::look(const QString& adbPath, const QString& path)
{
    const ADBCommandRunner::Result result
        = ADBCommandRunner(adbPath).runShell(commandLine(path), ADBCommandRunner::Output::captured);
    const QString text = ADBCommandRunner::outputText(result).value_or(QString()).trimmed();
    if (result.succeeded()) {
        const QStringList fields = text.split(QLatin1Char(' '));
        bool modeRead = false, sizeRead = false, timeRead = false;
        Facts facts;
        if (fields.size() == 3) {
            facts.mode = fields[0].toUInt(&modeRead, 16);
            facts.size = fields[1].toLongLong(&sizeRead);
            facts.modifiedSeconds = fields[2].toLongLong(&timeRead);
        }
        if (modeRead && sizeRead && timeRead)
            return facts;
    } else if (result.exitStatus && !text.contains(QLatin1Char('\n'))
        && (text.endsWith(missingItem) || text.endsWith(missingFolder))) {
        return std::nullopt;
    }
    const QString answer = result.timedOut ? QStringLiteral("no answer in time")
        : text.isEmpty()                   ? QStringLiteral("no answer")
                                           : text;
    throw VelmoraError::fileIOError(
        QStringLiteral("Could not look at %1 on the phone: %2").arg(path, answer));
}
