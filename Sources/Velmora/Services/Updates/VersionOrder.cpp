/*
 * Orders two version texts by walking both at once. Where both sides hold a digit, the whole digit
 * runs are compared by value. Any other character is compared by its UTF-16 code, and a text with
 * characters left over orders after. For example, "1.2.10" against "1.2.9" matches 1, '.', 2 and
 * '.', then compares the runs "10" and "9", which differ in length and so give 1.
 */
#include "VersionOrder.h"

namespace {

qsizetype digitRunEnd(QStringView text, qsizetype start)
{
    qsizetype end = start;
    while (end < text.size() && text[end].isDigit())
        ++end;
    return end;
}

// Compares two runs of decimal digits by value without converting them, so no length overflows.
int compareDigitRuns(QStringView left, QStringView right)
{
    // Leading zeros are dropped but one digit is always kept, so "007" becomes "7" and "000"
    // becomes "0". As a result "1.01" and "1.1" compare equal.
    while (left.size() > 1 && left.front() == u'0')
        left = left.mid(1);
    while (right.size() > 1 && right.front() == u'0')
        right = right.mid(1);
    if (left.size() != right.size())
        return left.size() < right.size() ? -1 : 1;
    for (qsizetype i = 0; i < left.size(); ++i) {
        const int leftDigit = left[i].digitValue();
        const int rightDigit = right[i].digitValue();
        if (leftDigit != rightDigit)
            return leftDigit < rightDigit ? -1 : 1;
    }
    return 0;
}

} // namespace

int VersionOrder::compare(QStringView left, QStringView right)
{
    qsizetype l = 0;
    qsizetype r = 0;
    while (l < left.size() && r < right.size()) {
        if (left[l].isDigit() && right[r].isDigit()) {
            const qsizetype leftEnd = digitRunEnd(left, l);
            const qsizetype rightEnd = digitRunEnd(right, r);
            if (const int order
                = compareDigitRuns(left.sliced(l, leftEnd - l), right.sliced(r, rightEnd - r)))
                return order;
            // Each side moves past its own run, because runs of equal value can differ in length
            // ("01" against "1").
            l = leftEnd;
            r = rightEnd;
            continue;
        }
        if (left[l] != right[r])
            return left[l].unicode() < right[r].unicode() ? -1 : 1;
        ++l;
        ++r;
    }
    if (l < left.size())
        return 1;
    if (r < right.size())
        return -1;
    return 0;
}
