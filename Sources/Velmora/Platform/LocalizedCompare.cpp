#include "LocalizedCompare.h"

#include <QCollator>
#include <QLocale>

namespace {

QCollator makeCollator()
{
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    return collator;
}

// A collator is costly to make and not safe to share between threads: one per thread.
const QCollator& threadCollator()
{
    thread_local const QCollator collator = makeCollator();
    return collator;
}

} // namespace

int localizedCaseInsensitiveCompare(const QString& left, const QString& right)
{
    return threadCollator().compare(left, right);
}

QCollatorSortKey localizedCaseInsensitiveSortKey(const QString& name)
{
    return threadCollator().sortKey(name);
}
