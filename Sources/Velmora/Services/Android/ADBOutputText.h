#pragma once

#include <QChar>
#include <QStringView>
#include <optional>

// Reading the text that the adb tool and the phone's commands print, the same way everywhere.
namespace ADBOutputText {

// U+000A to U+000D, U+0085, U+2028 and U+2029. Each one ends a line, so "\r\n" leaves an empty line
// between the two; callers skip empty lines anyway.
inline bool isLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// A tab or a Unicode space separator (the space, no-break space and the like); not a line break.
inline bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t')
        || (c.unicode() > 0x7F && c.category() == QChar::Separator_Space);
}

QStringView trimmedBlanks(QStringView text);

// Calls fn with every line of text, in order, without its line break.
template <typename Fn> void forEachLine(QStringView text, Fn&& fn)
{
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isLineBreak(text[i])) {
            fn(text.sliced(start, i - start));
            start = i + 1;
        }
    }
    if (start < text.size()) fn(text.sliced(start));
}

// True when text has line feeds and each one follows a carriage return: the output of a phone that ran
// the command on a terminal (older phones without adb's shell protocol), which writes every LF as CR LF.
bool endsEveryLineWithCRLF(QStringView text);

// Calls fn with every line of text, in order, as the phone's commands end them: at LF only. A CR, VT, FF
// or Unicode line separator inside a line is part of it (a file name may hold one). The CR before each
// LF is dropped only where the whole output ends its lines with CR LF, and then only that one: such a
// phone lists "Icon\r" as "Icon\r\r\n". The last line needs no LF.
template <typename Fn> void forEachPhoneLine(QStringView text, Fn&& fn)
{
    const qsizetype lineEnd = endsEveryLineWithCRLF(text) ? 2 : 1;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\n')) {
            const qsizetype end = i + 1 - lineEnd;
            fn(text.sliced(start, end - start));
            start = i + 1;
        }
    }
    if (start < text.size()) fn(text.sliced(start));
}

// An optional '+' or '-' and at least one ASCII digit, nothing else, within the signed 64-bit range.
std::optional<qint64> parseDecimal(QStringView text);

} // namespace ADBOutputText
