/*
 * Decides whether a local file and a device file of one size hold the same content: the sizes
 * settle it when they differ or are both zero, and otherwise the first sampleSize bytes of the
 * local file are compared with a sample that the caller's readRemote returns.
 */
#include "ContentSample.h"

#include <QFile>

// For example, sizes 10 and 12 give false, 0 and 0 give true, and 4096 and 4096 give nothing, so
// the samples decide.
std::optional<bool> ContentSample::decideBySize(qint64 localSize, qint64 remoteSize)
{
    if (localSize != remoteSize)
        return false;
    if (localSize == 0)
        return true;
    return std::nullopt;
}

std::optional<QByteArray> ContentSample::readLocal(const QString& localPath)
{
    QFile file(localPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return std::nullopt;
    QByteArray sample(sampleSize, Qt::Uninitialized);
    qint64 filled = 0;
    // A read may give fewer bytes than asked for before the end of the file.
    while (filled < sampleSize) {
        const qint64 read = file.read(sample.data() + filled, sampleSize - filled);
        if (read < 0)
            return std::nullopt;
        if (read == 0)
            break;
        filled += read;
    }
    // No bytes at all means the file became empty or could not be read since its size was taken,
    // so it yields no sample.
    if (filled == 0)
        return std::nullopt;
    // A 100-byte file yields a sample of exactly 100 bytes, not 4096.
    sample.truncate(filled);
    return sample;
}

bool ContentSample::matches(const QString& localPath, qint64 localSize, qint64 remoteSize,
    const std::function<std::optional<QByteArray>()>& readRemote)
{
    if (const std::optional<bool> decided = decideBySize(localSize, remoteSize))
        return *decided;
    // The local sample is read first, so a local failure never costs a read on the device.
    const std::optional<QByteArray> localSample = readLocal(localPath);
    if (!localSample)
        return false;
    const std::optional<QByteArray> remoteSample = readRemote();
    return remoteSample && *remoteSample == *localSample;
}
