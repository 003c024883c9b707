/*
 * Finds the adb tool as the first executable among candidate paths, runs "adb devices" once under
 * probeTimeLimit, and reads its tab-separated rows for a phone in the "device" state. Each step
 * that fails ends in false, and nothing is cached between calls.
 */
#include "ADBToolLocator.h"

#include "Services/Android/ADBCommandRunner.h"
#include "Services/Android/ADBOutputText.h"

#include <QDir>
#include <QFileInfo>
#include <utility>

ADBToolLocator::ADBToolLocator(QStringList candidates)
    : m_candidates(std::move(candidates))
{
}

QStringList ADBToolLocator::defaultCandidates()
{
    return {
        QDir::homePath() + QStringLiteral("/Android/Sdk/platform-tools/adb"),
        QStringLiteral("/opt/homebrew/bin/adb"),
        QStringLiteral("/usr/local/bin/adb"),
        QStringLiteral("/usr/bin/adb"),
    };
}

std::optional<QString> ADBToolLocator::findAdbBinary() const
{
    // Without an explicit list, the defaults are rebuilt on every call.
    const QStringList candidates = m_candidates ? *m_candidates : defaultCandidates();
    for (const QString& candidate : candidates) {
        const QFileInfo info(candidate);
        // Candidates are tried in order; the first executable file wins.
        if (info.isFile() && info.isExecutable()) return candidate;
    }
    return std::nullopt;
}

bool ADBToolLocator::isAdbDeviceConnected(const std::optional<QString>& serial) const
{
    const std::optional<QString> adbPath = findAdbBinary();
    if (!adbPath) return false;
    const ADBCommandRunner runner(*adbPath);
    const ADBCommandRunner::Result result
        = runner.run({ QStringLiteral("devices") }, ADBCommandRunner::Output::captured, probeTimeLimit);
    // A tool that fails or runs past the limit counts as no device.
    if (!result.succeeded()) return false;
    const std::optional<QString> text = ADBCommandRunner::outputText(result);
    return text && devicesOutputListsDevice(*text, serial);
}

bool ADBToolLocator::devicesOutputListsDevice(QStringView output, const std::optional<QString>& serial)
{
    // An empty serial matches any listed phone, like an absent one.
    const bool anyDevice = !serial || serial->isEmpty();
    bool found = false;
    ADBOutputText::forEachLine(output, [&](QStringView rawLine) {
        if (found) return;
        const QStringView line = ADBOutputText::trimmedBlanks(rawLine);
        // The header line is skipped.
        if (line.isEmpty() || line.startsWith(QLatin1String("List of devices"))) return;
        QStringView pieces[2];
        int count = 0;
        for (QStringView piece : line.tokenize(QLatin1Char('\t'), Qt::SkipEmptyParts)) {
            pieces[count++] = piece;
            if (count == 2) break;
        }
        // Rows are "serial<TAB>state"; a row with fewer than two tab-separated fields is skipped.
        if (count < 2) return;
        const QStringView state = ADBOutputText::trimmedBlanks(pieces[1]);
        // Any other state, such as "offline" or "unauthorized", does not count.
        if (state != QLatin1String("device")) return;
        // For example, the row "ABC123\tdevice" gives true for serial "ABC123" or for no serial,
        // and false for serial "XYZ".
        found = anyDevice || ADBOutputText::trimmedBlanks(pieces[0]) == *serial;
    });
    return found;
}
