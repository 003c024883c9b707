#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Whole reads and writes of an open file by position, going on after a signal or a short count: the small
// record files that must outlive a kill are written and read this way.
namespace DescriptorIO {

// Opens path with flags (closed on exec; mode 0600 when made) and locks it (flock, exclusive) without
// waiting: the lock says that the run writing the record is still going on. -1 when it cannot be opened or
// another holds the lock.
int openLocked(const QString& path, int flags);

// Writes all of bytes at offset; false when a write fails.
bool writeAt(int descriptor, qint64 offset, const QByteArray& bytes);
// The whole file from its first byte; nothing when a read fails.
std::optional<QByteArray> readAll(int descriptor);

} // namespace DescriptorIO
