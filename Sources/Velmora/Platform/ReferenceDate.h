#pragma once

#include <QDateTime>

#include <optional>

// Dates in the platform's default JSON form: seconds since 2001-01-01 00:00:00 UTC as a double, with a
// fraction. Settings values that hold dates (favorites, sync pairs) are written this way.
double secondsSinceReferenceDate(const QDateTime& date);
// Nothing for a value that is not finite or lies beyond any date a QDateTime can hold; milliseconds
// are rounded to the nearest.
std::optional<QDateTime> dateFromReferenceSeconds(double seconds);
