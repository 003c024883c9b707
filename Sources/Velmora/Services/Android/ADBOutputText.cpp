/*
 * Shared readers of the phone's command output: trimming blanks, telling whether every LF comes
 * after a CR, and parsing a signed decimal without overflow. The functions keep no state.
 */
#include "ADBOutputText.h"

#include <limits>

namespace ADBOutputText {

// Only blanks are trimmed; line breaks stay, so callers split the text into lines first.
QStringView trimmedBlanks(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

bool endsEveryLineWithCRLF(QStringView text)
{
    bool anyLineFeed = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('\n')) continue;
        // A LF at the very start, or any LF without a CR before it, gives false; text with no LF
        // also gives false.
        if (i == 0 || text[i - 1] != QLatin1Char('\r')) return false;
        anyLineFeed = true;
    }
    return anyLineFeed;
}

std::optional<qint64> parseDecimal(QStringView text)
{
    qsizetype i = 0;
    bool negative = false;
    if (!text.isEmpty() && (text[0] == QLatin1Char('+') || text[0] == QLatin1Char('-'))) {
        negative = text[0] == QLatin1Char('-');
        i = 1;
    }
    if (i == text.size()) return std::nullopt;
    // Accumulated as a negative number so that the smallest value fits too.
    qint64 value = 0;
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    for (; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u < u'0' || u > u'9') return std::nullopt;
        const int digit = u - u'0';
        // The bound is checked before multiplying. For example, "9223372036854775808" just reaches
        // the lowest value and passes this check, then is rejected below unless it has a '-'.
        if (value < (lowest + digit) / 10) return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
        if (value == lowest) return std::nullopt;
        value = -value;
    }
    return value;
}

} // namespace ADBOutputText
