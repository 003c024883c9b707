#include "ADBItemStat.h"

#include "Bridge/VelmoraError.h"
#include "Services/Android/ADBCommandRunner.h"

#include <QStringList>

namespace {

// How the phone's C library words the two failures that mean "nothing there".
const QLatin1StringView missingItem("No such file or directory");
const QLatin1StringView missingFolder("Not a directory");

// The test builtin finds nothing where the item cannot be read either (its stat fails on an I/O error as
// on a missing item): stat's own reason then stands. The reason ends the message, after the path, which
// may hold line breaks of its own.
bool namesAnotherReason(const QString& text)
{
    return !text.isEmpty() && !text.endsWith(missingItem) && !text.endsWith(missingFolder);
}

} // namespace

bool ADBItemStat::saysNothingThere(const QString& message)
{
    return !namesAnotherReason(message);
}

QString ADBItemStat::commandLine(const QString& path)
{
    // -L finds a link that leads nowhere, which -e passes over; stat describes the link itself.
    const QString quoted = ADBCommandRunner::quotePhonePath(path);
    return QStringLiteral("stat -c '%f %s %Y' %1 2>&1 || [ -e %1 ] || [ -L %1 ] || exit %2")
        .arg(quoted, QString::number(nothingThereStatus));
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
    } else if (result.exitStatus == nothingThereStatus && saysNothingThere(text)) {
        return std::nullopt;
    }
    const QString answer = result.timedOut ? QStringLiteral("no answer in time")
        : text.isEmpty()                   ? QStringLiteral("no answer")
                                           : text;
    throw VelmoraError::fileIOError(
        QStringLiteral("Could not look at %1 on the phone: %2").arg(path, answer));
}
