#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

// The content comparison of a sync run: two files of equal size count as the same when both are empty
// or when their first sampleSize bytes agree, so a change past the sample with an unchanged size and
// date goes unseen by design. Reading a sample of each side costs at most sampleSize bytes.
class ContentSample {
public:
    static constexpr qint64 sampleSize = 4096;

    // The answer that the sizes alone give: false when they differ, true when both are 0; nothing when
    // the samples have to be compared.
    static std::optional<bool> decideBySize(qint64 localSize, qint64 remoteSize);
    // The first sampleSize bytes of a local file (all of a shorter one); nothing when the file cannot be
    // opened or read, or gives no data.
    static std::optional<QByteArray> readLocal(const QString& localPath);
    // The whole comparison: the sizes, then the local sample, then the device's sample from readRemote
    // (nothing when it cannot be read, which counts as different).
    static bool matches(const QString& localPath, qint64 localSize, qint64 remoteSize,
        const std::function<std::optional<QByteArray>()>& readRemote);
};
