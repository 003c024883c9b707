/*
 * Checks three text helpers that read adb output. parseDecimal takes only a plain ASCII integer
 * that fits in qint64. forEachLine calls back once per line, ending a line at every Unicode line
 * break. trimmedBlanks cuts horizontal blanks from both ends but keeps line breaks and format
 * characters.
 */
#include "Services/Android/ADBOutputText.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <limits>

namespace {

// One leading sign and leading zeros are accepted. Both qint64 limits parse, one past either limit
// fails, and any blank, point, comma, hex prefix or non-ASCII digit gives nullopt.
TEST(ADBOutputText, Decimals)
{
    const struct {
        const char16_t* text;
        std::optional<qint64> value;
    } cases[] = {
        { u"0", 0 }, { u"1048576", 1048576 }, { u"+42", 42 }, { u"-42", -42 }, { u"007", 7 },
        { u"9223372036854775807", std::numeric_limits<qint64>::max() },
        { u"-9223372036854775808", std::numeric_limits<qint64>::min() },
        { u"9223372036854775808", std::nullopt }, { u"-9223372036854775809", std::nullopt },
        { u"99999999999999999999", std::nullopt }, { u"", std::nullopt }, { u"+", std::nullopt },
        { u"-", std::nullopt }, { u"1.5", std::nullopt }, { u"1,", std::nullopt }, { u" 1", std::nullopt },
        { u"1 ", std::nullopt }, { u"\t1", std::nullopt }, { u"0x10", std::nullopt },
        { u"+-1", std::nullopt },
        { u"\u0661\u0662", std::nullopt }, // Arabic-Indic digits are not ASCII digits
        { u"\uff11", std::nullopt }, // a full-width one
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(QString::fromUtf16(row.text).toStdString());
        EXPECT_EQ(ADBOutputText::parseDecimal(QStringView(row.text)), row.value);
    }
}

// CR and LF each end a line, so "a\r\nb" yields "a", an empty line, then "b". A break at the very
// end adds no empty line.
TEST(ADBOutputText, LinesEndAtEveryLineBreak)
{
    QStringList lines;
    ADBOutputText::forEachLine(u"a\r\nb\rc\u2028d\u2029e\u0085f\u000bg\u000ch\ni\n",
        [&lines](QStringView line) { lines.append(line.toString()); });
    EXPECT_EQ(lines, QStringList({ "a", "", "b", "c", "d", "e", "f", "g", "h", "i" }));

    // A last line without a break is still delivered, and empty input makes no call at all.
    lines.clear();
    ADBOutputText::forEachLine(
        u"last line without a break", [&lines](QStringView line) { lines.append(line.toString()); });
    EXPECT_EQ(lines, QStringList({ "last line without a break" }));

    lines.clear();
    ADBOutputText::forEachLine(u"", [&lines](QStringView line) { lines.append(line.toString()); });
    EXPECT_TRUE(lines.isEmpty());
}

// Tabs, no-break and em spaces are trimmed, but CR, LF and the zero-width space are not.
TEST(ADBOutputText, TrimsBlanksButNotLineBreaksOrText)
{
    EXPECT_EQ(ADBOutputText::trimmedBlanks(u" \t\u00a0\u2003 x  y \t"), u"x  y");
    EXPECT_EQ(ADBOutputText::trimmedBlanks(u"\rx\n"), u"\rx\n");
    EXPECT_EQ(ADBOutputText::trimmedBlanks(u" \t "), u"");
    EXPECT_EQ(
        ADBOutputText::trimmedBlanks(u"\u200bx"), u"\u200bx"); // a zero-width space is a format character
}

} // namespace
