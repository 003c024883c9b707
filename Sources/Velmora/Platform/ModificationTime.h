#pragma once

#include <QDateTime>
#include <QString>

namespace ModificationTime {

// Gives the local file at path the modification time `time` (a copy of a device file then shows when
// the file was changed on the device, not when it was copied). Returns false when the time cannot be set
// (no such file, an invalid time); a link at path is never followed.
bool set(const QString& path, const QDateTime& time);

} // namespace ModificationTime
