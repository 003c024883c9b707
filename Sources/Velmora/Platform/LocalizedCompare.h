#pragma once

#include <QCollatorSortKey>
#include <QString>

// Compares two names for showing them sorted: in the user's locale (English when the system has
// only the "C" locale, which collates by code point), ignoring case, with digit runs compared as
// numbers ("file9" before "file10"). Negative, 0 or positive, like QString::compare; names that differ
// only in case compare equal, so a stable sort keeps their original order.
int localizedCaseInsensitiveCompare(const QString& left, const QString& right);

// The key of a name under the same ordering: comparing two keys gives the sign that comparing the names
// gives, at a fraction of the cost, for sorting many names more than once. Keys made on different
// threads may be compared with each other.
QCollatorSortKey localizedCaseInsensitiveSortKey(const QString& name);
