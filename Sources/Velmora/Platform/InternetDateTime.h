#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// The ISO-8601 internet date-and-time form without fractional seconds, "2024-03-05T12:30:15Z", as the
// sync manifest holds its dates.

// UTC with the "Z" designator; a fraction of a second is dropped (the time floored to its second).
// Nothing for an invalid date or a year outside 1 to 9999, which the form cannot carry.
std::optional<QString> formatInternetDateTime(const QDateTime& date);
// "YYYY-MM-DDTHH:MM:SS" followed by "Z" or a "+HH:MM" / "-HH:MM" offset, given as UTC. Anything else,
// a fraction of a second included, gives nothing.
std::optional<QDateTime> parseInternetDateTime(const QString& text);
