#include "ADBDeviceDetailsParser.h"

#include "Services/Android/ADBOutputText.h"

#include <limits>

namespace ADBDeviceDetailsParser {

namespace {

// Only spaces and tabs count here: these are fixed-format lines of the phone's own tools.
QStringView trimmedSpacesAndTabs(QStringView text)
{
    const auto isSpaceOrTab = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isSpaceOrTab(text[begin]))
        ++begin;
    while (end > begin && isSpaceOrTab(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

// Every line-break character ends a line, so output with "\r\n" line ends (older phones' shells) reads
// the same as with line feeds alone. fn returns true to stop.
template <typename Fn> void forEachLineUntil(QStringView text, Fn&& fn)
{
    bool stopped = false;
    ADBOutputText::forEachLine(text, [&](QStringView line) {
        if (!stopped)
            stopped = fn(line);
    });
}

std::optional<quint64> kibibytesToBytes(QStringView field)
{
    const std::optional<qint64> kib = ADBOutputText::parseDecimal(field);
    if (!kib || *kib < 0 || quint64(*kib) > std::numeric_limits<quint64>::max() / 1024)
        return std::nullopt;
    return quint64(*kib) * 1024;
}

} // namespace

std::optional<int> batteryLevel(QStringView dumpsysOutput)
{
    std::optional<int> level;
    forEachLineUntil(dumpsysOutput, [&](QStringView rawLine) {
        const QStringView line = trimmedSpacesAndTabs(rawLine);
        if (!line.startsWith(QLatin1String("level:")))
            return false;
        QStringView pieces[2];
        int count = 0;
        for (QStringView piece : line.tokenize(QLatin1Char(':'), Qt::SkipEmptyParts)) {
            if (count == 2)
                return false;
            pieces[count++] = piece;
        }
        if (count != 2)
            return false;
        const std::optional<qint64> value = ADBOutputText::parseDecimal(trimmedSpacesAndTabs(pieces[1]));
        // A level is a percentage; a figure beyond the range of int is no level at all.
        if (!value || *value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max())
            return false;
        level = int(*value);
        return true;
    });
    return level;
}

std::optional<StorageVolume> internalVolume(QStringView dfOutput)
{
    std::optional<StorageVolume> volume;
    forEachLineUntil(dfOutput, [&](QStringView rawLine) {
        const QStringView line = trimmedSpacesAndTabs(rawLine);
        if (line.isEmpty() || line.startsWith(QLatin1String("Filesystem")))
            return false;
        QStringView pieces[4];
        int count = 0;
        for (QStringView piece : line.tokenize(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            pieces[count++] = piece;
            if (count == 4)
                break;
        }
        if (count < 4)
            return false;
        const std::optional<quint64> total = kibibytesToBytes(pieces[1]);
        const std::optional<quint64> free = kibibytesToBytes(pieces[3]);
        if (!total || !free)
            return false;
        volume = StorageVolume { QStringLiteral("internal"), QStringLiteral("Internal Storage"), *total,
            *free, false };
        return true;
    });
    return volume;
}

} // namespace ADBDeviceDetailsParser
