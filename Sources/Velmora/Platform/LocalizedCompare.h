#pragma once

#include <QString>

// Compares two names for showing them sorted: in the user's locale (English when the system has
// only the "C" locale, which collates by code point), ignoring case, with digit runs compared as
// numbers ("file9" before "file10"). Negative, 0 or positive, like QString::compare; names that differ
// only in case compare equal, so a stable sort keeps their original order.
int localizedCaseInsensitiveCompare(const QString& left, const QString& right);
