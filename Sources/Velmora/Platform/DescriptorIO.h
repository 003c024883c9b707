#pragma once

#include <QByteArray>

#include <optional>

// Whole reads and writes of an open file by position, going on after a signal or a short count: the small
// record files that must outlive a kill are written and read this way.
namespace DescriptorIO {

// Writes all of bytes at offset; false when a write fails.
bool writeAt(int descriptor, qint64 offset, const QByteArray& bytes);
// The whole file from its first byte; nothing when a read fails.
std::optional<QByteArray> readAll(int descriptor);

} // namespace DescriptorIO
