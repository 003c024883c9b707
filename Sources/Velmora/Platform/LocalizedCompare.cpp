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

} // namespace

int localizedCaseInsensitiveCompare(const QString& left, const QString& right)
{
    // A collator is costly to make and not safe to share between threads: one per thread.
    thread_local const QCollator collator = makeCollator();
    return collator.compare(left, right);
}
