#pragma once

#include <QString>

// Byte counts as the file views show them: decimal units, "Zero KB", "1 byte", "999 bytes", "1 KB",
// "1.2 MB", "1.23 GB"; kilobytes without decimals, megabytes with one, larger units with two, trailing
// zeros dropped.
QString formatByteCount(qint64 bytes);
